// The asset manifest: one asset per line, read by the generator, the tests and the game.
//
// Contract:
// - A line is `kind "path" key=value ...`; `#` starts a comment; values may be quoted.
// - Kinds: image, atlas, particle, sound (generated), runtime (written by the game itself),
//   group (a shared drawing space, `group name=N key=value ...`, no path).
// - `n=A..B` expands the `%d` in the path (for an atlas: in its `frames` name) over A..B.
// - Paths are relative to the asset root and use `/`; an atlas names its sheet with
//   `sheet=`, a particle definition its texture with `texture=`, both relative to the
//   plist's folder. Those derived files are generated too.
// - Numbers may carry a unit: `0.5w` is half the 768-unit design width, `0.25h` a quarter
//   of the 1024-unit height.
// Loading throws std::runtime_error naming the line of the first fault.
//
//   auto m = assetgen::Manifest::load("tools/assetgen/assets.manifest");
//   for (const auto& a : m.assets()) std::puts(a.path.c_str());
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace assetgen {

inline constexpr double kDesignW = 768.0;
inline constexpr double kDesignH = 1024.0;

struct Entry {
    std::string kind;
    std::string path;  // empty for groups
    std::map<std::string, std::string> params;
    int line = 0;
    int nLo = 0, nHi = 0;  // expansion range; nLo > nHi means no expansion
    bool expands() const { return nLo <= nHi; }

    bool has(const std::string& key) const { return params.count(key) != 0; }
    std::string str(const std::string& key, const std::string& def = "") const;
    double num(const std::string& key, double def) const;
    // "x,y" pair; missing key gives the default.
    std::pair<double, double> pair(const std::string& key, std::pair<double, double> def) const;
    // "WxH"
    std::pair<int, int> size() const;
};

// One concrete asset after %d expansion.
struct Asset {
    const Entry* entry = nullptr;
    std::string path;  // expanded
    int n = 0;         // the number substituted, 0 when the entry does not expand
};

class Manifest {
public:
    static Manifest load(const std::string& file);
    static Manifest parse(const std::string& text, const std::string& name = "manifest");

    const std::vector<Entry>& entries() const { return entries_; }
    // Generated assets (images, atlases, particles, sounds), expanded.
    std::vector<Asset> assets() const;
    // Every path the game opens by name: the expanded assets (not the derived files).
    std::vector<std::string> openedPaths() const;
    // Every file the generator writes: opened paths plus atlas sheets and particle textures.
    std::vector<std::string> generatedFiles() const;
    // Frame names of an atlas entry, expanded.
    static std::vector<std::string> frameNames(const Entry& atlas);
    // Derived file (sheet or texture) of an atlas or particle entry, relative to the root.
    static std::string derivedFile(const Entry& e);
    // Patterns of files the game writes at run time (never generated), unexpanded.
    std::vector<std::string> runtimePatterns() const;

    const Entry* group(const std::string& name) const;
    const Asset* findImage(const std::string& path) const;

private:
    std::vector<Entry> entries_;
    std::vector<Asset> expanded_;
    void expand();
};

// Replaces the first %d of pattern with n.
std::string expandPattern(const std::string& pattern, int n);
// True when name is pattern with its %d (if any) replaced by a decimal number.
bool matchesPattern(const std::string& pattern, const std::string& name);
// "0.5w" -> 384, "12" -> 12. Throws on garbage.
double parseNumber(const std::string& text);

}  // namespace assetgen

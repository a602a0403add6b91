/*
 * Turns manifest text into checked entries and answers lookups on them. load reads a file and
 * hands its text to parse, which tokenises each line, stores an Entry for each line that has
 * tokens, then calls expand to build the list of concrete assets. The checks for files written
 * twice, groups and parent pictures come last, because they need all entries and the expanded
 * paths. An Asset points at its Entry inside entries_, so that vector must not grow once expand
 * has run. The typed getters of Entry convert a value when asked, so a malformed number shows up
 * at the getter call, not while loading.
 */
#include "Manifest.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace assetgen {

namespace {

// Being noreturn, it can end the catch blocks of num and pair without a return value after it.
[[noreturn]] void fail(const std::string& name, int line, const std::string& what) {
    throw std::runtime_error(name + ":" + std::to_string(line) + ": " + what);
}

// Splits a line into tokens; a token is a bare word, a "quoted string" or key="quoted".
std::vector<std::string> tokenize(const std::string& line, const std::string& name, int no) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        if (std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
            continue;
        }
        // A hash starts a comment only where a token would begin, so tint=#ff0 keeps its hash as
        // part of the value.
        if (line[i] == '#') break;
        std::string tok;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) {
            if (line[i] == '"') {
                size_t end = line.find('"', i + 1);
                if (end == std::string::npos) fail(name, no, "unterminated quote");
                // The quote marks are dropped and the token carries on after the closing one, so
                // name="big cat" becomes the single token name=big cat. An empty pair of quotes
                // still yields a token.
                tok += line.substr(i + 1, end - i - 1);
                i = end + 1;
            } else {
                tok += line[i++];
            }
        }
        out.push_back(tok);
    }
    return out;
}

const std::set<std::string> kKinds = {"image", "atlas", "particle", "sound", "runtime", "group"};

}  // namespace

double parseNumber(const std::string& text) {
    if (text.empty()) throw std::runtime_error("empty number");
    double scale = 1.0;
    std::string body = text;
    if (body.back() == 'w') {
        scale = kDesignW;
        body.pop_back();
    } else if (body.back() == 'h') {
        scale = kDesignH;
        body.pop_back();
    }
    char* end = nullptr;
    double v = std::strtod(body.c_str(), &end);
    // The empty check catches a lone w or h: strtod then stops at the terminator straight away,
    // which would otherwise pass as 0. For 0.125w the body is 0.125 and the result 96.
    if (body.empty() || *end != '\0') throw std::runtime_error("bad number '" + text + "'");
    return v * scale;
}

std::string Entry::str(const std::string& key, const std::string& def) const {
    auto it = params.find(key);
    return it == params.end() ? def : it->second;
}

double Entry::num(const std::string& key, double def) const {
    auto it = params.find(key);
    if (it == params.end()) return def;
    // parseNumber knows neither the entry nor the key, so its message is wrapped with both.
    try {
        return parseNumber(it->second);
    } catch (const std::exception& e) {
        fail(path, line, key + ": " + e.what());
    }
}

std::pair<double, double> Entry::pair(const std::string& key, std::pair<double, double> def) const {
    auto it = params.find(key);
    if (it == params.end()) return def;
    // Only the first comma splits: 10,0.5w gives 10 and 384, while 1,2,3 fails because 2,3 is not
    // a number.
    size_t comma = it->second.find(',');
    if (comma == std::string::npos) fail(path, line, key + " needs x,y");
    try {
        return {parseNumber(it->second.substr(0, comma)),
                parseNumber(it->second.substr(comma + 1))};
    } catch (const std::exception& e) {
        fail(path, line, key + ": " + e.what());
    }
}

std::pair<int, int> Entry::size() const {
    std::string s = str("size");
    size_t x = s.find('x');
    if (x == std::string::npos) fail(path, line, "size=WxH missing");
    // atoi gives 0 when the text does not start with a number, and the range check below then
    // rejects it.
    int w = std::atoi(s.substr(0, x).c_str());
    int h = std::atoi(s.substr(x + 1).c_str());
    if (w <= 0 || h <= 0 || w > 4096 || h > 4096) fail(path, line, "bad size " + s);
    return {w, h};
}

std::string expandPattern(const std::string& pattern, int n) {
    size_t p = pattern.find("%d");
    if (p == std::string::npos) return pattern;
    return pattern.substr(0, p) + std::to_string(n) + pattern.substr(p + 2);
}

bool matchesPattern(const std::string& pattern, const std::string& name) {
    size_t p = pattern.find("%d");
    if (p == std::string::npos) return pattern == name;
    std::string head = pattern.substr(0, p), tail = pattern.substr(p + 2);
    // The name must be longer than head plus tail, so the middle holds at least one character and
    // the two ends cannot overlap. With a%d.png, a12.png leaves 12 to check, while a.png stops
    // here.
    if (name.size() <= head.size() + tail.size()) return false;
    if (name.compare(0, head.size(), head) != 0) return false;
    if (name.compare(name.size() - tail.size(), tail.size(), tail) != 0) return false;
    std::string mid = name.substr(head.size(), name.size() - head.size() - tail.size());
    for (char c : mid)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

Manifest Manifest::load(const std::string& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read " + file);
    std::stringstream ss;
    ss << in.rdbuf();
    return parse(ss.str(), file);
}

Manifest Manifest::parse(const std::string& text, const std::string& name) {
    Manifest m;
    std::istringstream in(text);
    std::string line;
    int no = 0;
    std::set<std::string> groups;
    while (std::getline(in, line)) {
        ++no;
        auto toks = tokenize(line, name, no);
        if (toks.empty()) continue;
        Entry e;
        e.kind = toks[0];
        e.line = no;
        if (!kKinds.count(e.kind)) fail(name, no, "unknown kind '" + e.kind + "'");
        size_t first = 1;
        if (e.kind != "group") {
            // A path holding an equals sign counts as missing, since tokenize has removed the
            // quotes that could tell it from a key=value token.
            if (toks.size() < 2 || toks[1].find('=') != std::string::npos)
                fail(name, no, "missing path");
            e.path = toks[1];
            first = 2;
        }
        for (size_t i = first; i < toks.size(); ++i) {
            size_t eq = toks[i].find('=');
            if (eq == std::string::npos || eq == 0)
                fail(name, no, "expected key=value: " + toks[i]);
            std::string key = toks[i].substr(0, eq);
            if (e.params.count(key)) fail(name, no, "duplicate key " + key);
            e.params[key] = toks[i].substr(eq + 1);
        }
        // A fresh Entry holds the range 0..0, which expands() takes as one number, so an empty
        // range is set before n= is looked at.
        e.nLo = 1;
        e.nHi = 0;
        if (e.has("n")) {
            std::string r = e.str("n");
            size_t dots = r.find("..");
            if (dots == std::string::npos) fail(name, no, "n=A..B expected");
            e.nLo = std::atoi(r.substr(0, dots).c_str());
            e.nHi = std::atoi(r.substr(dots + 2).c_str());
            if (e.nLo > e.nHi || e.nLo < 0) fail(name, no, "empty range " + r);
        }
        bool pathHasPattern = e.path.find("%d") != std::string::npos;
        if (e.kind == "atlas") {
            if (!e.has("frames") || !e.has("sheet"))
                fail(name, no, "atlas needs frames= and sheet=");
            // An atlas is one file whose n= range numbers its frames, so its own path has to stay
            // literal.
            if (pathHasPattern) fail(name, no, "atlas path cannot expand");
        } else if (e.kind != "group" && pathHasPattern != e.expands()) {
            fail(name, no, "%d in the path and n= go together");
        }
        if (e.kind == "particle" && !e.has("texture")) fail(name, no, "particle needs texture=");
        if (e.kind == "group") {
            if (!e.has("name")) fail(name, no, "group needs name=");
            if (!groups.insert(e.str("name")).second) fail(name, no, "duplicate group");
        }
        m.entries_.push_back(std::move(e));
    }
    // Must follow the last push_back, which may move the entries and leave the Asset pointers
    // dangling.
    m.expand();
    // Every file written must be unique, and groups referenced must exist.
    std::set<std::string> seen;
    for (const auto& f : m.generatedFiles())
        if (!seen.insert(f).second) throw std::runtime_error(name + ": written twice: " + f);
    for (const auto& e : m.entries_) {
        // Checked once all lines are read, so an entry may name a group or picture declared
        // further down.
        if (e.has("group") && !m.group(e.str("group")))
            fail(name, e.line, "unknown group " + e.str("group"));
        if (e.has("in") && !m.findImage(e.str("in")))
            fail(name, e.line, "unknown parent picture " + e.str("in"));
    }
    return m;
}

void Manifest::expand() {
    expanded_.clear();
    for (const auto& e : entries_) {
        if (e.kind == "group" || e.kind == "runtime") continue;
        // An atlas with a range still makes one asset; frameNames uses the range instead.
        if (e.kind != "atlas" && e.expands()) {
            for (int n = e.nLo; n <= e.nHi; ++n)
                expanded_.push_back({&e, expandPattern(e.path, n), n});
        } else {
            expanded_.push_back({&e, e.path, 0});
        }
    }
}

std::vector<Asset> Manifest::assets() const {
    // The copied assets still point into entries_, so the manifest has to outlive them.
    return expanded_;
}

std::vector<std::string> Manifest::openedPaths() const {
    std::vector<std::string> out;
    for (const auto& a : expanded_)
        out.push_back(a.path);
    return out;
}

std::string Manifest::derivedFile(const Entry& e) {
    std::string rel = e.kind == "atlas" ? e.str("sheet") : e.str("texture");
    // The slash is kept with the folder: ui/cat.plist with sheet=cat.png gives ui/cat.png, and a
    // path without a slash gives the bare name.
    size_t slash = e.path.rfind('/');
    return slash == std::string::npos ? rel : e.path.substr(0, slash + 1) + rel;
}

std::vector<std::string> Manifest::generatedFiles() const {
    std::vector<std::string> out = openedPaths();
    for (const auto& e : entries_)
        if (e.kind == "atlas" || e.kind == "particle") out.push_back(derivedFile(e));
    return out;
}

std::vector<std::string> Manifest::frameNames(const Entry& atlas) {
    std::vector<std::string> out;
    std::string fmt = atlas.str("frames");
    if (atlas.expands())
        for (int n = atlas.nLo; n <= atlas.nHi; ++n)
            out.push_back(expandPattern(fmt, n));
    else
        out.push_back(fmt);
    return out;
}

std::vector<std::string> Manifest::runtimePatterns() const {
    std::vector<std::string> out;
    for (const auto& e : entries_)
        if (e.kind == "runtime") out.push_back(e.path);
    return out;
}

const Entry* Manifest::group(const std::string& name) const {
    for (const auto& e : entries_)
        if (e.kind == "group" && e.str("name") == name) return &e;
    return nullptr;
}

const Asset* Manifest::findImage(const std::string& path) const {
    for (const auto& a : expanded_)
        if (a.path == path && a.entry->kind == "image") return &a;
    return nullptr;
}

}  // namespace assetgen

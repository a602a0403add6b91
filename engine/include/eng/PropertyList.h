#pragma once
// Apple XML property lists (atlases, particle definitions), read into a tree
// of values.
//
// What is read: <plist> holding one value (or a bare value as the root);
// <dict> of <key>/value pairs, <array>, <string>, <integer>, <real>, <true/>,
// <false/>, <date> and <data> (kept as their text; data stays base64).
// Scalars keep their element text as written. A dictionary keeps its entries
// in file order; a key given twice finds the last one.
//
// Safety: a DTD is never loaded and no entity is expanded (only the five
// predefined ones and character references); external references are never
// followed. Input over kMaxPropertyListBytes or nested deeper than
// kMaxPropertyListDepth is refused, as is anything that is not well-formed
// or not a property list (an unknown element, a key without a value).
// Nothing here throws on bad input.
//
//   std::string why;
//   auto root = eng::parsePropertyList(text, &why);   // empty optional on failure
//   if (root && root->isDictionary())
//       if (const auto* v = root->find("maxParticles")) n = v->number().value_or(0);
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

inline constexpr std::size_t kMaxPropertyListBytes = 4u << 20;
inline constexpr int kMaxPropertyListDepth = 64;

class PlistValue {
public:
    enum class Kind : std::uint8_t {
        String,
        Integer,
        Real,
        Boolean,
        Date,
        Data,
        Array,
        Dictionary
    };

    PlistValue() = default;
    PlistValue(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

    Kind kind() const { return kind_; }
    bool isDictionary() const { return kind_ == Kind::Dictionary; }
    bool isArray() const { return kind_ == Kind::Array; }

    // Scalars: the element's text as written; "true"/"false" for booleans.
    const std::string& text() const { return text_; }
    // Integer, real, boolean (1 or 0) or a string holding a number. Empty
    // text, text that is not a number, and NaN or infinite values read as
    // nothing, so a caller's default applies.
    std::optional<double> number() const;

    // Arrays.
    const std::vector<PlistValue>& items() const { return items_; }
    // Dictionaries: the value of `key` (the last one if given twice), or null.
    const PlistValue* find(std::string_view key) const;
    const std::vector<std::pair<std::string, PlistValue>>& entries() const { return entries_; }

    void addItem(PlistValue v) { items_.push_back(std::move(v)); }
    void addEntry(std::string key, PlistValue v) {
        entries_.emplace_back(std::move(key), std::move(v));
    }

private:
    Kind kind_ = Kind::String;
    std::string text_;
    std::vector<PlistValue> items_;
    std::vector<std::pair<std::string, PlistValue>> entries_;
};

// The root value, or nothing when the text is not a property list (`why`,
// when given, gets a short reason: "not XML: ...", "too deep", ...).
std::optional<PlistValue> parsePropertyList(std::string_view text, std::string* why = nullptr);

}  // namespace eng

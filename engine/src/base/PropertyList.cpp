/*
 * Turns property list XML into a tree of PlistValue. parsePropertyList limits the size, lets
 * pugixml build the document, unwraps an outer plist element if there is one and hands the single
 * value to Reader, which recurses through arrays and dictionaries. Scalars keep their text as
 * written, and number() interprets it only on request, so a malformed number does not fail the
 * parse. A failure at any depth ends the whole read and reports the first reason.
 */
#include "eng/PropertyList.h"

#include "eng/DecimalText.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <pugixml.hpp>

namespace eng {
namespace {

// Spelled out because std::isspace depends on the locale and must not be given a negative char.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// Only the element's own text: property list scalars hold no markup.
std::string textOf(const pugi::xml_node& n) {
    // Text around a CDATA section arrives as separate nodes, so the pieces are joined in document
    // order.
    std::string out;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) out += c.value();
    }
    return out;
}

bool hasElementChild(const pugi::xml_node& n) {
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) return true;
    return false;
}

struct Reader {
    std::string why;

    bool fail(std::string reason) {
        if (why.empty()) why = std::move(reason);
        return false;
    }

    // The root is read at depth 1 and each array or dict adds one; the limit bounds the recursion
    // and so the stack. After false, out may be partly filled and must not be used.
    bool read(const pugi::xml_node& n, int depth, PlistValue& out) {
        if (depth > kMaxPropertyListDepth) return fail("too deep");
        const char* name = n.name();
        using K = PlistValue::Kind;
        struct Scalar {
            const char* name;
            K kind;
        };
        static constexpr Scalar kScalars[] = {{"string", K::String},
                                              {"integer", K::Integer},
                                              {"real", K::Real},
                                              {"date", K::Date},
                                              {"data", K::Data}};
        for (const Scalar& s : kScalars) {
            if (std::strcmp(name, s.name) == 0) {
                if (hasElementChild(n)) return fail(std::string("markup inside <") + name + ">");
                out = PlistValue(s.kind, textOf(n));
                return true;
            }
        }
        if (std::strcmp(name, "true") == 0 || std::strcmp(name, "false") == 0) {
            if (hasElementChild(n)) return fail(std::string("markup inside <") + name + ">");
            // The element name becomes the text, which is what number() compares with "true".
            out = PlistValue(K::Boolean, name);
            return true;
        }
        if (std::strcmp(name, "array") == 0) {
            out = PlistValue(K::Array, {});
            for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
                if (c.type() != pugi::node_element) continue;
                PlistValue item;
                if (!read(c, depth + 1, item)) return false;
                out.addItem(std::move(item));
            }
            return true;
        }
        if (std::strcmp(name, "dict") == 0) {
            out = PlistValue(K::Dictionary, {});
            pugi::xml_node c = n.first_child();
            // Each pass consumes a key and its value, and the loop step then moves past the value.
            // Running out of elements is fine before a key but an error after one: key, integer,
            // key fails because the second key has no value.
            for (;; c = c.next_sibling()) {
                while (c && c.type() != pugi::node_element)
                    c = c.next_sibling();
                if (!c) return true;
                if (std::strcmp(c.name(), "key") != 0)
                    return fail(std::string("<") + c.name() + "> where a <key> belongs");
                std::string key = textOf(c);
                c = c.next_sibling();
                while (c && c.type() != pugi::node_element)
                    c = c.next_sibling();
                if (!c) return fail("key \"" + key + "\" has no value");
                PlistValue value;
                if (!read(c, depth + 1, value)) return false;
                out.addEntry(std::move(key), std::move(value));
            }
        }
        return fail(std::string("unknown element <") + name + ">");
    }
};

}  // namespace

std::optional<double> PlistValue::number() const {
    switch (kind_) {
        case Kind::Integer:
        case Kind::Real:
        case Kind::String:
            break;
        case Kind::Boolean:
            return text_ == "true" ? 1.0 : 0.0;
        default:
            return std::nullopt;
    }
    std::string_view s = trim(text_);
    // Neither from_chars nor parseDecimalText accepts a leading plus, so " +12 " reads as 12 only
    // because it is dropped here. A lone "+" leaves nothing and gives no number.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
#if defined(__cpp_lib_to_chars)
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The end check refuses "12px", where from_chars stops after the digits, and isfinite refuses
    // "inf" and "nan", which from_chars accepts.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
#else
    // No floating-point from_chars in this standard library (emscripten's).
    return parseDecimalText(s);
#endif
}

const PlistValue* PlistValue::find(std::string_view key) const {
    // Searched from the back, so the last of several entries with the same key wins. The pointer
    // leads into this value's own entries and must not outlive them.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        if (it->first == key) return &it->second;
    return nullptr;
}

std::optional<PlistValue> parsePropertyList(std::string_view text, std::string* why) {
    auto failed = [why](std::string reason) -> std::optional<PlistValue> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    // Checked before parsing, so an oversized text costs no document tree.
    if (text.size() > kMaxPropertyListBytes) return failed("too large");
    pugi::xml_document doc;
    // parse_default leaves the DOCTYPE out and expands only the predefined
    // entities and character references; pugixml never fetches anything.
    const pugi::xml_parse_result res =
        doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_auto);
    if (!res) return failed(std::string("not XML: ") + res.description());
    pugi::xml_node root = doc.document_element();
    if (!root) return failed("no root element");
    // The wrapper is optional: a bare dict or array as the root is read directly. Inside a wrapper
    // exactly one element is allowed, and other nodes are skipped.
    if (std::strcmp(root.name(), "plist") == 0) {
        pugi::xml_node value;
        for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element) continue;
            if (value) return failed("more than one value in <plist>");
            value = c;
        }
        if (!value) return failed("empty <plist>");
        root = value;
    }
    Reader reader;
    PlistValue out;
    if (!reader.read(root, 1, out)) return failed(reader.why);
    return out;
}

}  // namespace eng

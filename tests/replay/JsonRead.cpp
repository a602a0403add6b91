/*
 * Turns JSON text into a Json tree by recursive descent, then answers lookups in it. parseJson
 * puts one Reader over the text and calls value(), which calls string() and itself for nested
 * parts, while the shared cursor i moves forward through the text. A false return from a Reader
 * method ends the whole parse, so nothing is rewound. The Reader views the caller's text, but the
 * finished tree owns its strings.
 */
#include "JsonRead.h"

#include <cstdlib>

namespace replay_tests {
namespace {

struct Reader {
    std::string_view s;
    std::size_t i = 0;
    // Values open around the cursor. Failing paths may skip the decrement, since the parse is over
    // by then.
    int depth = 0;

    void space() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\n' || s[i] == '\r' || s[i] == '\t'))
            ++i;
    }
    bool take(char c) {
        space();
        if (i < s.size() && s[i] == c) {
            ++i;
            return true;
        }
        return false;
    }
    // Near the end of the text substr returns a shorter piece, which simply compares unequal. What
    // follows the word is left to the caller: "truex" reads as true, then fails on the x.
    bool word(std::string_view w) {
        if (s.substr(i, w.size()) != w) return false;
        i += w.size();
        return true;
    }
    bool string(std::string& out) {
        if (!take('"')) return false;
        while (i < s.size()) {
            const char c = s[i++];
            if (c == '"') return true;
            // Without the cast a signed char would make bytes from 0x80 up negative, and UTF-8
            // text would be refused here.
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (i >= s.size()) return false;
            const char e = s[i++];
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    out += e;
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'u': {
                    if (i + 4 > s.size()) return false;
                    const unsigned v =
                        std::strtoul(std::string(s.substr(i, 4)).c_str(), nullptr, 16);
                    i += 4;
                    // Encodes the code unit as UTF-8: 0xE9 gives 0xC0 | 3 and 0x80 | 0x29, the
                    // bytes C3 A9.
                    if (v < 0x80) {
                        out += static_cast<char>(v);
                    } else if (v < 0x800) {
                        out += static_cast<char>(0xC0 | (v >> 6));
                        out += static_cast<char>(0x80 | (v & 63));
                    } else {
                        out += static_cast<char>(0xE0 | (v >> 12));
                        out += static_cast<char>(0x80 | ((v >> 6) & 63));
                        out += static_cast<char>(0x80 | (v & 63));
                    }
                    break;
                }
                default:
                    return false;
            }
        }
        return false;
    }
    bool value(Json& v) {
        // Bounds the recursion: 200 nested values pass, the 201st fails.
        if (++depth > 200) return false;
        space();
        if (i >= s.size()) return false;
        bool ok = true;
        const char c = s[i];
        if (c == '{') {
            ++i;
            v.type = Json::Type::Object;
            if (!take('}')) {
                do {
                    std::pair<std::string, Json> f;
                    space();
                    // A comma must be followed by another field, because string() insists on a
                    // quote; {"a":1,} therefore fails.
                    ok = string(f.first) && take(':') && value(f.second);
                    if (!ok) break;
                    v.fields.push_back(std::move(f));
                } while (take(','));
                ok = ok && take('}');
            }
        } else if (c == '[') {
            ++i;
            v.type = Json::Type::Array;
            if (!take(']')) {
                do {
                    Json item;
                    ok = value(item);
                    if (!ok) break;
                    v.items.push_back(std::move(item));
                } while (take(','));
                ok = ok && take(']');
            }
        } else if (c == '"') {
            v.type = Json::Type::String;
            ok = string(v.text);
        } else if (word("true")) {
            v.type = Json::Type::Bool;
            v.boolean = true;
        } else if (word("false")) {
            v.type = Json::Type::Bool;
        } else if (word("null")) {
            v.type = Json::Type::Null;
        } else {
            // strtod needs a terminated string, which a view is not, so up to 64 characters are
            // copied. Digits beyond them stay unread and fail the parse.
            const std::string rest(s.substr(i, 64));
            char* end = nullptr;
            v.number = std::strtod(rest.c_str(), &end);
            if (end == rest.c_str()) return false;
            v.type = Json::Type::Number;
            i += static_cast<std::size_t>(end - rest.c_str());
        }
        --depth;
        return ok;
    }
};

// Static storage lets operator[] return a reference for an absent key, so chained lookups through
// missing fields end in null.
const Json kNull;

}  // namespace

// With duplicate keys the first one wins. The pointer refers into fields and lasts until that
// vector changes.
const Json* Json::find(std::string_view key) const {
    for (const auto& [k, v] : fields)
        if (k == key) return &v;
    return nullptr;
}

const Json& Json::operator[](std::string_view key) const {
    const Json* v = find(key);
    return v ? *v : kNull;
}

std::vector<std::string> Json::keys() const {
    std::vector<std::string> out;
    for (const auto& f : fields)
        out.push_back(f.first);
    return out;
}

std::optional<Json> parseJson(std::string_view text) {
    Reader r{text};
    Json v;
    if (!r.value(v)) return std::nullopt;
    r.space();
    // Rejects leftovers after the value, as in "1 2".
    if (r.i != text.size()) return std::nullopt;
    return v;
}

}  // namespace replay_tests

/*
 * Turns a node tree into compact JSON text by walking it depth first: each node writes its own
 * fields through JsonWriter, then its children follow as a nested array. The writer methods append
 * to one string and share the needComma_ flag, which says whether the next key or object must be
 * preceded by a comma. Nesting is not checked, so every begin call has to be matched by its end
 * call.
 */
#include "eng/TreeDump.h"

#include <cmath>
#include <cstdio>

#include "eng/Node.h"
#include "eng/Utf8.h"

namespace eng {

// Bytes from 0x80 up are taken as whole UTF-8 sequences and copied unescaped. A length of 0 means
// no usable sequence starts here: one replacement character is written and a single byte skipped,
// so the scan picks up again at the very next byte.
void appendJsonString(std::string& out, std::string_view s) {
    out += '"';
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            const std::size_t n = utf8SequenceLength(s, i);
            if (n == 0) {
                out += "\xEF\xBF\xBD";
                ++i;
            } else {
                out.append(s.substr(i, n));
                i += n;
            }
            continue;
        }
        ++i;
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
}

void JsonWriter::comma() {
    if (needComma_) out_ += ',';
    needComma_ = true;
}

void JsonWriter::beginObject() {
    comma();
    out_ += '{';
    // The first key inside takes no comma; endObject() sets the flag again for whatever follows
    // the object.
    needComma_ = false;
}

void JsonWriter::endObject() {
    out_ += '}';
    needComma_ = true;
}

void JsonWriter::beginArray(std::string_view k) {
    key(k);
    out_ += '[';
    needComma_ = false;
}

void JsonWriter::endArray() {
    out_ += ']';
    needComma_ = true;
}

namespace {

void appendNumber(std::string& out, double v) {
    // JSON has no way to write NaN or infinity, so both become null.
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    char buf[32];
    // Six significant digits are kept: 0.5 stays 0.5, while 1234567 becomes 1.23457e+06.
    std::snprintf(buf, sizeof buf, "%.6g", v);
    out += buf;
}
}  // namespace

void JsonWriter::key(std::string_view k) {
    comma();
    appendJsonString(out_, k);
    out_ += ':';
}

void JsonWriter::field(std::string_view k, std::string_view value) {
    key(k);
    appendJsonString(out_, value);
}

void JsonWriter::field(std::string_view k, double value) {
    key(k);
    appendNumber(out_, value);
}

void JsonWriter::field(std::string_view k, bool value) {
    key(k);
    out_ += value ? "true" : "false";
}

void JsonWriter::field(std::string_view k, Point p) {
    key(k);
    out_ += '[';
    appendNumber(out_, p.x);
    out_ += ',';
    appendNumber(out_, p.y);
    out_ += ']';
}

void JsonWriter::pair(std::string_view k, bool a, bool b) {
    key(k);
    out_ += a ? "[true," : "[false,";
    out_ += b ? "true]" : "false]";
}

void JsonWriter::null(std::string_view k) {
    key(k);
    out_ += "null";
}

// A size takes the same form as a point: [width,height].
void JsonWriter::field(std::string_view k, Size s) {
    field(k, Point{s.width, s.height});
}

void JsonWriter::field(std::string_view k, const Rect& r) {
    key(k);
    out_ += '[';
    appendNumber(out_, r.origin.x);
    out_ += ',';
    appendNumber(out_, r.origin.y);
    out_ += ',';
    appendNumber(out_, r.size.width);
    out_ += ',';
    appendNumber(out_, r.size.height);
    out_ += ']';
}

namespace {
void dumpNode(JsonWriter& w, const Node* n) {
    w.beginObject();
    n->describe(w);
    // A leaf gets no "children" key, rather than an empty array.
    if (!n->children().empty()) {
        w.beginArray("children");
        for (const Node* c : n->children())
            dumpNode(w, c);
        w.endArray();
    }
    w.endObject();
}
}  // namespace

std::string dumpTree(const Node* root) {
    if (!root) return "null";
    JsonWriter w;
    dumpNode(w, root);
    return w.str();
}

}  // namespace eng

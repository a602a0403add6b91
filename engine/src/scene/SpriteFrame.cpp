/*
 * Reads atlas property lists and keeps their frames by name. parseAtlasPlist() turns the XML into
 * plain descriptions, refusing the whole list on a malformed entry. SpriteFrameCache then loads
 * the texture, checks each description against its size, and stores a SpriteFrame that retains the
 * texture. Later lookups by name return those shared frames, which the cache holds until they are
 * replaced or removed.
 */
#include "eng/SpriteFrame.h"

#include <pugixml.hpp>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "eng/Create.h"
#include "eng/Files.h"
#include "eng/Log.h"
#include "eng/Texture.h"
#include "eng/TextureCache.h"

namespace eng {

// --- SpriteFrame -------------------------------------------------------------------

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect) {
    return createObject<SpriteFrame>(texture, rect, false, Point{0, 0}, rect.size);
}

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect, bool rotated, Point offset,
                                 Size originalSize) {
    return createObject<SpriteFrame>(texture, rect, rotated, offset, originalSize);
}

bool SpriteFrame::init(Texture2D* texture, const Rect& rect, bool rotated, Point offset,
                       Size originalSize) {
    if (!texture) return false;
    texture_ = texture;
    // Each frame holds its own reference, so the texture lives as long as any frame cut from it.
    texture_->retain();
    rect_ = rect;
    rotated_ = rotated;
    offset_ = offset;
    originalSize_ = originalSize;
    return true;
}

SpriteFrame::~SpriteFrame() {
    if (texture_) texture_->release();
}

// --- property lists ------------------------------------------------------------------

namespace {

// Pictures larger than the largest texture cannot be real.
constexpr float kMaxCoordinate = 2.0f * kMaxImageSide;

// "{a,b}" or "{{a,b},{c,d}}": exactly `n` finite numbers in braces.
bool parseNumbers(const char* s, float* out, int n) {
    // Braces, commas and blanks are skipped alike, so what counts is the number and range of the
    // values: "{{0,0},{32,16}}" gives 0, 0, 32, 16.
    int found = 0;
    const char* p = s;
    while (*p) {
        if (*p == '{' || *p == '}' || *p == ',' || *p == ' ' || *p == '\t' || *p == '\n' ||
            *p == '\r') {
            ++p;
            continue;
        }
        char* end = nullptr;
        const float v = std::strtof(p, &end);
        // Fails when no number starts here, when the value is out of range, or when n values are
        // already stored, so out is not written past its end.
        if (end == p || !std::isfinite(v) || std::fabs(v) > kMaxCoordinate || found == n)
            return false;
        out[found++] = v;
        p = end;
    }
    return found == n;
}

struct Dict {
    pugi::xml_node node;
    // The value element after <key>name</key>, or an empty node.
    pugi::xml_node operator[](const char* name) const {
        // Keys and values alternate as siblings, so the value is the element after the matching
        // key. If a key occurs twice, the first one wins.
        for (pugi::xml_node k = node.child("key"); k; k = k.next_sibling("key")) {
            if (std::strcmp(k.child_value(), name) == 0) return k.next_sibling();
        }
        return {};
    }
};

bool readPoint(pugi::xml_node v, Point& p) {
    float f[2];
    // An empty node has an empty name and so fails this test, making a missing value an error like
    // a value of the wrong type.
    if (std::strcmp(v.name(), "string") != 0 || !parseNumbers(v.child_value(), f, 2)) return false;
    p = {f[0], f[1]};
    return true;
}

bool readSize(pugi::xml_node v, Size& s) {
    Point p;
    if (!readPoint(v, p) || p.x < 0 || p.y < 0) return false;
    s = {p.x, p.y};
    return true;
}

bool readRect(pugi::xml_node v, Rect& r) {
    float f[4];
    if (std::strcmp(v.name(), "string") != 0 || !parseNumbers(v.child_value(), f, 4)) return false;
    if (f[2] < 0 || f[3] < 0) return false;
    r = {f[0], f[1], f[2], f[3]};
    return true;
}

bool readBool(pugi::xml_node v, bool& b) {
    if (std::strcmp(v.name(), "true") == 0) {
        b = true;
        return true;
    }
    if (std::strcmp(v.name(), "false") == 0) {
        b = false;
        return true;
    }
    return false;
}

// One frame; format 2 names first, then format 3's.
bool readFrame(const Dict& d, AtlasFrameDescription& f, std::string& why) {
    pugi::xml_node v;
    // Each lookup tries the second name if the first is absent. An absent optional key leaves its
    // default, but one that is present and malformed fails the frame.
    if ((v = d["frame"]) || (v = d["textureRect"])) {
        // The comma expression stores the reason and then returns false.
        if (!readRect(v, f.rect)) return why = "bad frame rectangle", false;
    } else {
        return why = "frame without a rectangle", false;
    }
    if ((v = d["rotated"]) || (v = d["textureRotated"])) {
        if (!readBool(v, f.rotated)) return why = "bad rotated flag", false;
    }
    // Without a source size the frame counts as untrimmed.
    f.sourceSize = f.rect.size;
    if ((v = d["sourceSize"]) || (v = d["spriteSourceSize"])) {
        if (!readSize(v, f.sourceSize)) return why = "bad source size", false;
    }
    if ((v = d["offset"]) || (v = d["spriteOffset"])) {
        if (!readPoint(v, f.offset)) return why = "bad offset", false;
    } else if ((v = d["sourceColorRect"])) {
        // The trimmed rectangle inside the source, y down: its centre's offset, y up.
        Rect c;
        if (!readRect(v, c)) return why = "bad source colour rectangle", false;
        // For a source of 100 x 80 and a trimmed rectangle at 10, 10 of 60 x 40, the centre is 40,
        // 30, so the offset is -10, 10: left of the middle and above it.
        f.offset = {c.midX() - f.sourceSize.width * 0.5f, f.sourceSize.height * 0.5f - c.midY()};
    }
    return true;
}

}  // namespace

std::optional<AtlasDescription> parseAtlasPlist(std::string_view text, std::string* why) {
    auto fail = [why](std::string s) -> std::optional<AtlasDescription> {
        // The reason is optional, so a caller may pass null.
        if (why) *why = std::move(s);
        return std::nullopt;
    };
    pugi::xml_document doc;
    const pugi::xml_parse_result res =
        doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!res) return fail(std::string("not XML: ") + res.description());
    const pugi::xml_node rootDict = doc.child("plist").child("dict");
    if (!rootDict) return fail("not a property list of a dictionary");
    const Dict root{rootDict};

    AtlasDescription out;
    const Dict meta{root["metadata"]};
    if (meta.node) {
        if (std::strcmp(meta.node.name(), "dict") != 0) return fail("metadata is not a dictionary");
        // A format element without text reads as -1 and is refused below, instead of passing for a
        // missing one.
        if (pugi::xml_node f = meta["format"]) out.format = f.text().as_int(-1);
        pugi::xml_node tex = meta["textureFileName"];
        if (!tex) tex = meta["realTextureFileName"];
        if (tex) out.textureFileName = tex.child_value();
    }
    const pugi::xml_node frames = root["frames"];
    if (!frames || std::strcmp(frames.name(), "dict") != 0) return fail("no frames dictionary");
    if (out.format == 0) out.format = 2;  // no metadata: a format 2 list
    if (out.format != 2 && out.format != 3)
        return fail("unsupported atlas format " + std::to_string(out.format));

    for (pugi::xml_node k = frames.child("key"); k; k = k.next_sibling("key")) {
        const pugi::xml_node value = k.next_sibling();
        if (std::strcmp(value.name(), "dict") != 0)
            return fail(std::string("frame ") + k.child_value() + " is not a dictionary");
        AtlasFrameDescription f;
        f.name = k.child_value();
        std::string bad;
        if (f.name.empty()) return fail("a frame without a name");
        // One malformed frame refuses the whole atlas, unlike a frame outside its texture, which
        // addFrames() merely skips.
        if (!readFrame(Dict{value}, f, bad)) return fail("frame " + f.name + ": " + bad);
        out.frames.push_back(f);
        if (pugi::xml_node aliases = Dict{value}["aliases"]) {
            for (pugi::xml_node a = aliases.child("string"); a; a = a.next_sibling("string")) {
                // An alias is a full copy under another name, so it becomes a separate frame with
                // the same region.
                AtlasFrameDescription alias = f;
                alias.name = a.child_value();
                if (!alias.name.empty()) out.frames.push_back(std::move(alias));
            }
        }
    }
    return out;
}

// --- SpriteFrameCache -------------------------------------------------------------------

SpriteFrameCache& SpriteFrameCache::instance() {
    // Created on first use and not deleted, so no destructor releases frames while the program
    // exits.
    static auto* c = new SpriteFrameCache();
    return *c;
}

int SpriteFrameCache::addSpriteFramesWithFile(std::string_view plistPath) {
    return addFrames(std::string(plistPath), nullptr);
}

int SpriteFrameCache::addSpriteFramesWithFile(std::string_view plistPath,
                                              std::string_view texturePath) {
    const std::string tex(texturePath);
    return addFrames(std::string(plistPath), &tex);
}

int SpriteFrameCache::addFrames(const std::string& plistPath, const std::string* texturePath) {
    const std::string full = files::assetPath(plistPath);
    auto text = files::readFile(full);
    if (!text) {
        reportMissingAsset(full, "missing");
        return 0;
    }
    std::string why;
    auto atlas = parseAtlasPlist(*text, &why);
    if (!atlas) {
        reportMissingAsset(full, "damaged atlas: " + why);
        return 0;
    }
    std::string texPath;
    // An explicit texture path wins. Otherwise the name in the list is looked for beside it, and
    // without a name the list's extension is replaced: "ui/hero.plist" leads to "ui/hero.png".
    if (texturePath) {
        texPath = *texturePath;
    } else {
        std::string folder;
        if (auto slash = plistPath.rfind('/'); slash != std::string::npos)
            folder = plistPath.substr(0, slash + 1);
        if (atlas->textureFileName.empty()) {
            texPath = plistPath.substr(0, plistPath.rfind('.')) + ".png";
        } else {
            texPath = folder + atlas->textureFileName;
        }
    }
    Texture2D* texture = TextureCache::instance().addImage(texPath);
    if (texture->isPlaceholder()) return 0;  // reported by the cache

    int added = 0;
    const float tw = static_cast<float>(texture->width());
    const float th = static_cast<float>(texture->height());
    for (const AtlasFrameDescription& f : atlas->frames) {
        // A turned frame's rectangle gives the upright size, so the sides change places for the
        // bounds check, matching the region that Sprite::updateQuad() samples.
        const float w = f.rotated ? f.rect.size.height : f.rect.size.width;
        const float h = f.rotated ? f.rect.size.width : f.rect.size.height;
        if (f.rect.origin.x < 0 || f.rect.origin.y < 0 || f.rect.origin.x + w > tw ||
            f.rect.origin.y + h > th) {
            logWarning("atlas %s: frame %s lies outside its %gx%g texture; skipped", full.c_str(),
                       f.name.c_str(), static_cast<double>(tw), static_cast<double>(th));
            continue;
        }
        SpriteFrame* frame =
            SpriteFrame::create(texture, f.rect, f.rotated, f.offset, f.sourceSize);
        addSpriteFrame(frame, f.name);
        // Aliases count as well, so the result can exceed the number of dictionaries in the list.
        ++added;
    }
    return added;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, std::string_view name) {
    if (!frame) return;
    // Retained before the lookup, because the same frame may already be stored under this name and
    // the release below could otherwise destroy it.
    frame->retain();
    auto it = frames_.find(name);
    if (it != frames_.end()) {
        it->second->release();
        it->second = frame;
    } else {
        frames_.emplace(std::string(name), frame);
    }
}

SpriteFrame* SpriteFrameCache::spriteFrameByName(std::string_view name) {
    auto it = frames_.find(name);
    // The cache keeps its reference and adds none for the caller, who must retain the frame to
    // hold it past a replacement or removeSpriteFrames().
    if (it != frames_.end()) return it->second;
    reportMissingAsset(std::string(name), "no such sprite frame");
    return nullptr;
}

void SpriteFrameCache::removeSpriteFrames() {
    // The map is emptied before the releases, so code run by a frame's destruction would not find
    // half-released entries. A moved-from map has no promised content, hence the clear().
    auto all = std::move(frames_);
    frames_.clear();
    for (auto& [n, f] : all)
        f->release();
}

}  // namespace eng

#pragma once
// Sprite frames and the atlas reader.
//
// A frame is a rectangle of a texture, in texture pixels with y down from the
// texture's top row, plus where it sits in the untrimmed picture:
//  - rect: x, y of its top-left texel; width and height as shown on screen.
//    A rotated frame is stored turned 90 degrees clockwise, so in the
//    texture it covers height x width texels from (x, y).
//  - offset: the trimmed rectangle's centre minus the untrimmed picture's
//    centre, in pixels, y up.
//  - originalSize: the untrimmed picture's size; a sprite showing the frame
//    has this content size, so trimming never moves what is drawn.
//
// Atlases are the property lists texture packers write: a `frames`
// dictionary of name -> {frame, offset, rotated, sourceColorRect, sourceSize}
// (format 2; format 3's textureRect, spriteOffset, textureRotated,
// spriteSourceSize and aliases are read too) and `metadata` with `format`
// and `textureFileName` (relative to the property list's folder). A damaged
// list, or one whose texture is missing, adds no frames and is reported once
// (warning line and AssetMissing event). Frames whose rectangle does not fit
// their texture are skipped with a warning.
//
//   auto& frames = SpriteFrameCache::instance();
//   frames.addSpriteFramesWithFile("Lunetta png/bees.plist");
//   Sprite* bee = Sprite::createWithSpriteFrameName("bee1.png");
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "eng/Geometry.h"
#include "eng/Ref.h"

namespace eng {

class Texture2D;

class SpriteFrame : public Ref {
public:
    // The whole rectangle, untrimmed, not rotated.
    static SpriteFrame* create(Texture2D* texture, const Rect& rect);
    static SpriteFrame* create(Texture2D* texture, const Rect& rect, bool rotated, Point offset,
                               Size originalSize);
    bool init(Texture2D* texture, const Rect& rect, bool rotated, Point offset, Size originalSize);
    ~SpriteFrame() override;

    Texture2D* texture() const { return texture_; }
    const Rect& rect() const { return rect_; }
    bool isRotated() const { return rotated_; }
    Point offset() const { return offset_; }
    Size originalSize() const { return originalSize_; }

private:
    Texture2D* texture_ = nullptr;
    Rect rect_;
    bool rotated_ = false;
    Point offset_;
    Size originalSize_;
};

// What a property list says, before any texture is loaded.
struct AtlasFrameDescription {
    std::string name;
    Rect rect;
    bool rotated = false;
    Point offset;
    Size sourceSize;
};
struct AtlasDescription {
    int format = 0;
    std::string textureFileName;
    std::vector<AtlasFrameDescription> frames;
};
// Reads an atlas property list; nothing on a damaged one (`why` says what).
std::optional<AtlasDescription> parseAtlasPlist(std::string_view text, std::string* why = nullptr);

class SpriteFrameCache {
public:
    static SpriteFrameCache& instance();

    // Loads the atlas and its texture (through the texture cache); returns
    // how many frames were added. A second call for the same list re-adds.
    int addSpriteFramesWithFile(std::string_view plistPath);
    // The same with the texture given instead of the list's textureFileName.
    int addSpriteFramesWithFile(std::string_view plistPath, std::string_view texturePath);
    void addSpriteFrame(SpriteFrame* frame, std::string_view name);
    // Null when absent (reported once per name).
    SpriteFrame* spriteFrameByName(std::string_view name);
    void removeSpriteFrames();
    std::size_t count() const { return frames_.size(); }

private:
    SpriteFrameCache() = default;
    int addFrames(const std::string& plistPath, const std::string* texturePath);
    std::map<std::string, SpriteFrame*, std::less<>> frames_;
};

}  // namespace eng

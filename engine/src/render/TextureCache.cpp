/*
 * Maps resolved asset paths to shared textures, loading each picture the first time it is asked
 * for. A load tries the map, then the preloader, then the file, and ends at a shared placeholder
 * when no picture comes out. The map holds one reference to each texture it stores, and the sweep
 * of unused textures relies on that count. Paths marked as kept stay in the map through that sweep
 * and lose only their GL texture.
 */
#include "eng/TextureCache.h"

#include <set>

#include "eng/Events.h"
#include "eng/Files.h"
#include "eng/Log.h"
#include "eng/Preload.h"

namespace eng {
namespace {
// Allocated once and not deleted, so the set is still usable while other static objects are being
// destroyed at exit.
std::set<std::string>& reported() {
    static auto* s = new std::set<std::string>();
    return *s;
}
}  // namespace

// The path alone decides what is a repeat: a second failure of the same path returns false
// silently, even with a different reason, until the reports are reset.
bool reportMissingAsset(const std::string& path, const std::string& why) {
    if (!reported().insert(path).second) return false;
    logWarning("asset %s: %s", path.c_str(), why.c_str());
    events::emit(EventKind::AssetMissing, path, why);
    return true;
}

void resetMissingAssetReports() {
    reported().clear();
}

TextureCache& TextureCache::instance() {
    static auto* c = new TextureCache();
    return *c;
}

Texture2D* TextureCache::addImage(std::string_view relative) {
    const std::string path = files::assetPath(relative);
    // Called before the lookup, so the observer sees cache hits as well as loads.
    if (lookupObserver_) lookupObserver_(path);
    if (auto it = textures_.find(path); it != textures_.end()) return it->second;
    // Decoded ahead when the screen change asked for it; the same bytes
    // decoded the same way either way.
    std::string why = "missing";
    std::optional<Image> img;
    bool premultiplied = false;
    if (auto ahead = Preloader::instance().take(path)) {
        img = std::move(ahead->image);
        why = std::move(ahead->why);
        premultiplied = true;
    } else if (auto bytes = files::readFile(path)) {
        img = decodePng(bytes->data(), bytes->size(), &why);
    }
    if (!img) {
        // The placeholder is not stored under this path, so a later call tries the file again and
        // can succeed once it exists.
        reportMissingAsset(path, why);
        return placeholder();
    }
    // A kept picture keeps its pixels, so it can give up its GL texture
    // while its screen is away and be uploaded again, not decoded, on return.
    const bool keepPixels = kept_.contains(path);
    Texture2D* t = premultiplied
                       ? Texture2D::createWithPremultipliedImage(std::move(*img), path, keepPixels)
                       : Texture2D::createWithImage(std::move(*img), path, keepPixels);
    t->retain();
    textures_.emplace(path, t);
    return t;
}

// An entry already in the map wins, and the image passed in is then dropped.
void TextureCache::uploadDecoded(const std::string& resolvedPath, Image premultiplied) {
    if (textures_.contains(resolvedPath)) return;
    Texture2D* t = Texture2D::createWithPremultipliedImage(std::move(premultiplied), resolvedPath,
                                                           kept_.contains(resolvedPath));
    if (!t) return;
    t->glName();
    t->retain();
    textures_.emplace(resolvedPath, t);
}

Texture2D* TextureCache::addImage(std::string_view relative, Image image) {
    return addTexture(
        relative, Texture2D::createWithImage(std::move(image), files::assetPath(relative), true));
}

Texture2D* TextureCache::addTexture(std::string_view relative, Texture2D* t) {
    if (!t) return placeholder();
    t->retain();
    // emplace does not overwrite, so the old entry must go first. The retain above comes before
    // this because t may be that very entry, and the release could otherwise free it.
    removeTextureForKey(relative);
    textures_.emplace(files::assetPath(relative), t);
    return t;
}

Size TextureCache::pictureSize(std::string_view relative) {
    if (Texture2D* t = textureForKey(relative)) return t->size();
    int width = 0, height = 0;
    // The signature and the header chunk are all a size needs.
    if (auto bytes = files::readFile(files::assetPath(relative), nullptr, 24);
        bytes && pngSize(bytes->data(), bytes->size(), &width, &height))
        return {static_cast<float>(width), static_cast<float>(height)};
    // Reached when the header gives no size; a picture that cannot be loaded is reported and
    // yields the placeholder's size.
    return addImage(relative)->size();
}

Texture2D* TextureCache::placeholder() {
    if (!placeholder_) {
        placeholder_ = Texture2D::createPlaceholder();
        placeholder_->retain();
    }
    return placeholder_;
}

Texture2D* TextureCache::textureForKey(std::string_view relative) const {
    auto it = textures_.find(files::assetPath(relative));
    return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::removeTextureForKey(std::string_view relative) {
    auto it = textures_.find(files::assetPath(relative));
    if (it == textures_.end()) return;
    Texture2D* t = it->second;
    textures_.erase(it);
    t->release();
}

void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = textures_.begin(); it != textures_.end(); ++it) {
        if (it->second == texture) {
            textures_.erase(it);
            texture->release();
            return;
        }
    }
}

// Mark a path before loading it: addImage decides whether to keep the pixels when it creates the
// texture, while the sweep checks the mark each time.
void TextureCache::keep(std::string_view path) {
    kept_.insert(files::assetPath(path));
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        Texture2D* t = it->second;
        // A count of 1 is the map's own reference, so nobody else holds the texture; at 2 or more
        // it is left alone.
        if (t->refCount() != 1) {
            ++it;
        } else if (kept_.contains(it->first)) {
            t->releaseGL();
            ++it;
        } else {
            it = textures_.erase(it);
            t->release();
        }
    }
}

void TextureCache::removeAllTextures() {
    kept_.clear();
    // The map is emptied before the releases, so code run by a release finds no entry that points
    // to a freed texture.
    auto all = std::move(textures_);
    textures_.clear();
    for (auto& [path, t] : all)
        t->release();
}

void TextureCache::reloadAllTextures() {
    // A copy: a restore may log, and a log observer may create textures.
    const std::vector<Texture2D*> live = Texture2D::all();
    // These references keep every texture in the copy alive until the last loop, even if something
    // run by a restore releases one.
    for (Texture2D* t : live)
        t->retain();
    // Pictures first: a target draws them again into itself as it comes back.
    for (Texture2D* t : live)
        if (t->kind() != Texture2D::Kind::Target) t->restore();
    for (Texture2D* t : live)
        if (t->kind() == Texture2D::Kind::Target) t->restore();
    for (Texture2D* t : live)
        t->release();
}

void TextureCache::resetReports() {
    resetMissingAssetReports();
}

}  // namespace eng

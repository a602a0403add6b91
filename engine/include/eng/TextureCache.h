#pragma once
// Picture textures by asset path.
//
// Keys are the resolved asset path (files::assetPath: relative paths under
// the asset root, absolute ones as they are), so "a.png" and
// "<root>/a.png" are one entry.
//
// A picture that is missing or damaged (not a PNG, truncated, more than
// 4096 pixels a side, a decompression bomb) is reported once per path, as a
// warning line and an AssetMissing event, and addImage returns the
// placeholder texture (Texture.h); nothing is cached for that path, so the
// picture loads once the file is there.
//
//   auto& cache = TextureCache::instance();
//   Texture2D* t = cache.addImage("Lunetta png/bar.png");
//   cache.removeTextureForKey(path);  // the next addImage reads the file again
//   cache.removeUnusedTextures();     // drops what only the cache holds
//
// A picture not yet cached is taken from the preloader (Preload.h) when it
// was decoded ahead, waited for when it is being decoded, or read here.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "eng/Image.h"
#include "eng/Texture.h"

namespace eng {

class TextureCache {
public:
    static TextureCache& instance();

    // The texture for `path`, loaded on first use. Never null.
    Texture2D* addImage(std::string_view path);
    // Caches `image` as the picture of `path` (replacing what was cached):
    // for a file being written from it, which then need not be read back.
    // The pixels are kept, so a lost context shows them again even when the
    // file could not be written.
    Texture2D* addImage(std::string_view path, Image image);
    // Caches `picture` (made in memory, e.g. Texture2D::createFromTarget) as
    // the picture of `path`, replacing what was cached. Null caches nothing
    // and gives the placeholder.
    Texture2D* addTexture(std::string_view path, Texture2D* picture);
    // Caches a picture the preloader decoded ahead (premultiplied) under its
    // resolved path and uploads it now, before its screen asks for it
    // (Ahead::Uploaded). Nothing when the path is cached already.
    void uploadDecoded(const std::string& resolvedPath, Image premultiplied);
    // The cached texture, or null (does not load).
    Texture2D* textureForKey(std::string_view path) const;
    // Drops the cache's hold; sprites that show it keep it.
    void removeTextureForKey(std::string_view path);
    void removeTexture(Texture2D* texture);
    // Drops what only the cache holds, but the pictures kept: those give up
    // their GL textures and keep their pixels (Texture2D::releaseGL).
    void removeUnusedTextures();
    // Keeps the picture of `path` cached past removeUnusedTextures, once it
    // is loaded (the screens a child comes back to): decoded in memory while
    // nothing shows it, uploaded again when something does. Call it before
    // the picture is loaded. removeTextureForKey still drops it,
    // removeAllTextures drops it and forgets every keep.
    void keep(std::string_view path);
    void removeAllTextures();
    // Every live texture (cached or not, render targets included) is made
    // anew in the current context from its source.
    void reloadAllTextures();
    std::size_t count() const { return textures_.size(); }
    // The one placeholder texture missing pictures and frames show.
    Texture2D* placeholder();
    // Forgets which paths were already reported missing (tests).
    void resetReports();
    // Called with the resolved path at every addImage(path), cached or not:
    // a test checks each screen's asset list against it. Null: none.
    void setLookupObserver(std::function<void(const std::string&)> observer) {
        lookupObserver_ = std::move(observer);
    }
    // The size of the picture at `path` without decoding it when it is not
    // cached (its PNG header); a file that is not a readable PNG loads
    // through addImage, as a sprite of it would, and gives that size.
    Size pictureSize(std::string_view path);

private:
    TextureCache() = default;
    std::map<std::string, Texture2D*, std::less<>> textures_;
    std::set<std::string, std::less<>> kept_;
    Texture2D* placeholder_ = nullptr;
    std::function<void(const std::string&)> lookupObserver_;
};

// Reports a missing or damaged asset once per path: a warning line and an
// AssetMissing event. Returns true the first time for that path.
bool reportMissingAsset(const std::string& path, const std::string& why);
void resetMissingAssetReports();

}  // namespace eng

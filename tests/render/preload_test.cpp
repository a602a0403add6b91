// Pictures decoded ahead: what the cache gets is what it would have decoded
// itself, whenever the work finishes; a host's fetch step decides when a
// file is there; what nobody takes is let go.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "RenderTest.h"
#include "eng/FileCalls.h"
#include "eng/Files.h"
#include "eng/Preload.h"
#include "eng/Scene.h"
#include "eng/Sprite.h"
#include "eng/Texture.h"
#include "eng/TextureCache.h"

using namespace eng;
using namespace render_testing;

namespace {

class PreloadTest : public RenderTest {
protected:
    void TearDown() override {
        pre.clear();
        pre.setFetchStep(nullptr);
        RenderTest::TearDown();
    }

    // A picture whose every pixel differs from its neighbours', so a mix-up shows.
    Image noisy(int w, int h, int seed) {
        Image img(w, h);
        for (std::size_t i = 0; i < img.rgba.size(); ++i)
            img.rgba[i] =
                static_cast<std::uint8_t>((i * 7919 + static_cast<std::size_t>(seed) * 131) % 251);
        return img;
    }
    // As the cache would make it itself: decoded and premultiplied.
    static std::vector<std::uint8_t> decodedFromFile(const std::string& path) {
        const auto bytes = files::readFile(files::assetPath(path));
        std::vector<std::uint8_t> rgba = decodePng(bytes->data(), bytes->size())->rgba;
        premultiplyAlpha(rgba);
        return rgba;
    }

    Preloader& pre = Preloader::instance();
};

TEST_F(PreloadTest, TheCacheTakesWhatWasDecodedAheadAndItIsWhatItWouldHaveDecoded) {
    std::vector<std::string> paths;
    for (int i = 0; i < 24; ++i)
        paths.push_back(writePicture("p" + std::to_string(i) + ".png", noisy(40 + i, 30, i)));
    pre.prefetch(paths);
    // Taken in the opposite order while the workers are still at it.
    const std::size_t takenBefore = pre.takenCount();
    for (auto it = paths.rbegin(); it != paths.rend(); ++it) {
        const auto d = pre.take(files::assetPath(*it));
        ASSERT_TRUE(d && d->image) << *it;
        EXPECT_EQ(d->image->rgba, decodedFromFile(*it)) << *it;
    }
    EXPECT_EQ(pre.takenCount() - takenBefore, paths.size());
    EXPECT_EQ(pre.heldBytes(), 0u);
    EXPECT_FALSE(pre.take(files::assetPath(paths[0]))) << "handed over once";

    // Through the cache: a half-clear picture decoded ahead shows as the same
    // picture read by the cache itself.
    const std::string q = writePicture("q.png", solid(3, 2, {200, 100, 50, 128}));
    const std::string r = writePicture("r.png", solid(3, 2, {200, 100, 50, 128}));
    pre.prefetch(std::vector{q});
    pre.wait(std::vector{q});
    EXPECT_TRUE(pre.ready(std::vector{q}));
    const std::size_t taken = pre.takenCount();
    Texture2D* ahead = TextureCache::instance().addImage(q);
    EXPECT_EQ(pre.takenCount(), taken + 1);
    EXPECT_TRUE(pre.ready(std::vector{q})) << "cached counts as ready";
    setView(8, 8);
    Scene* scene = runScene();
    for (auto [texture, x] :
         {std::pair{ahead, 0.0f}, {TextureCache::instance().addImage(r), 4.0f}}) {
        Sprite* shown = Sprite::createWithTexture(texture);
        shown->setAnchorPoint({0, 0});
        shown->setPosition(x, 0);
        scene->addChild(shown);
    }
    const Image f = frame();
    EXPECT_EQ(pixelUp(f, 1, 1), pixelUp(f, 5, 1));
    EXPECT_TRUE(near(pixelUp(f, 1, 1), {100, 50, 25, 255}, 2));
}

// Reads on any thread but the game's hold until released, or give up after
// 30 seconds (a game thread that waited for them would see that).
std::atomic<std::thread::id> gGame;
std::atomic<bool> gReleased{false}, gGaveUp{false};
std::atomic<int> gHeldReads{0};
ssize_t heldRead(int fd, void* buf, std::size_t n) {
    if (std::this_thread::get_id() != gGame.load()) {
        ++gHeldReads;
        for (int i = 0; i < 30000 && !gReleased; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!gReleased) gGaveUp = true;
    }
    return ::read(fd, buf, n);
}

// The decoders get no time at all, as on a machine whose cores are all busy.
class BusyMachineTest : public PreloadTest {
protected:
    void SetUp() override {
        PreloadTest::SetUp();
        static files::FileCalls held = files::systemFileCalls();
        held.read = &heldRead;
        gGame = std::this_thread::get_id();
        gReleased = gGaveUp = false;
        gHeldReads = 0;
        files::setFileCalls(&held);
    }
    void TearDown() override {
        gReleased = true;
        files::setFileCalls(nullptr);
        PreloadTest::TearDown();
    }
};

TEST_F(BusyMachineTest, APictureADecoderIsStuckOnIsDecodedWhereItIsWanted) {
    // Decoders run only on cores nothing else wants, so on a busy machine
    // one may sit on a picture for long; the game thread never waits for it.
    const std::string path = writePicture("stuck.png", noisy(33, 17, 4));
    pre.prefetch(std::vector{path});
    for (int i = 0; i < 5000 && gHeldReads == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GT(gHeldReads.load(), 0) << "a decoder has started on it";
    const auto d = pre.take(files::assetPath(path));
    EXPECT_FALSE(gGaveUp.load()) << "taken while the decoder still sat on it";
    ASSERT_TRUE(d && d->image);
    EXPECT_EQ(d->image->rgba, decodedFromFile(path));
    EXPECT_EQ(pre.heldBytes(), 0u) << "taking it leaves nothing held";
}

TEST_F(BusyMachineTest, AChangeWaitingIsHelpedAPictureAFrame) {
    std::vector<std::string> pics;
    for (int i = 0; i < 3; ++i)
        pics.push_back(writePicture("busy" + std::to_string(i) + ".png", noisy(20, 20, i)));
    pre.prefetch(pics);
    int helped = 0;
    while (pre.help(pics))
        ++helped;
    EXPECT_FALSE(gGaveUp.load());
    EXPECT_EQ(helped, 3) << "one picture a call";
    EXPECT_TRUE(pre.ready(pics));
    EXPECT_FALSE(pre.help(pics)) << "nothing left";
    for (const std::string& p : pics)
        EXPECT_EQ(pre.take(files::assetPath(p))->image->rgba, decodedFromFile(p));
}

TEST_F(PreloadTest, AMissingOrDamagedPictureIsReportedByTheCacheAsWithoutPreloading) {
    writeText("damaged.png", "\x89PNG\r\n\x1a\n garbage");
    const std::vector<std::string> names{"absent.png", "damaged.png"};
    pre.prefetch(names);
    pre.wait(names);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        events.clear();
        EXPECT_TRUE(TextureCache::instance().addImage(name)->isPlaceholder());
        EXPECT_EQ(events.count(EventKind::AssetMissing, assetDir() + name), 1u);
    }
    EXPECT_EQ(pre.heldBytes(), 0u);
}

TEST_F(PreloadTest, PicturesAskedUploadedAheadAreCachedAPictureATickFromTheTickAfter) {
    runScene();
    const std::vector<std::string> pics{writePicture("up-a.png", noisy(8, 8, 1)),
                                        writePicture("up-b.png", noisy(8, 6, 2)), "up-gone.png"};
    auto& cache = TextureCache::instance();
    pre.prefetch(pics, Ahead::Uploaded);
    std::vector<int> cached;
    for (int i = 0; i < 4; ++i) {
        tick();
        Texture2D* a = cache.textureForKey(pics[0]);
        Texture2D* b = cache.textureForKey(pics[1]);
        cached.push_back((a && a->holdsGL()) + (b && b->holdsGL()));
    }
    EXPECT_EQ(cached, (std::vector<int>{1, 2, 2, 2}));
    EXPECT_EQ(events.count(EventKind::AssetMissing), 0u)
        << "a missing one is its screen's to report";
    // The screen finds them made, and shows what it would have decoded.
    Sprite* shown = Sprite::create(pics[1]);
    EXPECT_EQ(shown->texture(), cache.textureForKey(pics[1]));
    shown->setAnchorPoint({0, 0});
    director().runningScene()->addChild(shown);
    // Over the black frame a premultiplied texel shows its own colour.
    const std::vector<std::uint8_t> want = decodedFromFile(pics[1]);
    const std::uint8_t* texel = &want[(3 * 8 + 5) * 4];  // row 3 from the top, column 5
    EXPECT_TRUE(near(pixelUp(frame(), 5, 2), {texel[0], texel[1], texel[2], 255}));
    EXPECT_TRUE(Sprite::create(pics[2])->texture()->isPlaceholder());
    EXPECT_EQ(events.count(EventKind::AssetMissing, assetDir() + pics[2]), 1u);
}

TEST_F(PreloadTest, AHostsFetchStepSaysWhenAFileIsThere) {
    std::map<std::string, std::function<void(bool)>> asked;
    int calls = 0;
    pre.setFetchStep([&](const std::string& path, std::function<void(bool)> arrived) {
        ++calls;
        asked[path] = std::move(arrived);
    });
    const std::string a = writePicture("a.png", solid(2, 2, {1, 2, 3, 255}));
    const std::string gone = "gone.png";
    writeText("sound.mp3", "ID3");
    const std::vector<std::string> all{a, gone, "sound.mp3"};
    pre.prefetch(all);
    pre.prefetch(all);
    EXPECT_EQ(calls, 3) << "each file asked for once";
    EXPECT_FALSE(pre.ready(all));
    pre.wait(all);  // does not wait for a host's download: it would never come on this thread
    EXPECT_FALSE(pre.ready(all));

    asked[files::assetPath("sound.mp3")](true);
    asked[files::assetPath(gone)](false);
    EXPECT_FALSE(pre.ready(all)) << "a.png has not arrived";
    asked[files::assetPath(a)](true);
    pre.wait(all);
    EXPECT_TRUE(pre.ready(all));
    EXPECT_TRUE(pre.take(files::assetPath(a))->image);
    const auto missing = pre.take(files::assetPath(gone));
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->image);
    EXPECT_EQ(missing->why, "missing");
    EXPECT_FALSE(pre.take(files::assetPath("sound.mp3"))) << "only pictures are handed over";
}

TEST_F(PreloadTest, WhatNobodyTakesIsLetGoAtTheSecondScreenChange) {
    const std::string a = writePicture("a.png", noisy(64, 64, 1));
    pre.prefetch(std::vector{a});
    pre.wait(std::vector{a});
    EXPECT_EQ(pre.heldBytes(), 64u * 64 * 4);
    runScene();
    director().replaceScene(Scene::create());
    tick();
    EXPECT_EQ(pre.heldBytes(), 64u * 64 * 4) << "the screen entered may still load it";
    director().replaceScene(Scene::create());
    tick();
    EXPECT_EQ(pre.heldBytes(), 0u);
    EXPECT_FALSE(pre.ready(std::vector{a}));
}

TEST_F(PreloadTest, AChangeWaitingForItsPicturesIsMadeOnceTheyAreReady) {
    std::function<void(bool)> arrive;
    pre.setFetchStep([&](const std::string&, std::function<void(bool)> arrived) {
        arrive = std::move(arrived);
    });
    const std::vector<std::string> pics{writePicture("next.png", solid(2, 2, {5, 5, 5, 255}))};
    Scene* old = runScene();
    pre.prefetch(pics);
    int made = 0;
    director().replaceSceneWhen([&] { return pre.ready(pics); },
                                [&] {
                                    ++made;
                                    return Scene::create();
                                });
    EXPECT_TRUE(director().isSceneChangePending());
    tick();
    tick();
    EXPECT_EQ(made, 0);
    EXPECT_EQ(director().runningScene(), old) << "the old screen stays while the file comes";
    arrive(true);
    pre.wait(pics);
    tick();
    EXPECT_EQ(made, 1);
    EXPECT_NE(director().runningScene(), old);
    EXPECT_FALSE(director().isSceneChangePending());
}

TEST_F(PreloadTest, KeptPicturesOutliveScreenChanges) {
    const std::string kept = writePicture("kept.png", solid(2, 2, {200, 40, 10, 255}));
    const std::string other = writePicture("other.png", solid(2, 2, {1, 1, 1, 255}));
    auto& cache = TextureCache::instance();
    cache.keep(kept);
    Scene* first = runScene();
    Sprite* shown = Sprite::create(kept);
    shown->setPosition(10, 10);
    first->addChild(shown);
    first->addChild(Sprite::create(other));
    EXPECT_TRUE(near(pixelUp(frame(), 10, 10), {200, 40, 10, 255}));
    director().replaceScene(Scene::create());
    tick();
    Texture2D* away = cache.textureForKey(kept);
    ASSERT_NE(away, nullptr);
    EXPECT_EQ(cache.textureForKey(other), nullptr);
    // Away, it holds its pixels and no GL texture, through a lost context too;
    // back on screen it shows the same without reading the file.
    EXPECT_FALSE(away->holdsGL());
    EXPECT_EQ(away->keptPixelBytes(), 2u * 2 * 4);
    loseContext();
    EXPECT_FALSE(away->holdsGL()) << "a restore does not upload what nothing shows";
    std::remove(kept.c_str());
    Sprite* back = Sprite::create(kept);
    EXPECT_EQ(back->texture(), away);
    back->setPosition(10, 10);
    director().runningScene()->addChild(back);
    EXPECT_TRUE(near(pixelUp(frame(), 10, 10), {200, 40, 10, 255}));
    EXPECT_TRUE(away->holdsGL());
    cache.removeAllTextures();
    EXPECT_EQ(cache.textureForKey(kept), nullptr);
}

}  // namespace

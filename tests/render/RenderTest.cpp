/*
 * Wraps each pixel test in a clean engine and turns scenes into pixels to compare. SetUp makes the
 * GL view on first use, empties the caches and points the engine at a new temporary folder, which
 * writePicture and writeText fill. Then frame draws and reads back, and the free functions
 * compare. TearDown checks the GL error count against the one SetUp took.
 */
#include "RenderTest.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "eng/Director.h"
#include "eng/Files.h"
#include "eng/Notification.h"
#include "eng/Renderer.h"
#include "eng/SpriteFrame.h"
#include "eng/TextureCache.h"

namespace render_testing {

std::unique_ptr<eng::HeadlessGL>& RenderTest::glHolder() {
    static std::unique_ptr<eng::HeadlessGL> holder;
    return holder;
}

eng::HeadlessGL& RenderTest::gl() {
    // Valid only once SetUp has filled the holder.
    return *glHolder();
}

void RenderTest::SetUp() {
    EngineTest::SetUp();
    auto& holder = glHolder();
    if (!holder) {
        std::string why;
        holder = eng::HeadlessGL::create(64, 64, &why);
        ASSERT_TRUE(holder) << "no headless GL: " << why;
    }
    holder->makeCurrent();
    // The context outlives a test, so state left by the last one is undone here.
    eng::Renderer::instance().restoreDefaultState();
    eng::TextureCache::instance().removeAllTextures();
    eng::SpriteFrameCache::instance().removeSpriteFrames();
    eng::resetMissingAssetReports();
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char tmpl[] = "/tmp/render_test.XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = std::string(tmpl) + "/";
    eng::files::setAssetRoot(dir_);
    eng::files::setWritablePath(dir_ + "data");
    setView(64, 64);
    // Taken last, so errors raised while setting up are not charged to the test.
    errorsAtStart_ = eng::Renderer::instance().glErrorCount();
}

void RenderTest::TearDown() {
    EXPECT_EQ(eng::Renderer::instance().glErrorCount(), errorsAtStart_) << "GL errors";
    EXPECT_EQ(events.count(eng::EventKind::Error), 0u) << "error lines were logged";
    eng::SpriteFrameCache::instance().removeSpriteFrames();
    eng::TextureCache::instance().removeAllTextures();
    EngineTest::TearDown();
    eng::files::setAssetRoot("");
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

void RenderTest::setView(int w, int h) {
    setView(w, h, static_cast<float>(w), static_cast<float>(h));
}

void RenderTest::setView(int w, int h, float dw, float dh) {
    gl().resize(w, h);
    // The renderer remembers which texture is bound; that memory is dropped after the resize.
    eng::Renderer::instance().invalidateTextureBinding();
    director().setFrameSize({static_cast<float>(w), static_cast<float>(h)});
    director().setDesignResolutionSize({dw, dh}, eng::ResolutionPolicy::ExactFit);
}

eng::Image RenderTest::frame() {
    gl().bindViewFramebuffer();
    director().drawScene();
    return gl().readFrame();
}

std::string RenderTest::writePicture(const std::string& name, const eng::Image& img) {
    auto png = eng::encodePng(img);
    // An ASSERT cannot be used in a function that returns a value, so a failed encoding is
    // recorded and an empty file written.
    EXPECT_TRUE(png);
    writeText(name, png ? *png : std::string());
    return name;
}

std::string RenderTest::writeText(const std::string& name, const std::string& text) {
    const std::filesystem::path p = dir_ + name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
    return name;
}

void RenderTest::loseContext() {
    auto& r = eng::Renderer::instance();
    // Must run while the old context still exists: render targets keep their contents only through
    // this call.
    r.prepareForContextLoss();
    std::string why;
    ASSERT_TRUE(gl().recreateContext(&why)) << why;
    // A new context starts from GL defaults, so the remembered state goes before anything is
    // loaded again.
    r.invalidateStateCache();
    EXPECT_TRUE(r.reloadDefaultPrograms());
    r.reinitPrimitives();
    eng::TextureCache::instance().reloadAllTextures();
    eng::NotificationCenter::instance().post("event_come_to_foreground");
    director().setGLDefaultValues();
    gl().bindViewFramebuffer();
}

eng::Image solid(int w, int h, Rgba c) {
    eng::Image img(w, h);
    for (int i = 0; i < w * h; ++i)
        for (int k = 0; k < 4; ++k)
            img.rgba[static_cast<std::size_t>(i) * 4 + k] = static_cast<std::uint8_t>(c[k]);
    return img;
}

Rgba pixelAt(const eng::Image& img, int x, int y) {
    const std::uint8_t* p = img.pixel(x, y);
    return {p[0], p[1], p[2], p[3]};
}

Rgba pixelUp(const eng::Image& img, int x, int y) {
    // Row 0 is the top: in a frame 64 high, y = 53 reads row 10.
    return pixelAt(img, x, img.height - 1 - y);
}

::testing::AssertionResult near(Rgba got, Rgba want, int tolerance) {
    // Alpha counts like the colours, and the first channel out of reach decides.
    for (int k = 0; k < 4; ++k) {
        if (std::abs(got[k] - want[k]) > tolerance) {
            return ::testing::AssertionFailure()
                   << "got (" << got[0] << "," << got[1] << "," << got[2] << "," << got[3]
                   << ") want (" << want[0] << "," << want[1] << "," << want[2] << "," << want[3]
                   << ") +-" << tolerance;
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace render_testing

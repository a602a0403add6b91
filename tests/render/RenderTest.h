#pragma once
// A headless GL view shared by every pixel test, a fresh scene manager and
// fresh caches per test, and a temporary asset folder. Any GL error during a
// test fails it.
//
//   TEST_F(RenderTest, Draws) {
//       setView(64, 64);                 // view = design = 64 x 64
//       auto* s = runScene();
//       s->addChild(Sprite::create(writePicture("a.png", solid(8, 8, red))));
//       eng::Image f = frame();          // draw and read back, top row first
//       expectPixel(f, 32, 32, red);
//   }
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "EngineTest.h"
#include "eng/HeadlessGL.h"
#include "eng/Image.h"

namespace render_testing {

using Rgba = std::array<int, 4>;

class RenderTest : public testing_support::EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    static eng::HeadlessGL& gl();
    // View and design size together (1 design unit = 1 pixel).
    void setView(int w, int h);
    // View pixels and design units apart (exact fit stretches).
    void setView(int w, int h, float designW, float designH);
    // Draws the running scene and reads it back.
    eng::Image frame();

    // A file in the test's asset folder; returns its relative path.
    std::string writePicture(const std::string& name, const eng::Image& img);
    std::string writeText(const std::string& name, const std::string& text);
    std::string assetDir() const { return dir_; }
    std::string tempDir() const { return dir_; }

    // The GL context is gone and a new one made; runs the restore path.
    void loseContext();

    static std::unique_ptr<eng::HeadlessGL>& glHolder();

private:
    std::string dir_;
    unsigned long errorsAtStart_ = 0;
};

eng::Image solid(int w, int h, Rgba c);
Rgba pixelAt(const eng::Image& img, int x, int y);
// Image coordinates with y up (design-space style), on a frame read top row first.
Rgba pixelUp(const eng::Image& img, int x, int y);
::testing::AssertionResult near(Rgba got, Rgba want, int tolerance = 1);

}  // namespace render_testing

// The drawing half of the scene manager.
#include <algorithm>

#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Ref.h"
#include "eng/RenderTexture.h"
#include "eng/Renderer.h"
#include "eng/Scene.h"
#include "eng/Sprite.h"

namespace eng {
namespace {

// The next scene of a cross-fade is drawn here first so that it can fade as
// one picture (opacity does not cascade to children).
RenderTexture* crossFadeTarget(Size design) {
    static RefPtr<RenderTexture> target;
    const int w = static_cast<int>(design.width), h = static_cast<int>(design.height);
    if (!target || target->pixelWidth() != w || target->pixelHeight() != h) {
        target.reset(RenderTexture::create(w, h));
        if (target) target->setPosition(design.width * 0.5f, design.height * 0.5f);
    }
    return target.get();
}

void drawFadeCover(Renderer& r, Size design, float alpha) {
    r.setTransform(AffineTransform::identity());
    r.drawSolidRect({0, 0, design.width, design.height}, {0, 0, 0, alpha});
}

}  // namespace

void Director::setGLDefaultValues() {
    Renderer::instance().restoreDefaultState();
}

void Director::fitFrameToGL(Size most) {
    // A surface larger than GL can draw would make a viewport GL refuses (or,
    // past int range, a negative one) on every frame; the game is drawn in
    // the part it can have, and touches are read against the same size.
    const Size fitted{std::min(frameSize_.width, most.width),
                      std::min(frameSize_.height, most.height)};
    if (fitted == frameSize_) return;
    logWarning("the surface %.0f x %.0f is larger than GL draws; the game is drawn at %.0f x %.0f",
               static_cast<double>(frameSize_.width), static_cast<double>(frameSize_.height),
               static_cast<double>(fitted.width), static_cast<double>(fitted.height));
    frameSize_ = fitted;
}

void Director::drawScene() {
    if (!animating_) return;  // in the background: no frames at all
    Renderer& r = Renderer::instance();
    fitFrameToGL(r.maxViewportSize());
    const int pw = static_cast<int>(frameSize_.width), ph = static_cast<int>(frameSize_.height);
    r.beginFrame(pw, ph, designSize_, {0, 0, 0, 1});
    const AffineTransform id = AffineTransform::identity();
    auto* tr = dynamic_cast<TransitionScene*>(running_);
    if (!tr || tr->isImmediate()) {
        if (running_) running_->visit(r, id);
    } else {
        const float p = static_cast<float>(tr->progress());
        if (tr->kind() == TransitionScene::Kind::Fade) {
            // Out to black over the first half, in from black over the second.
            Scene* shown = p < 0.5f ? tr->previous() : tr->next();
            if (shown) shown->visit(r, id);
            drawFadeCover(r, designSize_, p < 0.5f ? p * 2 : (1 - p) * 2);
        } else {
            if (tr->previous()) tr->previous()->visit(r, id);
            if (RenderTexture* t = crossFadeTarget(designSize_); t && tr->next()) {
                t->beginWithClear(0, 0, 0, 0);
                t->drawNode(tr->next());
                t->end();
                t->sprite()->setOpacity(static_cast<std::uint8_t>(std::clamp(p, 0.0f, 1.0f) * 255));
                t->visit(r, id);
            }
        }
    }
    r.endFrame();
}

}  // namespace eng

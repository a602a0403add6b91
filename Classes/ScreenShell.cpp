#include "ScreenShell.h"

#include <cstdio>

#include "eng/Animation.h"
#include "eng/Audio.h"
#include "eng/ParticleSystem.h"
#include "eng/SpriteFrame.h"
#include "lunetta/HostBridge.h"

namespace lunetta {

bool hit(const eng::Node* node, eng::Point design) {
    const eng::Node* parent = node->parent();
    return node->boundingBox().containsPoint(parent ? parent->convertToNodeSpace(design) : design);
}

bool tapped(const eng::Node* node, eng::Point design, const char* sound) {
    if (!node->isVisible() || !hit(node, design)) return false;
    eng::Audio::instance().playEffect(sound);
    return true;
}

eng::Rect boxInGrandparent(const eng::Node* node) {
    const eng::Node* parent = node->parent();
    return parent ? parent->nodeToParentTransform().apply(node->boundingBox())
                  : node->boundingBox();
}

eng::Action* FrameAnimations::Animation(const char* format, int count, float delay) {
    eng::Animation* frames = eng::Animation::create();
    frames->setDelayPerUnit(delay);
    auto& cache = eng::SpriteFrameCache::instance();
    for (int i = 1; i <= count; ++i) {
        char name[256];
        std::snprintf(name, sizeof name, format, i);
        if (eng::SpriteFrame* f = cache.spriteFrameByName(name)) frames->addSpriteFrame(f);
    }
    return eng::Animate::create(frames);
}

eng::ParticleSystem* createStarBurst(eng::Node* parent, const StarBurst& row) {
    eng::ParticleSystem* stars = eng::ParticleSystem::create(row.definition);
    if (row.startSize >= 0) stars->setStartSize(row.startSize);
    if (row.endSize >= 0) stars->setEndSize(row.endSize);
    if (row.duration >= 0) stars->setDuration(row.duration);
    if (!row.additive) stars->setBlendAdditive(false);
    stars->setScale(row.nodeScale);
    stars->setPosition(row.position);
    parent->addChild(stars, row.zOrder);
    stars->stop();
    return stars;
}

void WebPages::openURL(const char* url) {
    host::openURL(url);
}

std::string numbered(const char* format, int n) {
    char name[256];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

const char* pickVoice(int n) {
    switch (n) {
        case 1:
        case 2:
            return "sounds/cool.mp3";
        case 3:
            return "sounds/love it.mp3";
        case 4:
            return "sounds/15 - Fabulous.wav";
        case 5:
        case 6:
            return "sounds/12 - Perfect!.wav";
        default:
            return nullptr;
    }
}

}  // namespace lunetta

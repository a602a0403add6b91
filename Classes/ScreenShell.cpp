/*
 * Keeps a shared list of which screen started which looping sounds, and holds the helpers screens
 * use for hit tests, frame animations, numbered paths and voices. Screen::create calls now()
 * before making the screen and passes the result to built(), which records only the loops added
 * since. Later onExit calls left() and the destructor calls gone(); both stop loops and drop the
 * screen's entry.
 */
#include "ScreenShell.h"

#include <algorithm>
#include <cstdio>

#include "eng/Animation.h"
#include "eng/Audio.h"
#include "eng/SpriteFrame.h"
#include "lunetta/HostBridge.h"

namespace lunetta {

namespace screen_loops {
namespace {
struct Owned {
    const eng::Node* screen;
    std::vector<unsigned> loops;
};
// Screens still alive whose initialisation started loops.
std::vector<Owned>& owners() {
    static auto* all = new std::vector<Owned>();  // never destroyed: screens may go at exit
    return *all;
}
bool contains(const std::vector<unsigned>& ids, unsigned id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}
}  // namespace

void stopLive(unsigned id) {
    eng::Audio& audio = eng::Audio::instance();
    if (contains(audio.loopingEffects(), id)) audio.stopEffect(id);
}

std::vector<unsigned> now() {
    return eng::Audio::instance().loopingEffects();
}

void built(const eng::Node* screen, const std::vector<unsigned>& before) {
    std::vector<unsigned> started;
    for (unsigned id : now())
        if (!contains(before, id)) started.push_back(id);
    if (started.empty()) return;
    if (!screen) {  // its initialisation failed: nothing owns them
        for (unsigned id : started)
            stopLive(id);
        return;
    }
    owners().push_back({screen, std::move(started)});
}

void left(const eng::Node* screen) {
    auto& all = owners();
    // now() returns a copy, so stopping a loop cannot disturb this walk. With loops 4 and 7 live
    // and 7 listed for the next screen, only 4 stops. A loop started in mid-play is on no list, so
    // it stops too.
    for (unsigned id : now()) {
        const bool othersOwn = std::any_of(all.begin(), all.end(), [&](const Owned& o) {
            return o.screen != screen && contains(o.loops, id);
        });
        if (!othersOwn) stopLive(id);
    }
    std::erase_if(all, [screen](const Owned& o) { return o.screen == screen; });
}

void gone(const eng::Node* screen) {
    auto& all = owners();
    // After left() the entry is already erased and this finds nothing. The pointer is only
    // compared, never followed, as the screen is being destroyed.
    for (const Owned& o : all)
        if (o.screen == screen)
            for (unsigned id : o.loops)
                stopLive(id);
    std::erase_if(all, [screen](const Owned& o) { return o.screen == screen; });
}
}  // namespace screen_loops

// Visibility is not checked, so a hidden node can serve as a touch area.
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
    // The box is already in the parent's space, so one transform is enough.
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
        // A name the cache lacks is skipped: 5 names with one missing give 4 frames.
        if (eng::SpriteFrame* f = cache.spriteFrameByName(name)) frames->addSpriteFrame(f);
    }
    return eng::Animate::create(frames);
}

void WebPages::openURL(const char* url) {
    host::openURL(url);
}

std::string numbered(const char* format, int n) {
    char name[256];
    // Text past 255 characters is cut off.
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

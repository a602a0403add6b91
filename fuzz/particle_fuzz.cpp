// Particle definitions come from asset files: whatever they hold, reading
// one and running the emitter it gives must never crash, never exceed the
// emitter's capacity and never put a particle anywhere but a finite place.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/ParticleSystem.h"
#include "eng/PropertyList.h"
#include "eng/Scene.h"

namespace {
bool finite(eng::Point p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    eng::setLogQuiet(true);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)eng::parsePropertyList(text);
    const auto def = eng::parseParticleDefinition(text);
    if (!def) return 0;
    if (def->maxParticles < 0 || def->maxParticles > eng::ParticleDefinition::kMaxParticles)
        std::abort();

    auto& director = eng::Director::instance();
    eng::ParticleSystem::setRandomSeed(size);
    eng::Scene* scene = eng::Scene::create();
    director.runWithScene(scene);
    eng::Node* carrier = eng::Node::create();
    carrier->setScale(1.5f, 0.5f);
    carrier->setRotation(30);
    scene->addChild(carrier);
    eng::ParticleSystem* ps = eng::ParticleSystem::createWithDefinition(*def);
    carrier->addChild(ps);
    for (int i = 0; i < 8; ++i) {
        carrier->setPosition(10.0f * static_cast<float>(i), 5.0f);
        if (i == 4) ps->reset();
        director.tick();
        if (ps->particleCount() > ps->capacity()) std::abort();
    }
    for (std::size_t i = 0; i < ps->particleCount(); ++i) {
        const auto p = ps->particle(i);
        if (!finite(p.position) || !std::isfinite(p.size)) std::abort();
        for (const eng::Point& c : p.corners)
            if (!finite(c)) std::abort();
    }
    eng::Director::reset();
    return 0;
}

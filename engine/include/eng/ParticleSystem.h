#pragma once
// Particle emitters: a node that sends out short-lived textured quads as a
// particle definition describes them.
//
// Definition: an XML property list with the keys particle design tools write
// (ParticleDefinition below lists them). Numbers may be <integer>, <real> or
// numeric <string> elements; an empty, unreadable or non-finite value counts
// as absent and takes the default; out-of-range values are clamped. The
// texture file is looked up beside the definition first, then under the asset
// root. Emission rate = maxParticles / particleLifespan (0 for a life of 0).
//
// Failure: a missing or damaged definition is reported once per path (warning
// line, AssetMissing event) and gives an emitter that never emits; a missing
// texture shows the placeholder (reported by the texture cache). Nothing here
// throws or aborts, and create() never returns null.
//
// Space: the definition's numbers (speed, gravity, sizes, radii, position
// variance) are in the emitter's own units, so the node's scale and rotation
// apply to them. A particle is born at the emitter's place in the world and
// then moves free of it: moving the emitter (or any ancestor) afterwards
// leaves a trail instead of dragging live particles along. Angles are degrees,
// counter-clockwise from +x (90 is up); particle spin is degrees clockwise,
// like node rotation.
//
// Time: particles advance only on ticks, by the exact tick length, while the
// emitter is running (Node.h); drawing changes nothing. Each tick first ages
// and moves live particles (a particle dies once its age reaches its life),
// then emits. Emission is reckoned in game time from the reset (or creation,
// or the last rate change): after t seconds of it, floor(rate x t) particles
// have been emitted in all (those that find the emitter full are dropped).
// A reset made by a call-back during a tick's update therefore emits from the
// next tick on, as an action started there would run; time spent out of the
// running tree does not count. A finite duration ends emission once that much
// emission time has passed since the last reset.
//
// Randomness: every emitter has its own generator, seeded from the
// engine-wide seed (setRandomSeed) and the emitter's creation order since
// the seed was set, so the same seed and the same ticks give the same
// particles.
//
// Drawing: one batch per emitter, all its quads with its texture and blend.
// Blend factors in a definition are written for straight-alpha textures;
// ours are premultiplied (Texture.h), so a source factor of SRC_ALPHA is read
// as ONE. Additive blending on is (ONE, ONE); off is premultiplied "over".
//
//   auto* stars = ParticleSystem::create("Lunetta png/Dresses/cloth_stars.plist");
//   stars->setPosition(0.6f * w, 0.56f * h);
//   stars->setStartSize(1.0f);
//   stars->setDuration(1.0f);
//   layer->addChild(stars, 100);
//   stars->stop();    // nothing shows ...
//   stars->reset();   // ... until a finished step restarts it: one burst
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "eng/GameTime.h"
#include "eng/Geometry.h"
#include "eng/Node.h"
#include "eng/Renderer.h"

namespace eng {

class PlistValue;
class Texture2D;

// A particle definition after clamping; the comment names each property-list key.
struct ParticleDefinition {
    enum class Mode : std::uint8_t { Gravity = 0, Radial = 1 };  // emitterType

    static constexpr int kMaxParticles = 10000;

    std::string textureFileName;  // textureFileName
    int maxParticles = 100;       // maxParticles, 0..kMaxParticles
    float angle = 90;             // angle (degrees)
    float angleVariance = 0;      // angleVariance
    Mode mode = Mode::Gravity;    // emitterType 0 or 1
    float duration = -1;          // duration (seconds); negative: endless

    // Gravity mode.
    float speed = 0, speedVariance = 0;                      // speed, speedVariance
    Point positionVariance;                                  // sourcePositionVariancex, y
    Point gravity;                                           // gravityx, gravityy
    float radialAccel = 0, radialAccelVariance = 0;          // radialAcceleration, ...Variance
    float tangentialAccel = 0, tangentialAccelVariance = 0;  // tangentialAcceleration, ...

    // Radial mode: particles circle their birth point while the radius goes
    // from start to end over their life.
    float startRadius = 0, startRadiusVariance = 0;          // maxRadius, maxRadiusVariance
    float endRadius = -1, endRadiusVariance = 0;             // minRadius (-1: as start), ...
    float rotatePerSecond = 0, rotatePerSecondVariance = 0;  // rotatePerSecond, ...Variance

    // Each particle.
    float life = 1, lifeVariance = 0;                    // particleLifespan, ...Variance
    float startSize = 16, startSizeVariance = 0;         // startParticleSize, ...Variance
    float endSize = -1, endSizeVariance = 0;             // finishParticleSize (-1: as start)
    float startSpin = 0, startSpinVariance = 0;          // rotationStart, ...Variance
    float endSpin = 0, endSpinVariance = 0;              // rotationEnd, ...Variance
    Color4F startColor, startColorVariance{0, 0, 0, 0};  // startColorRed ... (0..1)
    Color4F endColor, endColorVariance{0, 0, 0, 0};      // finishColorRed ...

    BlendFunc blend = kBlendPremultiplied;  // blendFuncSource, blendFuncDestination
    float emissionRate = 100;               // maxParticles / particleLifespan

    // Reads a definition dictionary; anything absent keeps its default.
    static ParticleDefinition fromPropertyList(const PlistValue& dictionary);
};

// Parses definition text; nothing when it is not a property list holding a
// dictionary (`why` says what is wrong).
std::optional<ParticleDefinition> parseParticleDefinition(std::string_view text,
                                                          std::string* why = nullptr);

class ParticleSystem : public Node {
public:
    // From a definition file (asset path). Never null; see Failure above.
    static ParticleSystem* create(std::string_view definitionPath);
    // From a definition in memory; a null texture shows the placeholder.
    static ParticleSystem* createWithDefinition(const ParticleDefinition& definition,
                                                Texture2D* texture = nullptr);
    ~ParticleSystem() override;

    // Clears every particle and emits anew, for the full duration again.
    // Does nothing on an emitter whose definition failed.
    void reset();
    // Ends emission; live particles finish their lives.
    void stop();
    bool isEmitting() const { return emitting_; }
    bool hasDefinition() const { return loaded_; }
    std::size_t particleCount() const { return motion_.size(); }
    std::size_t capacity() const { return capacity_; }

    // --- settings (each clamped like the definition's value; NaN is ignored)
    // Emission counting starts again from the moment the rate is set.
    void setEmissionRate(float perSecond);
    float emissionRate() const { return def_.emissionRate; }
    // Applies to particles emitted from now on.
    void setLife(float seconds);
    float life() const { return def_.life; }
    void setLifeVariance(float seconds);
    void setStartSize(float size);
    float startSize() const { return def_.startSize; }
    void setStartSizeVariance(float size);
    // Negative: the same as the start size.
    void setEndSize(float size);
    float endSize() const { return def_.endSize; }
    void setEndSizeVariance(float size);
    void setStartColor(Color4F c);
    Color4F startColor() const { return def_.startColor; }
    void setStartColorVariance(Color4F c);
    void setEndColor(Color4F c);
    Color4F endColor() const { return def_.endColor; }
    void setEndColorVariance(Color4F c);
    void setAngle(float degrees);
    void setSpeed(float speed);
    // Gravity mode; gravity acts on live particles as well.
    void setGravity(Point g);
    Point gravity() const { return def_.gravity; }
    void setRadialAccel(float accel);
    float radialAccel() const { return def_.radialAccel; }
    void setPositionVariance(Point v);
    Point positionVariance() const { return def_.positionVariance; }
    // Seconds of emission after each reset; negative: endless.
    void setDuration(float seconds);
    float duration() const { return def_.duration; }
    void setBlendAdditive(bool additive);
    bool isBlendAdditive() const;
    // Factors as the renderer applies them (premultiplied texels).
    void setBlendFunc(BlendFunc blend);
    BlendFunc blendFunc() const { return def_.blend; }

    const ParticleDefinition& definition() const { return def_; }
    const std::string& definitionPath() const { return path_; }
    Texture2D* texture() const { return texture_; }

    // A live particle as it would be drawn now: centre and quad corners in
    // world space (bottom-left, bottom-right, top-left, top-right), size and
    // spin in the emitter's units at birth, colour straight (not premultiplied).
    struct ParticleInfo {
        Point position;
        Point corners[4];
        float size = 0;
        float spin = 0;
        Color4F color;
        TimeUnits age = 0;
        TimeUnits life = 0;
    };
    ParticleInfo particle(std::size_t index) const;

    // The engine-wide seed; emitters created from now on draw from it.
    static void setRandomSeed(std::uint64_t seed);
    static std::uint64_t randomSeed();

    void onEnter() override;
    void draw(Renderer& renderer) override;
    // Adds "definition", "texture", "emitting", "particles", "rate",
    // "duration" and "additive".
    void describe(JsonWriter& out) const override;

protected:
    ParticleSystem();

private:
    // A particle is kept in parts, one array each at the same index: what a
    // tick moves, what only drawing reads, and (radial mode only; empty in
    // gravity mode) the circle it follows. A tick runs with the caches cold
    // from the last frame, so the less it streams through the better.
    struct Motion {
        Point pos;       // in its frame's space
        Point velocity;  // gravity mode
        float radialAccel = 0, tangentialAccel = 0;
        TimeUnits age = 0, life = 0;
    };
    struct Orbit {
        Point centre;                       // the birth point it circles
        float angle = 0, angularSpeed = 0;  // radians, radians per second
        float startRadius = 0, endRadius = 0;
    };
    struct Look {
        float startSize = 0, endSize = 0;
        float startSpin = 0, endSpin = 0;  // degrees clockwise
        Color4F startColor, endColor;
        std::uint32_t frame = 0;  // index into frames_
    };
    // The emitter's space at a birth -> world, shared by every live particle
    // born in it; toTarget is scratch for draw().
    struct Frame {
        AffineTransform toWorld;
        AffineTransform toTarget;
        std::uint32_t users = 0;  // live particles born in it; 0: on the free list
    };

    void initWith(const ParticleDefinition& def, Texture2D* texture);
    // One tick's work, called by the scheduler while the emitter runs.
    void tickUpdate(float dt);
    void update(TimeUnits dt);
    void advanceParticles(TimeUnits dt);
    void emit(std::size_t n);
    float random11();  // uniform in [-1, 1)
    void restartCounting();
    static TimeUnits gameNow();
    // A frame slot for `toWorld`: the last one handed out when it is the same
    // transform and still used, else a fresh one (users 0; the caller adds).
    std::uint32_t frameFor(const AffineTransform& toWorld);
    void clearParticles();

    ParticleDefinition def_;
    std::string path_;
    Texture2D* texture_ = nullptr;
    bool loaded_ = false;
    bool emitting_ = false;
    std::size_t capacity_ = 0;
    // All reserved to capacity once (a frame in use has a particle): no
    // allocation per tick.
    std::vector<Motion> motion_;
    std::vector<Orbit> orbits_;
    std::vector<Look> looks_;
    std::vector<Frame> frames_;
    std::vector<std::uint32_t> freeFrames_;
    std::uint32_t lastFrame_ = 0;
    TimeUnits durationUnits_ = kForever;
    TimeUnits elapsed_ = 0;      // of emission since the last reset
    TimeUnits rateElapsed_ = 0;  // emission time since the rate was last set or reset
    std::int64_t rateEmitted_ = 0;
    // Game time up to which emission is reckoned, and when the rate was set.
    TimeUnits since_ = 0, rateSince_ = 0;
    std::uint64_t rng_ = 0;
};

}  // namespace eng

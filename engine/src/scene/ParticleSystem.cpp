/*
 * Simulates and draws particle effects. A definition, read from a property list or handed over in
 * code, goes through sanitize() before initWith() stores it and reserves the arrays. On a tick,
 * update() first ages and moves the living particles, then has emit() add those now due; draw()
 * later turns the living ones into quads. One particle is spread over parallel arrays (motion_,
 * looks_ and, in radial mode, orbits_) under a shared index, so adding or removing must touch them
 * together. Positions are relative to a user-counted frame, the emitter's world transform at
 * birth, so a particle stays put when its emitter moves on.
 */
#include "eng/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "eng/Director.h"
#include "eng/Files.h"
#include "eng/PropertyList.h"
#include "eng/Texture.h"
#include "eng/TextureCache.h"
#include "eng/TreeDump.h"

namespace eng {
namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDegrees = kPi / 180.0f;

// Bounds for values from files and code: wide enough for any sane effect,
// small enough that nothing overflows over a particle's life.
constexpr float kMaxDistance = 1e5f;  // speeds, radii, offsets, sizes
constexpr float kMaxAccel = 1e6f;     // gravity, radial and tangential
constexpr float kMaxSpin = 1e5f;      // degrees
constexpr float kMaxLife = 3600.0f;   // seconds
constexpr float kMaxDuration = 1e6f;  // seconds
constexpr float kMaxRate = 1e6f;      // particles per second
constexpr float kMaxSize = 4096.0f;

// Stands for "no frame picked yet" in emit(), which asks for a frame only once a particle with
// some life turns up.
constexpr std::uint32_t kNoFrame = 0xFFFFFFFFu;

// Shared by all systems: a new one takes the next serial, so its random stream depends on the seed
// and on the order in which systems are built.
std::uint64_t gSeed = 1;
std::uint64_t gSerial = 0;

// The finishing step of SplitMix64. Its xor-shifts and odd multiplications can all be undone, so
// different inputs give different outputs.
std::uint64_t mix64(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// NaN is caught first because its comparisons are all false and std::clamp would hand it through.
// An infinity simply lands on a bound.
float clampOr(float v, float lo, float hi, float fallback) {
    if (std::isnan(v)) return fallback;
    return std::clamp(v, lo, hi);
}

// Variances spread both ways, so their sign carries nothing.
float spread(float v, float hi, float fallback) {
    if (std::isnan(v)) return fallback;
    return std::min(std::fabs(v), hi);
}

// fmod keeps the sign of its input: 725 becomes 5 and -450 becomes -90, so the result lies
// strictly between -360 and 360.
float wrapDegrees(float deg) {
    return std::fmod(deg, 360.0f);
}

Color4F clampColor(Color4F c, Color4F fallback) {
    return {clampOr(c.r, 0, 1, fallback.r), clampOr(c.g, 0, 1, fallback.g),
            clampOr(c.b, 0, 1, fallback.b), clampOr(c.a, 0, 1, fallback.a)};
}

bool isBlendFactor(double v) {
    static constexpr unsigned kFactors[] = {kBlendZero,     kBlendOne,
                                            kBlendSrcColor, kBlendOneMinusSrcColor,
                                            kBlendSrcAlpha, kBlendOneMinusSrcAlpha,
                                            kBlendDstAlpha, kBlendOneMinusDstAlpha,
                                            kBlendDstColor, kBlendOneMinusDstColor};
    return std::any_of(std::begin(kFactors), std::end(kFactors),
                       [v](unsigned f) { return v == static_cast<double>(f); });
}

float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

// Adding 0.5 makes the truncating cast round to nearest: 0.5 gives 128, and 1.0 gives 255.5, cut
// to 255.
std::uint8_t toByte(float f) {
    return static_cast<std::uint8_t>(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// How far through its life a particle is, 0..1. The division stays in double:
// it costs little next to the rest, and a stored reciprocal would round some
// fractions (so sizes, colours and corners) differently.
float lifeFraction(TimeUnits age, TimeUnits life) {
    // Life is never zero here: emit() drops particles without life, and advanceParticles() removes
    // those whose age has reached their life.
    return static_cast<float>(static_cast<double>(age) / static_cast<double>(life));
}

// Bit for bit: particles share a frame only where drawing through either
// would give the very same numbers.
bool sameBits(const AffineTransform& a, const AffineTransform& b) {
    // Comparing bytes tells -0 from 0, which == would not. Such a mismatch costs one more frame
    // and changes nothing on screen.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// cos and sin of a spin in degrees clockwise; an unturned quad needs no trig.
// The compiler makes the pair one sincosf call.
void spinTurn(float spin, float& c, float& s) {
    c = 1;
    s = 0;
    // For a spin of 90 the angle is -90 degrees, giving c near 0 and s = -1, so the quad's
    // right-hand axis points down.
    if (spin != 0) {
        const float rad = -spin * kDegrees;  // clockwise on screen
        c = std::cos(rad);
        s = std::sin(rad);
    }
}

// A particle's quad: half axes of length `half` turned by (c, s), centred on
// `pos`, then through `m`. Corners bottom-left, bottom-right, top-left,
// top-right.
void quadCorners(const AffineTransform& m, Point pos, float half, float c, float s, Point out[4]) {
    // Only the centre goes through the whole transform; the half axes use its a, b, c, d alone,
    // since an offset must not be added to a direction. With an identity transform, pos (10, 10),
    // half 2 and no turn, ex is (2, 0), ey is (0, 2), and the corners are (8, 8), (12, 8), (8,
    // 12), (12, 12).
    const Point centre = m.apply(pos);
    const float ux = half * c, uy = half * s;
    const float vx = -half * s, vy = half * c;
    const Point ex{m.a * ux + m.c * uy, m.b * ux + m.d * uy};
    const Point ey{m.a * vx + m.c * vy, m.b * vx + m.d * vy};
    out[0] = centre - ex - ey;
    out[1] = centre + ex - ey;
    out[2] = centre - ex + ey;
    out[3] = centre + ex + ey;
}

// A definition dictionary read key by key; absent or unreadable keys keep
// what is there. Values are only brought into float range here; sanitize()
// applies the real bounds.
struct DefinitionReader {
    // Held by reference, so the dictionary must outlive the reader.
    const PlistValue& dict;

    std::optional<double> raw(const std::string& key) const {
        const PlistValue* v = dict.find(key);
        return v ? v->number() : std::nullopt;
    }
    void get(const std::string& key, float& out) const {
        // The clamp comes before the cast because converting a double outside float's range is
        // undefined. NaN passes through both and is replaced later by sanitize().
        if (const auto v = raw(key)) out = static_cast<float>(std::clamp(*v, -1e30, 1e30));
    }
    void getColor(const std::string& prefix, Color4F& c) const {
        get(prefix + "Red", c.r);
        get(prefix + "Green", c.g);
        get(prefix + "Blue", c.b);
        get(prefix + "Alpha", c.a);
    }
    void getBlend(const std::string& key, unsigned& out) const {
        // The exact match in isBlendFactor() also guarantees that the cast to unsigned fits; an
        // unknown factor leaves the default standing.
        if (const auto v = raw(key); v && isBlendFactor(*v)) out = static_cast<unsigned>(*v);
    }
};

// The one set of bounds, for files and for code alike.
void sanitize(ParticleDefinition& d) {
    const ParticleDefinition k;  // defaults stand in for NaN
    d.maxParticles = std::clamp(d.maxParticles, 0, ParticleDefinition::kMaxParticles);
    // Clamped before wrapping, because fmod of an infinity is NaN.
    d.angle = wrapDegrees(clampOr(d.angle, -kMaxSpin, kMaxSpin, k.angle));
    d.angleVariance = spread(d.angleVariance, 360, 0);
    // Anything but Radial becomes Gravity. The code elsewhere tests for one of the two and takes
    // the other for granted, so a third value would send emit() down the orbit branch without
    // storing the orbit that advanceParticles() then reads.
    if (d.mode != ParticleDefinition::Mode::Radial) d.mode = ParticleDefinition::Mode::Gravity;
    d.duration = clampOr(d.duration, -1, kMaxDuration, k.duration);
    // Any negative duration means endless and is stored as -1, so -0.5 and -1 end up the same.
    if (d.duration < 0) d.duration = -1;

    d.speed = clampOr(d.speed, -kMaxDistance, kMaxDistance, 0);
    d.speedVariance = spread(d.speedVariance, kMaxDistance, 0);
    d.positionVariance = {spread(d.positionVariance.x, kMaxDistance, 0),
                          spread(d.positionVariance.y, kMaxDistance, 0)};
    d.gravity = {clampOr(d.gravity.x, -kMaxAccel, kMaxAccel, 0),
                 clampOr(d.gravity.y, -kMaxAccel, kMaxAccel, 0)};
    d.radialAccel = clampOr(d.radialAccel, -kMaxAccel, kMaxAccel, 0);
    d.radialAccelVariance = spread(d.radialAccelVariance, kMaxAccel, 0);
    d.tangentialAccel = clampOr(d.tangentialAccel, -kMaxAccel, kMaxAccel, 0);
    d.tangentialAccelVariance = spread(d.tangentialAccelVariance, kMaxAccel, 0);

    d.startRadius = clampOr(d.startRadius, 0, kMaxDistance, 0);
    d.startRadiusVariance = spread(d.startRadiusVariance, kMaxDistance, 0);
    d.endRadius = clampOr(d.endRadius, -1, kMaxDistance, k.endRadius);
    // A negative end radius means "same as the start", which emit() checks for; endSize below
    // follows the same rule.
    if (d.endRadius < 0) d.endRadius = -1;
    d.endRadiusVariance = spread(d.endRadiusVariance, kMaxDistance, 0);
    d.rotatePerSecond = clampOr(d.rotatePerSecond, -kMaxSpin, kMaxSpin, 0);
    d.rotatePerSecondVariance = spread(d.rotatePerSecondVariance, kMaxSpin, 0);

    d.life = clampOr(d.life, 0, kMaxLife, k.life);
    // The variance may exceed the life itself, so a drawn life can be zero or negative; emit()
    // deals with that.
    d.lifeVariance = spread(d.lifeVariance, kMaxLife, 0);
    d.startSize = clampOr(d.startSize, 0, kMaxSize, k.startSize);
    d.startSizeVariance = spread(d.startSizeVariance, kMaxSize, 0);
    d.endSize = clampOr(d.endSize, -1, kMaxSize, k.endSize);
    if (d.endSize < 0) d.endSize = -1;
    d.endSizeVariance = spread(d.endSizeVariance, kMaxSize, 0);
    d.startSpin = clampOr(d.startSpin, -kMaxSpin, kMaxSpin, 0);
    d.startSpinVariance = spread(d.startSpinVariance, kMaxSpin, 0);
    d.endSpin = clampOr(d.endSpin, -kMaxSpin, kMaxSpin, 0);
    d.endSpinVariance = spread(d.endSpinVariance, kMaxSpin, 0);

    d.startColor = clampColor(d.startColor, k.startColor);
    d.startColorVariance = clampColor(d.startColorVariance, k.startColorVariance);
    d.endColor = clampColor(d.endColor, k.endColor);
    d.endColorVariance = clampColor(d.endColorVariance, k.endColorVariance);

    // One bad factor replaces the pair, so a default is never mixed with a factor chosen for
    // something else.
    if (!isBlendFactor(d.blend.src) || !isBlendFactor(d.blend.dst)) d.blend = k.blend;
    d.emissionRate = clampOr(d.emissionRate, 0, kMaxRate, 0);
}

}  // namespace

// --- definitions ---------------------------------------------------------------

ParticleDefinition ParticleDefinition::fromPropertyList(const PlistValue& dictionary) {
    ParticleDefinition d;
    // A root of another kind yields the plain defaults, whereas parseParticleDefinition() reports
    // it as a failure.
    if (!dictionary.isDictionary()) return d;
    const DefinitionReader r{dictionary};

    if (const PlistValue* t = dictionary.find("textureFileName");
        t && t->kind() == PlistValue::Kind::String)
        d.textureFileName = t->text();
    // Clamped while still a double, so that a huge number cannot overflow lround or the cast.
    // Fractions round to nearest: 10.6 becomes 11.
    if (const auto v = r.raw("maxParticles"))
        d.maxParticles =
            static_cast<int>(std::lround(std::clamp(*v, 0.0, static_cast<double>(kMaxParticles))));
    r.get("angle", d.angle);
    r.get("angleVariance", d.angleVariance);
    // Only exactly 1 selects radial mode; any other number means gravity, and an absent key keeps
    // the default.
    if (const auto v = r.raw("emitterType")) d.mode = *v == 1 ? Mode::Radial : Mode::Gravity;
    r.get("duration", d.duration);

    r.get("speed", d.speed);
    r.get("speedVariance", d.speedVariance);
    r.get("sourcePositionVariancex", d.positionVariance.x);
    r.get("sourcePositionVariancey", d.positionVariance.y);
    r.get("gravityx", d.gravity.x);
    r.get("gravityy", d.gravity.y);
    r.get("radialAcceleration", d.radialAccel);
    r.get("radialAccelVariance", d.radialAccelVariance);
    r.get("tangentialAcceleration", d.tangentialAccel);
    r.get("tangentialAccelVariance", d.tangentialAccelVariance);

    // Orbits run from the file's maximum radius to its minimum, hence start and end here.
    r.get("maxRadius", d.startRadius);
    r.get("maxRadiusVariance", d.startRadiusVariance);
    r.get("minRadius", d.endRadius);
    r.get("minRadiusVariance", d.endRadiusVariance);
    r.get("rotatePerSecond", d.rotatePerSecond);
    r.get("rotatePerSecondVariance", d.rotatePerSecondVariance);

    r.get("particleLifespan", d.life);
    r.get("particleLifespanVariance", d.lifeVariance);
    r.get("startParticleSize", d.startSize);
    r.get("startParticleSizeVariance", d.startSizeVariance);
    r.get("finishParticleSize", d.endSize);
    r.get("finishParticleSizeVariance", d.endSizeVariance);
    r.get("rotationStart", d.startSpin);
    r.get("rotationStartVariance", d.startSpinVariance);
    r.get("rotationEnd", d.endSpin);
    r.get("rotationEndVariance", d.endSpinVariance);

    r.getColor("startColor", d.startColor);
    r.getColor("startColorVariance", d.startColorVariance);
    r.getColor("finishColor", d.endColor);
    r.getColor("finishColorVariance", d.endColorVariance);

    r.getBlend("blendFuncSource", d.blend.src);
    r.getBlend("blendFuncDestination", d.blend.dst);
    // draw() multiplies colours by alpha too, so a source-alpha factor would apply it a second
    // time: at alpha 0.5 the colour would count for 0.25. Definitions made in code keep the factor
    // they ask for.
    if (d.blend.src == kBlendSrcAlpha) d.blend.src = kBlendOne;  // our texels carry their alpha

    sanitize(d);
    // Must follow sanitize(), which bounds both operands and would otherwise have the last word on
    // the rate. The rate is what keeps the system just full: 100 particles living 2 seconds need
    // 50 per second. A zero life gives rate 0 instead of a division by zero, and a tiny one is
    // held at kMaxRate.
    d.emissionRate =
        d.life > 0 ? std::min(static_cast<float>(d.maxParticles) / d.life, kMaxRate) : 0.0f;
    return d;
}

std::optional<ParticleDefinition> parseParticleDefinition(std::string_view text, std::string* why) {
    auto root = parsePropertyList(text, why);
    if (!root) return std::nullopt;
    if (!root->isDictionary()) {
        if (why) *why = "not a dictionary";
        return std::nullopt;
    }
    return ParticleDefinition::fromPropertyList(*root);
}

// --- creation ----------------------------------------------------------------------

ParticleSystem::ParticleSystem() {
    // The serial is mixed before it meets the seed, so neighbouring serials do not start from
    // neighbouring states.
    rng_ = mix64(gSeed ^ mix64(++gSerial));
}

ParticleSystem::~ParticleSystem() {
    // Balances the retain in initWith(). A system whose definition failed to load has no texture
    // to release.
    if (texture_) texture_->release();
}

// Restarting the serial too makes a run repeatable: systems built in the same order after the same
// seed get the same streams. Those already alive keep their own state.
void ParticleSystem::setRandomSeed(std::uint64_t seed) {
    gSeed = seed;
    gSerial = 0;
}

std::uint64_t ParticleSystem::randomSeed() {
    return gSeed;
}

// Hands back an autoreleased system even on failure. If the definition cannot be read, the problem
// is reported and initWith() is not run, so the system stays unloaded and reset() does nothing.
ParticleSystem* ParticleSystem::create(std::string_view definitionPath) {
    auto* ps = new ParticleSystem();
    ps->autorelease();
    ps->path_ = std::string(definitionPath);
    const std::string full = files::assetPath(definitionPath);
    // Stands as the reason when the file cannot be read, since the parser, which would overwrite
    // it, is then not called.
    std::string why = "missing";
    std::optional<ParticleDefinition> def;
    if (auto text = files::readFile(full)) def = parseParticleDefinition(*text, &why);
    if (!def) {
        reportMissingAsset(full, why);
        return ps;
    }
    // Stays null when the definition names no texture; initWith() then puts in a placeholder.
    Texture2D* texture = nullptr;
    if (def->textureFileName.empty()) {
        reportMissingAsset(full, "no textureFileName");
    } else {
        // Beside the definition first, as design tools save them; then from the root.
        const std::size_t slash = ps->path_.rfind('/');
        // For "fx/fire.plist" with texture "spark.png" this tries "fx/spark.png"; a definition
        // path without a slash adds no folder.
        std::string path =
            (slash == std::string::npos ? std::string() : ps->path_.substr(0, slash + 1)) +
            def->textureFileName;
        // The root is chosen only if the file is there and not beside the definition. If it is in
        // neither place, the path beside the definition is what goes to the cache.
        if (!files::exists(files::assetPath(path)) &&
            files::exists(files::assetPath(def->textureFileName)))
            path = def->textureFileName;
        texture = TextureCache::instance().addImage(path);
    }
    ps->initWith(*def, texture);
    return ps;
}

ParticleSystem* ParticleSystem::createWithDefinition(const ParticleDefinition& definition,
                                                     Texture2D* texture) {
    auto* ps = new ParticleSystem();
    ps->autorelease();
    // Works on a copy, as sanitize() changes its argument. Unlike a definition read from a file,
    // this one keeps its own emission rate instead of having it derived from the life.
    ParticleDefinition d = definition;
    sanitize(d);
    ps->initWith(d, texture);
    return ps;
}

// Expects a sanitized definition: a negative maxParticles would turn into a huge capacity in the
// cast below. Meant to run once per system, as it takes over texture_ without releasing an earlier
// one.
void ParticleSystem::initWith(const ParticleDefinition& def, Texture2D* texture) {
    def_ = def;
    if (!texture) texture = Texture2D::createPlaceholder();
    texture->retain();
    texture_ = texture;
    capacity_ = static_cast<std::size_t>(def_.maxParticles);
    // Reserved up front so births need not reallocate. update() caps births at the free room, and
    // a new frame slot is added only when all the others are in use, so frames never outnumber
    // particles.
    motion_.reserve(capacity_);
    if (def_.mode == ParticleDefinition::Mode::Radial) orbits_.reserve(capacity_);
    looks_.reserve(capacity_);
    frames_.reserve(capacity_);
    freeFrames_.reserve(capacity_);
    durationUnits_ = def_.duration < 0 ? kForever : secondsToUnits(def_.duration);
    loaded_ = true;
    emitting_ = true;
    elapsed_ = 0;
    since_ = gameNow();
    restartCounting();
}

// --- control -------------------------------------------------------------------------

void ParticleSystem::reset() {
    if (!loaded_) return;
    // Old particles go first, then both clocks move to the present, so time from before the reset
    // is not counted and a finite duration runs in full again.
    clearParticles();
    elapsed_ = 0;
    since_ = gameNow();
    restartCounting();
    emitting_ = true;
}

// Ends births only. update() goes on ageing and moving the living particles until they die, and
// reset() starts emission again.
void ParticleSystem::stop() {
    emitting_ = false;
}

// All the arrays are emptied together because looks_ holds indices into frames_. lastFrame_ may be
// left pointing past the end, which frameFor() checks for.
void ParticleSystem::clearParticles() {
    motion_.clear();
    orbits_.clear();
    looks_.clear();
    frames_.clear();
    freeFrames_.clear();
}

// Births are counted from here as rate times time, so a new rate needs a new start. Going from 10
// to 100 per second after a minute would otherwise raise the count due from 600 to 6000 and
// release the difference at once; going down would hold births back until the count caught up.
void ParticleSystem::restartCounting() {
    rateElapsed_ = 0;
    rateEmitted_ = 0;
    rateSince_ = gameNow();
}

TimeUnits ParticleSystem::gameNow() {
    return Director::instance().gameTimeUnits();
}

void ParticleSystem::setEmissionRate(float perSecond) {
    // NaN keeps the present rate, but counting restarts all the same, and the fraction of a
    // particle due so far is dropped.
    def_.emissionRate = clampOr(perSecond, 0, kMaxRate, def_.emissionRate);
    restartCounting();
}
// The numeric setters from here on use the bounds of sanitize(), but NaN keeps the current value,
// not the default. Life is drawn at birth, so living particles keep theirs, and the emission rate
// is not worked out again.
void ParticleSystem::setLife(float s) {
    def_.life = clampOr(s, 0, kMaxLife, def_.life);
}
void ParticleSystem::setLifeVariance(float s) {
    def_.lifeVariance = spread(s, kMaxLife, def_.lifeVariance);
}
void ParticleSystem::setStartSize(float s) {
    def_.startSize = clampOr(s, 0, kMaxSize, def_.startSize);
}
void ParticleSystem::setStartSizeVariance(float s) {
    def_.startSizeVariance = spread(s, kMaxSize, def_.startSizeVariance);
}
void ParticleSystem::setEndSize(float s) {
    def_.endSize = clampOr(s, -1, kMaxSize, def_.endSize);
    if (def_.endSize < 0) def_.endSize = -1;
}
void ParticleSystem::setEndSizeVariance(float s) {
    def_.endSizeVariance = spread(s, kMaxSize, def_.endSizeVariance);
}
void ParticleSystem::setStartColor(Color4F c) {
    def_.startColor = clampColor(c, def_.startColor);
}
void ParticleSystem::setStartColorVariance(Color4F c) {
    def_.startColorVariance = clampColor(c, def_.startColorVariance);
}
void ParticleSystem::setEndColor(Color4F c) {
    def_.endColor = clampColor(c, def_.endColor);
}
void ParticleSystem::setEndColorVariance(Color4F c) {
    def_.endColorVariance = clampColor(c, def_.endColorVariance);
}
void ParticleSystem::setAngle(float degrees) {
    def_.angle = wrapDegrees(clampOr(degrees, -kMaxSpin, kMaxSpin, def_.angle));
}
void ParticleSystem::setSpeed(float speed) {
    def_.speed = clampOr(speed, -kMaxDistance, kMaxDistance, def_.speed);
}
// Read afresh on each tick, so unlike the values drawn at birth it also bends the paths of living
// particles.
void ParticleSystem::setGravity(Point g) {
    def_.gravity = {clampOr(g.x, -kMaxAccel, kMaxAccel, def_.gravity.x),
                    clampOr(g.y, -kMaxAccel, kMaxAccel, def_.gravity.y)};
}
void ParticleSystem::setRadialAccel(float a) {
    def_.radialAccel = clampOr(a, -kMaxAccel, kMaxAccel, def_.radialAccel);
}
void ParticleSystem::setPositionVariance(Point v) {
    def_.positionVariance = {spread(v.x, kMaxDistance, def_.positionVariance.x),
                             spread(v.y, kMaxDistance, def_.positionVariance.y)};
}
// Measured against the time already emitted, not from this call. A duration shorter than that ends
// emission at the next update, and a longer one does not revive emission that has ended.
void ParticleSystem::setDuration(float seconds) {
    if (std::isnan(seconds)) return;
    def_.duration = seconds < 0 ? -1 : std::min(seconds, kMaxDuration);
    durationUnits_ = def_.duration < 0 ? kForever : secondsToUnits(def_.duration);
}
// The source factor is one in the additive case as well, because draw() sends colours already
// multiplied by alpha.
void ParticleSystem::setBlendAdditive(bool additive) {
    def_.blend = additive ? BlendFunc{kBlendOne, kBlendOne} : kBlendPremultiplied;
}
// Looks at the destination factor alone, so a source-alpha and one pair counts as additive too.
bool ParticleSystem::isBlendAdditive() const {
    return def_.blend.dst == kBlendOne;
}
void ParticleSystem::setBlendFunc(BlendFunc blend) {
    if (isBlendFactor(blend.src) && isBlendFactor(blend.dst)) def_.blend = blend;
}

// --- ticks -----------------------------------------------------------------------------

void ParticleSystem::onEnter() {
    Node::onEnter();
    // Scheduling again after a clean-up; a second call only keeps the interval.
    schedule(&ParticleSystem::tickUpdate, 0);
}

void ParticleSystem::tickUpdate(float dt) {
    // The scheduler hands the tick over as a float; ticks below a tenth of a
    // second come back to the exact units.
    update(secondsToUnits(dt));
}

// A SplitMix64 step. The top 24 bits fit a float exactly; scaled by 2/16777216 and shifted, 0
// gives -1, 8388608 gives 0, and the largest value stays just below 1.
float ParticleSystem::random11() {
    rng_ += 0x9E3779B97F4A7C15ull;
    const std::uint64_t z = mix64(rng_);
    return static_cast<float>(z >> 40) * (2.0f / 16777216.0f) - 1.0f;
}

void ParticleSystem::update(TimeUnits dt) {
    if (dt <= 0) return;
    // Runs before emission so that the dead free their room for this tick's births, and so that
    // newborns start at age 0 instead of being moved at once.
    advanceParticles(dt);
    // Emission counts game time since the last reckoning, at most one tick:
    // a reset from a call-back during this tick starts on the next one, like
    // an action would, and time spent out of the running tree never counts.
    const TimeUnits now = gameNow();
    // With dt 100 and a mark set 40 units ago this gives 40; with a mark 500 units ago it gives
    // 100. A clock that has gone back behind the mark counts as one full tick.
    auto since = [&](TimeUnits t) { return now >= t ? std::min(dt, now - t) : dt; };
    const TimeUnits span = since(since_);
    // A rate set part way through the tick counts only from that moment, while the duration goes
    // on using the whole span.
    const TimeUnits rateSpan = std::min(span, since(rateSince_));
    since_ = rateSince_ = now;
    if (!emitting_) return;
    TimeUnits emitSpan = rateSpan;
    bool ends = false;
    if (durationUnits_ != kForever && reachedTime(addTime(elapsed_, span), durationUnits_)) {
        // The last tick emits only for what is left: with duration 1000, elapsed 950 and a span of
        // 100, that is 50. The lower bound covers a duration since cut below the elapsed time.
        emitSpan = std::clamp<TimeUnits>(durationUnits_ - elapsed_, 0, rateSpan);
        ends = true;
    }
    elapsed_ = addTime(elapsed_, span);
    rateElapsed_ = addTime(rateElapsed_, emitSpan);
    // Counted from the start of the rate, not summed per tick, so nothing drifts.
    const double due =
        std::floor(static_cast<double>(def_.emissionRate) * unitsToSeconds(rateElapsed_) + 1e-7);
    // Capped below the largest 64-bit integer, about 9.22e18, as casting a larger double would be
    // undefined.
    const auto dueCount = static_cast<std::int64_t>(std::min(due, 9e18));
    const std::int64_t n = dueCount - rateEmitted_;
    // Records all that was due, not what found room, so births missed while the system is full are
    // dropped and do not come out later as a burst.
    rateEmitted_ = dueCount;
    if (n > 0) {
        const std::size_t room = capacity_ - motion_.size();
        emit(std::min(static_cast<std::size_t>(n), room));
    }
    if (ends) emitting_ = false;
}

void ParticleSystem::advanceParticles(TimeUnits dt) {
    const float seconds = static_cast<float>(unitsToSeconds(dt));
    const bool gravityMode = def_.mode == ParticleDefinition::Mode::Gravity;
    for (std::size_t i = 0; i < motion_.size();) {
        Motion& p = motion_[i];
        p.age = addTime(p.age, dt);
        if (p.age >= p.life) {
            // The frame index must be read before the last particle's look is copied over this
            // one. A frame that loses its last user goes on the free list for frameFor() to reuse.
            const std::uint32_t frame = looks_[i].frame;
            if (--frames_[frame].users == 0) freeFrames_.push_back(frame);
            // The last particle fills the gap, in each array alike, which makes removal cheap but
            // changes the order of particles. The index is not advanced, since the particle just
            // moved in has yet to be aged.
            p = motion_.back();
            motion_.pop_back();
            looks_[i] = looks_.back();
            looks_.pop_back();
            if (!gravityMode) {
                orbits_[i] = orbits_.back();
                orbits_.pop_back();
            }
            continue;
        }
        if (gravityMode) {
            const float len = p.pos.length();
            // The pull is measured from the emitter's origin in the birth frame. Exactly at the
            // origin there is no direction, so both extra accelerations vanish instead of dividing
            // by zero. The tangent is the radial turned a quarter counter-clockwise: (1, 0)
            // becomes (0, 1).
            const Point radial = len > 0 ? p.pos * (1.0f / len) : Point{};
            const Point tangential{-radial.y, radial.x};
            const Point accel =
                def_.gravity + radial * p.radialAccel + tangential * p.tangentialAccel;
            // Velocity is updated first and the position then uses the new value; swapping the two
            // lines would change the paths.
            p.velocity = p.velocity + accel * seconds;
            p.pos = p.pos + p.velocity * seconds;
        } else {
            const Orbit& o = orbits_[i];
            // Worked out from the age instead of added up per tick, so tick lengths do not affect
            // the path. A radius going from 100 to 0 is 50 at half life.
            const double ageSeconds = unitsToSeconds(p.age);
            const float t = lifeFraction(p.age, p.life);
            const float a = o.angle + static_cast<float>(o.angularSpeed * ageSeconds);
            const float radius = lerp(o.startRadius, o.endRadius, t);
            p.pos = o.centre + Point{std::cos(a), std::sin(a)} * radius;
        }
        ++i;
    }
}

void ParticleSystem::emit(std::size_t n) {
    if (n == 0) return;
    // Born where the emitter is now; the frame stays with the particle. An
    // emitter that has not moved keeps using one frame, so drawing
    // concatenates once per frame, not once per particle.
    const AffineTransform toWorld = nodeToWorldTransform();
    std::uint32_t frame = kNoFrame;
    const ParticleDefinition& d = def_;
    auto vary = [this](float base, float variance) { return base + variance * random11(); };
    auto varyColor = [&](Color4F c, Color4F v) {
        return Color4F{
            std::clamp(vary(c.r, v.r), 0.0f, 1.0f), std::clamp(vary(c.g, v.g), 0.0f, 1.0f),
            std::clamp(vary(c.b, v.b), 0.0f, 1.0f), std::clamp(vary(c.a, v.a), 0.0f, 1.0f)};
    };
    for (std::size_t k = 0; k < n; ++k) {
        Motion p;
        Orbit o;
        Look look;
        // The order of draws from here on is part of the result: moving, adding or skipping one
        // changes the particles that follow for the same seed. The braced lists keep it fixed, as
        // their elements are evaluated left to right.
        p.life = secondsToUnits(vary(d.life, d.lifeVariance));
        const Point offset{d.positionVariance.x * random11(), d.positionVariance.y * random11()};
        const float angle = vary(d.angle, d.angleVariance) * kDegrees;
        if (d.mode == ParticleDefinition::Mode::Gravity) {
            const float speed = vary(d.speed, d.speedVariance);
            p.pos = offset;
            p.velocity = Point{std::cos(angle), std::sin(angle)} * speed;
            p.radialAccel = vary(d.radialAccel, d.radialAccelVariance);
            p.tangentialAccel = vary(d.tangentialAccel, d.tangentialAccelVariance);
        } else {
            o.centre = offset;
            o.angle = angle;
            o.angularSpeed = vary(d.rotatePerSecond, d.rotatePerSecondVariance) * kDegrees;
            o.startRadius = std::max(0.0f, vary(d.startRadius, d.startRadiusVariance));
            // Copies the radius actually drawn, so the orbit keeps its size whatever the variance;
            // the end size below does likewise.
            o.endRadius = d.endRadius < 0 ? o.startRadius
                                          : std::max(0.0f, vary(d.endRadius, d.endRadiusVariance));
            p.pos = o.centre + Point{std::cos(angle), std::sin(angle)} * o.startRadius;
        }
        look.startSize = std::max(0.0f, vary(d.startSize, d.startSizeVariance));
        look.endSize =
            d.endSize < 0 ? look.startSize : std::max(0.0f, vary(d.endSize, d.endSizeVariance));
        look.startSpin = vary(d.startSpin, d.startSpinVariance);
        look.endSpin = vary(d.endSpin, d.endSpinVariance);
        look.startColor = varyColor(d.startColor, d.startColorVariance);
        look.endColor = varyColor(d.endColor, d.endColorVariance);
        // A particle with no life would never be seen; its draws are spent all
        // the same so the stream does not depend on it.
        if (p.life <= 0) continue;
        // Asked for only now, so a batch without a living particle leaves no frame behind with
        // zero users.
        if (frame == kNoFrame) frame = frameFor(toWorld);
        // One count per particle, given back in advanceParticles() when it dies.
        ++frames_[frame].users;
        look.frame = frame;
        motion_.push_back(p);
        if (d.mode == ParticleDefinition::Mode::Radial) orbits_.push_back(o);
        looks_.push_back(look);
    }
}

// Compares with the last frame alone instead of searching, which is enough for an emitter at rest.
// The slot may come back with no users, so the caller must add itself at once.
std::uint32_t ParticleSystem::frameFor(const AffineTransform& toWorld) {
    // A frame without users is already on the free list; returning it here would let the same slot
    // be handed out again for another transform.
    if (lastFrame_ < frames_.size() && frames_[lastFrame_].users > 0 &&
        sameBits(frames_[lastFrame_].toWorld, toWorld))
        return lastFrame_;
    std::uint32_t slot;
    if (!freeFrames_.empty()) {
        slot = freeFrames_.back();
        freeFrames_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(frames_.size());
        frames_.emplace_back();
    }
    frames_[slot].toWorld = toWorld;
    frames_[slot].users = 0;
    lastFrame_ = slot;
    return slot;
}

// --- drawing ---------------------------------------------------------------------------

ParticleSystem::ParticleInfo ParticleSystem::particle(std::size_t index) const {
    ParticleInfo info;
    // An index past the end gives a default-made result. Indices are not lasting names, as a death
    // moves the last particle into the gap.
    if (index >= motion_.size()) return info;
    const Motion& p = motion_[index];
    const Look& look = looks_[index];
    const AffineTransform& toWorld = frames_[look.frame].toWorld;
    const float t = lifeFraction(p.age, p.life);
    info.position = toWorld.apply(p.pos);
    info.size = lerp(look.startSize, look.endSize, t);
    info.spin = lerp(look.startSpin, look.endSpin, t);
    float c, s;
    spinTurn(info.spin, c, s);
    quadCorners(toWorld, p.pos, 0.5f * info.size, c, s, info.corners);
    const Color4F &c0 = look.startColor, &c1 = look.endColor;
    // Not multiplied by alpha here, unlike the bytes draw() sends; position and corners are in
    // world space.
    info.color = {lerp(c0.r, c1.r, t), lerp(c0.g, c1.g, t), lerp(c0.b, c1.b, t),
                  lerp(c0.a, c1.a, t)};
    info.age = p.age;
    info.life = p.life;
    return info;
}

void ParticleSystem::draw(Renderer& renderer) {
    if (motion_.empty() || !texture_) return;
    // Particles live in world space; the renderer holds this node's
    // node-to-target transform, so world -> target is W^-1 then that.
    const AffineTransform world = nodeToWorldTransform();
    // An emitter scaled to zero on an axis has no inverse, so nothing is drawn while that lasts,
    // though its particles live on.
    if (world.a * world.d - world.b * world.c == 0) return;
    // With the emitter at world (100, 0) and shown at (150, 0) in the target, the result shifts by
    // 50, so a particle at world (20, 0) lands at (70, 0) wherever the emitter has gone since.
    const AffineTransform toTarget = world.inverse().concat(renderer.transform());
    for (Frame& f : frames_)
        if (f.users > 0) f.toTarget = f.toWorld.concat(toTarget);
    const BlendFunc blend = def_.blend;
    // Texture coordinates in the corner order of quadCorners(): bottom-left gets (0, 1), so v
    // grows downwards.
    static constexpr float kU[4] = {0, 1, 0, 1};
    static constexpr float kV[4] = {1, 1, 0, 0};
    // A block at a time, stage by stage: a particle's numbers hang on one
    // long chain (a division, sincosf, the corners), and in short separate
    // loops the chains of a block overlap instead of waiting on each other.
    constexpr std::size_t kBlock = 64;
    float half[kBlock], spin[kBlock], cosSpin[kBlock], sinSpin[kBlock];
    std::uint8_t rgba[kBlock][4];
    for (std::size_t first = 0; first < motion_.size(); first += kBlock) {
        // The last block may be short: 130 particles make blocks of 64, 64 and 2.
        const std::size_t n = std::min(kBlock, motion_.size() - first);
        const Motion* motion = motion_.data() + first;
        const Look* looks = looks_.data() + first;
        for (std::size_t k = 0; k < n; ++k) {
            const Look& look = looks[k];
            const float t = lifeFraction(motion[k].age, motion[k].life);
            half[k] = 0.5f * lerp(look.startSize, look.endSize, t);
            spin[k] = lerp(look.startSpin, look.endSpin, t);
            const Color4F &c0 = look.startColor, &c1 = look.endColor;
            // Colour and alpha are blended over life separately and multiplied afterwards. Full
            // red at alpha 0.5 becomes the bytes 128, 0, 0, 128.
            const float a = lerp(c0.a, c1.a, t);
            rgba[k][0] = toByte(lerp(c0.r, c1.r, t) * a);
            rgba[k][1] = toByte(lerp(c0.g, c1.g, t) * a);
            rgba[k][2] = toByte(lerp(c0.b, c1.b, t) * a);
            rgba[k][3] = toByte(a);
        }
        for (std::size_t k = 0; k < n; ++k)
            spinTurn(spin[k], cosSpin[k], sinSpin[k]);
        for (std::size_t k = 0; k < n; ++k) {
            Point pts[4];
            quadCorners(frames_[looks[k].frame].toTarget, motion[k].pos, half[k], cosSpin[k],
                        sinSpin[k], pts);
            const std::uint8_t* c = rgba[k];
            QuadVertices* q = renderer.addQuad(texture_, blend);
            for (int i = 0; i < 4; ++i)
                q->v[i] = {pts[i].x, pts[i].y, kU[i], kV[i], c[0], c[1], c[2], c[3]};
        }
    }
}

void ParticleSystem::describe(JsonWriter& out) const {
    Node::describe(out);
    out.field("definition", path_);
    // Empty when the definition failed to load and no texture was set.
    out.field("texture", texture_ ? std::string_view(texture_->path()) : std::string_view());
    out.field("emitting", emitting_);
    out.field("particles", static_cast<int>(motion_.size()));
    out.field("rate", static_cast<double>(def_.emissionRate));
    out.field("duration", static_cast<double>(def_.duration));
    out.field("additive", isBlendAdditive());
}

}  // namespace eng

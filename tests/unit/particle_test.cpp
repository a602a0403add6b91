// Particle emitters: emission timing on the fixed clock, reset and stop, the
// definition file's numbers, damaged and hostile files, determinism, and
// where particles go when the emitter moves, turns or scales.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "EngineTest.h"
#include "eng/Files.h"
#include "eng/Image.h"
#include "eng/InstantActions.h"
#include "eng/IntervalActions.h"
#include "eng/ParticleSystem.h"
#include "eng/Texture.h"
#include "eng/TextureCache.h"
#include "eng/TreeDump.h"

using namespace eng;
using testing_support::EngineTest;

namespace {

constexpr double kTick = 1.0 / 60.0;

// A definition whose particles stay where they are born and live long, so
// the live count is the emitted count.
ParticleDefinition still(float rate, float life = 100) {
    ParticleDefinition d;
    // The highest capacity keeps the limit out of the counts: 1000/3 a second for 600 ticks
    // already means 3333 live particles.
    d.maxParticles = ParticleDefinition::kMaxParticles;
    d.life = life;
    d.emissionRate = rate;
    // Zero degrees points along +x, so a speed of 60 is a local velocity of (60, 0).
    d.angle = 0;
    d.startSize = 10;
    return d;
}

// A property list around dictionary entries given as key, element pairs.
std::string plist(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\"><dict>\n";
    // Keys and elements go in as given, unescaped and in order, so tests can write repeated keys,
    // wrong types and malformed numbers.
    for (const auto& [k, v] : entries)
        s += "<key>" + k + "</key>" + v + "\n";
    return s + "</dict></plist>\n";
}

// Gives each test a fixed random seed and a fresh temporary folder as asset root. Files put there
// are loaded by relative path, and emitters made through running() share one scene.
class ParticleTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ParticleSystem::setRandomSeed(42);
        // A missing file is reported once per path, and that memory outlasts a test. Without the
        // reset, counts would depend on which tests ran before.
        resetMissingAssetReports();
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "lunetta-particles-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in place, so the string must be writable and
        // is read afterwards for root_.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        root_ = tmpl + "/";
        files::setAssetRoot(root_);
    }
    void TearDown() override {
        // The texture cache, the reported paths and the asset root are shared by the whole
        // process, so they are cleared here for the next test.
        TextureCache::instance().removeAllTextures();
        resetMissingAssetReports();
        files::setAssetRoot("");
        // With an error code, remove_all reports failure without throwing out of the tear-down.
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
        EngineTest::TearDown();
    }

    void put(const std::string& relative, const std::string& bytes) {
        const std::filesystem::path p = root_ + relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    void putPicture(const std::string& relative) {
        Image img(4, 4);
        // Every channel is 255, giving an opaque white 4 by 4 picture.
        std::fill(img.rgba.begin(), img.rgba.end(), 255);
        put(relative, encodePng(img).value());
    }

    // An emitter running in a fresh scene.
    ParticleSystem* running(const ParticleDefinition& d) {
        // The scene is made on first use. A test that resets the director must set scene_ to null
        // first, or this would add the emitter to a scene that is gone.
        if (!scene_) scene_ = runScene();
        ParticleSystem* ps = ParticleSystem::createWithDefinition(d);
        scene_->addChild(ps);
        return ps;
    }

    std::string root_;
    Scene* scene_ = nullptr;
};

// Whole particles due after a number of ticks at 60 a second: 200 a second for 7 ticks is 23.33,
// so 23. The small addition keeps a product that rounding left just below a whole number from
// losing one.
long expectedCount(double rate, int ticks) {
    return static_cast<long>(std::floor(rate * ticks / 60.0 + 1e-9));
}

// --- timing ----------------------------------------------------------------------

TEST_F(ParticleTest, EmittedCountIsRateTimesTime) {
    // Most of these rates give a fraction of a particle each tick, so the remainder must be
    // carried: 7 a second gives 6 after 59 ticks and 7 after 60.
    for (float rate : {60.0f, 200.0f, 37.5f, 1000.0f / 3.0f, 7.0f, 0.5f}) {
        SCOPED_TRACE(rate);
        Director::reset();
        scene_ = nullptr;
        ParticleSystem* ps = running(still(rate));
        int done = 0;
        // These are totals since the start, so the loop advances by the differences: 1, 1, 5, 52,
        // 1, 1 and 539 ticks.
        for (int at : {1, 2, 7, 59, 60, 61, 600}) {
            tick(at - done);
            done = at;
            EXPECT_EQ(static_cast<long>(ps->particleCount()), expectedCount(rate, at))
                << "after " << at << " ticks";
        }
    }
}

TEST_F(ParticleTest, ParticlesDieWhenTheirAgeReachesTheirLife) {
    // One a tick, each living exactly half a second: 30 alive at any time.
    ParticleSystem* ps = running(still(60, 0.5f));
    tick(30);
    EXPECT_EQ(ps->particleCount(), 30u);
    // A particle is born at age zero, so the first one is 29 ticks old on tick 30 and reaches its
    // life on tick 31. From then on one dies for each one born.
    tick(70);
    EXPECT_EQ(ps->particleCount(), 30u);
    for (std::size_t i = 0; i < ps->particleCount(); ++i)
        EXPECT_LT(ps->particle(i).age, ps->particle(i).life);
}

TEST_F(ParticleTest, StopEndsEmissionAndLiveParticlesFinishWithinTheirLife) {
    ParticleDefinition d = still(120, 0.5f);
    d.lifeVariance = 0.25f;  // lives of 0.25 .. 0.75 s
    ParticleSystem* ps = running(d);
    tick(60);
    ASSERT_GT(ps->particleCount(), 0u);
    ps->stop();
    EXPECT_FALSE(ps->isEmitting());
    std::size_t last = ps->particleCount();
    int ticksToEmpty = 0;
    // The limit of 1000 ends the loop should the particles never die.
    while (ps->particleCount() > 0 && ticksToEmpty < 1000) {
        tick();
        ++ticksToEmpty;
        EXPECT_LE(ps->particleCount(), last) << "emitted after stop";
        last = ps->particleCount();
    }
    // Stopping must not clear the live particles at once.
    EXPECT_GT(ticksToEmpty, 1);
    // 0.75 s is 45 ticks, which also covers a particle born on the last tick before the stop.
    EXPECT_LE(ticksToEmpty, 45) << "longest life is 0.75 s";
}

TEST_F(ParticleTest, DurationEndsEmissionOnItsTick) {
    // The last tick is the duration times 60, and the total is the rate times the duration: 0.25 s
    // at 1000 a second ends on tick 15 with 250. A zero duration ends on the first tick and emits
    // nothing. Particles live 100 s, so the live count is the total.
    struct Case {
        float duration, rate;
        int lastTick;  // emission ends on this tick
        long total;
    } cases[] = {{1.0f, 100, 60, 100}, {0.3f, 60, 18, 18}, {0.25f, 1000, 15, 250}, {0, 60, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration);
        Director::reset();
        scene_ = nullptr;
        ParticleDefinition d = still(c.rate);
        d.duration = c.duration;
        ParticleSystem* ps = running(d);
        // For the zero duration this advances by no ticks, so the emitter is seen emitting before
        // its first tick.
        tick(c.lastTick - 1);
        EXPECT_TRUE(ps->isEmitting());
        tick();
        EXPECT_FALSE(ps->isEmitting());
        EXPECT_EQ(static_cast<long>(ps->particleCount()), c.total);
        tick(60);
        EXPECT_EQ(static_cast<long>(ps->particleCount()), c.total) << "nothing after the end";
    }
}

TEST_F(ParticleTest, ResetClearsAndEmitsAnewForTheFullDuration) {
    ParticleDefinition d = still(60);
    d.duration = 0.5f;
    ParticleSystem* ps = running(d);
    tick(20);
    ps->reset();
    EXPECT_EQ(ps->particleCount(), 0u) << "reset clears at once";
    EXPECT_TRUE(ps->isEmitting());
    tick(10);
    EXPECT_EQ(ps->particleCount(), 10u) << "counted from the reset";
    // This makes 50 ticks since the reset, but emission ended after 30. Had the 20 ticks before
    // the reset counted, it would have ended with 10 particles.
    tick(40);
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_EQ(ps->particleCount(), 30u);

    // After the duration ran out, and after a stop: a whole new burst.
    ps->reset();
    tick(60);
    EXPECT_EQ(ps->particleCount(), 30u);
    // Stopping must leave nothing behind that shortens or blocks the burst started by the reset.
    ps->stop();
    ps->reset();
    tick(30);
    EXPECT_EQ(ps->particleCount(), 30u);
}

TEST_F(ParticleTest, AResetFromACallBackCountsFromTheTickAfter) {
    // The star burst: restarted by a call-back at the end of a 0.5 s delay,
    // then one second of emission, exactly, like any action started there.
    ParticleDefinition d = still(60);
    d.duration = 1.0f;
    ParticleSystem* ps = running(d);
    ps->stop();
    // The action runs on the emitter itself, so the captured pointer is valid whenever the
    // call-back runs.
    ps->runAction(
        Sequence::create({DelayTime::create(0.5), CallFunc::create([ps] { ps->reset(); })}));
    tick(30);  // the call-back ran on this tick
    EXPECT_TRUE(ps->isEmitting());
    // The emitter does not also advance on the tick of the call-back, so the new second starts
    // with the next one.
    EXPECT_EQ(ps->particleCount(), 0u);
    tick();
    EXPECT_EQ(ps->particleCount(), 1u);
    // With the tick above this makes 59 since the reset, one short of the full second. The 60th
    // ends emission and brings the 60th particle.
    tick(58);
    EXPECT_TRUE(ps->isEmitting());
    tick();
    EXPECT_FALSE(ps->isEmitting()) << "one second after the reset";
    EXPECT_EQ(ps->particleCount(), 60u);
}

TEST_F(ParticleTest, StoppedAtCreationShowsNothingUntilReset) {
    ParticleSystem* ps = running(still(60));
    ps->stop();
    tick(60);
    EXPECT_EQ(ps->particleCount(), 0u);
    ps->reset();
    // The 60 ticks spent stopped earn no particles: six ticks after the reset give six.
    tick(6);
    EXPECT_EQ(ps->particleCount(), 6u);
}

TEST_F(ParticleTest, EndlessDurationKeepsEmitting) {
    ParticleDefinition d = still(10, 1.0f);
    d.duration = -1;
    ParticleSystem* ps = running(d);
    tick(60 * 60 * 10);  // ten minutes
    EXPECT_TRUE(ps->isEmitting());
    // Ten a second, each living one second, keeps ten alive. After 36000 ticks the count would
    // show any drift in the carried fraction or the ages.
    EXPECT_EQ(ps->particleCount(), 10u);
}

TEST_F(ParticleTest, AFullEmitterHoldsAtItsCapacity) {
    ParticleDefinition d = still(600, 0.5f);  // 10 a tick
    d.maxParticles = 25;
    ParticleSystem* ps = running(d);
    // Full on the third tick, when 30 would be due. Without the limit, 600 a second living 0.5 s
    // would level out at 300.
    tick(5);
    EXPECT_EQ(ps->particleCount(), 25u);
    // A longer life for new particles must not let the count pass the capacity either.
    ps->setLife(100);
    tick(60);
    EXPECT_EQ(ps->particleCount(), 25u);
}

TEST_F(ParticleTest, RateSetInCodeCountsFromThatMoment) {
    ParticleSystem* ps = running(still(60));
    tick(30);
    ps->setEmissionRate(120);
    tick(30);
    // 30 at the old rate and 60 at the new one. Applying the new rate to the whole second would
    // give 120.
    EXPECT_EQ(ps->particleCount(), 90u);
}

TEST_F(ParticleTest, OnlyARunningEmitterAdvances) {
    Scene* scene = runScene();
    ParticleSystem* ps = ParticleSystem::createWithDefinition(still(60));
    // The emitter has no parent yet, so this reference keeps it alive through the ticks below.
    ps->retain();
    tick(10);
    EXPECT_EQ(ps->particleCount(), 0u) << "not in the running tree";
    scene->addChild(ps);
    tick(10);
    EXPECT_EQ(ps->particleCount(), 10u);
    // Removal with clean-up unschedules it; coming back must resume.
    ps->removeFromParent(true);
    tick(10);
    // Off the tree it neither emits nor loses particles, so the ten are still there when it is
    // added again.
    EXPECT_EQ(ps->particleCount(), 10u);
    scene->addChild(ps);
    tick(10);
    EXPECT_EQ(ps->particleCount(), 20u);
    ps->release();
}

TEST_F(ParticleTest, ParticlesWithoutLifeAreNeverBorn) {
    ParticleDefinition d = still(600);
    ParticleSystem* ps = running(d);
    // At 600 a second, 30 ticks would otherwise bring 300 particles.
    ps->setLife(0);
    tick(30);
    EXPECT_EQ(ps->particleCount(), 0u);
}

// --- the definition's numbers -------------------------------------------------------------

TEST_F(ParticleTest, DefinitionNumbersAreReadAndClamped) {
    using Get = std::function<float(const ParticleDefinition&)>;
    // Whole numbers and the mode are converted to float so that one table can compare every field.
    const Get maxP = [](const ParticleDefinition& d) { return static_cast<float>(d.maxParticles); };
    const Get life = [](const ParticleDefinition& d) { return d.life; };
    const Get size = [](const ParticleDefinition& d) { return d.startSize; };
    const Get red = [](const ParticleDefinition& d) { return d.startColor.r; };
    const Get alphaEnd = [](const ParticleDefinition& d) { return d.endColor.a; };
    const Get angle = [](const ParticleDefinition& d) { return d.angle; };
    const Get speedVar = [](const ParticleDefinition& d) { return d.speedVariance; };
    const Get duration = [](const ParticleDefinition& d) { return d.duration; };
    const Get gravityY = [](const ParticleDefinition& d) { return d.gravity.y; };
    const Get rate = [](const ParticleDefinition& d) { return d.emissionRate; };
    const Get mode = [](const ParticleDefinition& d) { return static_cast<float>(d.mode); };
    // Text that is not a finite number leaves the default: life 1, size 16, gravity 0. A finite
    // number out of range is moved into it instead. So -1e400, too large for a double, gives
    // gravity 0, while -1e300 gives -1e6.
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> entries;
        Get get;
        // The expected values after adjustment: 249.6 rounds to 250, 450 degrees becomes 450 - 360
        // = 90, a variance of -20 loses its sign, and the rate of 50 particles living 2 s is 50 /
        // 2 = 25. With no life the rate is 0 rather than a division by zero.
        float want;
    } cases[] = {
        {"integer", {{"maxParticles", "<integer>250</integer>"}}, maxP, 250},
        {"real for an integer", {{"maxParticles", "<real>249.6</real>"}}, maxP, 250},
        {"real", {{"particleLifespan", "<real>0.25</real>"}}, life, 0.25f},
        {"integer for a real", {{"particleLifespan", "<integer>3</integer>"}}, life, 3},
        {"numeric string", {{"startParticleSize", "<string> 12.5 </string>"}}, size, 12.5f},
        {"empty element", {{"particleLifespan", "<real/>"}}, life, 1},
        {"empty text", {{"startParticleSize", "<real></real>"}}, size, 16},
        {"not a number", {{"startParticleSize", "<real>12abc</real>"}}, size, 16},
        {"NaN", {{"particleLifespan", "<real>nan</real>"}}, life, 1},
        {"infinity", {{"particleLifespan", "<real>inf</real>"}}, life, 1},
        {"minus infinity", {{"gravityy", "<string>-inf</string>"}}, gravityY, 0},
        {"beyond double", {{"gravityy", "<real>-1e400</real>"}}, gravityY, 0},
        {"huge gravity clamped", {{"gravityy", "<real>-1e300</real>"}}, gravityY, -1e6f},
        {"colour above 1", {{"startColorRed", "<real>1.5</real>"}}, red, 1},
        {"colour below 0", {{"finishColorAlpha", "<real>-2</real>"}}, alphaEnd, 0},
        {"negative life", {{"particleLifespan", "<real>-3</real>"}}, life, 0},
        {"huge maxParticles capped",
         {{"maxParticles", "<integer>1000000000</integer>"}},
         maxP,
         static_cast<float>(ParticleDefinition::kMaxParticles)},
        {"negative maxParticles", {{"maxParticles", "<integer>-5</integer>"}}, maxP, 0},
        {"angle wrapped", {{"angle", "<real>450</real>"}}, angle, 90},
        {"negative variance", {{"speedVariance", "<real>-20</real>"}}, speedVar, 20},
        {"endless", {{"duration", "<real>-1</real>"}}, duration, -1},
        {"any negative duration is endless", {{"duration", "<real>-7</real>"}}, duration, -1},
        {"finite duration", {{"duration", "<real>2.5</real>"}}, duration, 2.5f},
        {"rate is max over life",
         {{"maxParticles", "<integer>50</integer>"}, {"particleLifespan", "<real>2</real>"}},
         rate,
         25},
        {"no life, no rate", {{"particleLifespan", "<real>0</real>"}}, rate, 0},
        {"radial", {{"emitterType", "<integer>1</integer>"}}, mode, 1},
        {"unknown type is gravity", {{"emitterType", "<integer>7</integer>"}}, mode, 0},
        {"a key twice: the last",
         {{"maxParticles", "<integer>5</integer>"}, {"maxParticles", "<integer>6</integer>"}},
         maxP,
         6},
    };
    for (const Case& c : cases) {
        std::string why;
        const auto d = parseParticleDefinition(plist(c.entries), &why);
        // An odd value must not make the whole file fail to parse.
        ASSERT_TRUE(d) << c.what << ": " << why;
        EXPECT_FLOAT_EQ(c.get(*d), c.want) << c.what;
    }
}

TEST_F(ParticleTest, MissingKeysHaveSaneDefaults) {
    const auto d = parseParticleDefinition(plist({}));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->maxParticles, 100);
    EXPECT_FLOAT_EQ(d->life, 1);
    // Derived from the two defaults above: 100 particles over a life of 1 s.
    EXPECT_FLOAT_EQ(d->emissionRate, 100);
    EXPECT_FLOAT_EQ(d->duration, -1);
    EXPECT_FLOAT_EQ(d->startSize, 16);
    // -1 tells each particle to keep its start size.
    EXPECT_FLOAT_EQ(d->endSize, -1);
    EXPECT_EQ(d->startColor, (Color4F{1, 1, 1, 1}));
    EXPECT_EQ(d->endColor, (Color4F{1, 1, 1, 1}));
    EXPECT_EQ(d->startColorVariance, (Color4F{0, 0, 0, 0}));
    EXPECT_EQ(d->mode, ParticleDefinition::Mode::Gravity);
    EXPECT_EQ(d->gravity, (Point{0, 0}));
    EXPECT_EQ(d->blend, kBlendPremultiplied);
    EXPECT_TRUE(d->textureFileName.empty());
}

TEST_F(ParticleTest, BlendFactorsAreReadForPremultipliedTexels) {
    // Texels already carry their alpha, so a source factor of 770, GL's source alpha, is read as
    // kBlendOne; keeping it would apply alpha twice. A factor that is not valid is replaced on its
    // own, and the other one of the pair is still used.
    struct Case {
        const char *src, *dst;
        BlendFunc want;
    } cases[] = {
        {"770", "1", {kBlendOne, kBlendOne}},                 // additive
        {"770", "771", {kBlendOne, kBlendOneMinusSrcAlpha}},  // straight "over"
        {"1", "771", {kBlendOne, kBlendOneMinusSrcAlpha}},    // premultiplied "over"
        {"774", "0", {kBlendDstColor, kBlendZero}},           // multiply
        {"12345", "1", {kBlendOne, kBlendOne}},               // bad source keeps default
        {"1", "-3", {kBlendOne, kBlendOneMinusSrcAlpha}},     // bad destination too
    };
    for (const Case& c : cases) {
        const auto d = parseParticleDefinition(
            plist({{"blendFuncSource", std::string("<integer>") + c.src + "</integer>"},
                   {"blendFuncDestination", std::string("<integer>") + c.dst + "</integer>"}}));
        ASSERT_TRUE(d);
        EXPECT_EQ(d->blend, c.want) << c.src << " " << c.dst;
    }
}

TEST_F(ParticleTest, SettingsFromCodeAreClampedLikeTheFile) {
    ParticleSystem* ps = running(still(60));
    // Values outside 0..1 are clamped, while NaN is replaced by the value for a missing key, here
    // an alpha of 1.
    ps->setStartColor({2, -1, 0.5f, NAN});
    EXPECT_EQ(ps->startColor(), (Color4F{1, 0, 0.5f, 1}));
    ps->setLife(-1);
    EXPECT_FLOAT_EQ(ps->life(), 0);
    // NaN leaves the rate at 60. Stored, it would turn the count of due particles into NaN as
    // well.
    ps->setEmissionRate(NAN);
    EXPECT_FLOAT_EQ(ps->emissionRate(), 60);
    ps->setDuration(NAN);
    EXPECT_FLOAT_EQ(ps->duration(), -1);
    ps->setDuration(-4);
    EXPECT_FLOAT_EQ(ps->duration(), -1);
    // The variance spreads to both sides, so its sign carries no meaning and is dropped.
    ps->setPositionVariance({-8, 25});
    EXPECT_EQ(ps->positionVariance(), (Point{8, 25}));
    ps->setBlendAdditive(true);
    EXPECT_TRUE(ps->isBlendAdditive());
    EXPECT_EQ(ps->blendFunc(), (BlendFunc{kBlendOne, kBlendOne}));
    // Switching additive blending off goes to the premultiplied default.
    ps->setBlendAdditive(false);
    EXPECT_FALSE(ps->isBlendAdditive());
    EXPECT_EQ(ps->blendFunc(), kBlendPremultiplied);
    // One bad factor makes the call change nothing, although the other factor is valid.
    ps->setBlendFunc({99, 1});
    EXPECT_EQ(ps->blendFunc(), kBlendPremultiplied) << "not a GL factor";
}

// --- files -----------------------------------------------------------------------------------

TEST_F(ParticleTest, EmitterFromAFileUsesItsTextureBesideIt) {
    putPicture("fx/spark.png");
    putPicture("shared.png");
    put("fx/spark.plist", plist({{"textureFileName", "<string>spark.png</string>"},
                                 {"maxParticles", "<integer>20</integer>"},
                                 {"particleLifespan", "<real>2</real>"}}));
    // No shared.png lies beside this file in fx, so the lookup has to go on to the asset root.
    put("fx/other.plist", plist({{"textureFileName", "<string>shared.png</string>"}}));
    scene_ = runScene();
    ParticleSystem* ps = ParticleSystem::create("fx/spark.plist");
    scene_->addChild(ps);
    ASSERT_TRUE(ps->hasDefinition());
    EXPECT_EQ(ps->texture()->path(), root_ + "fx/spark.png");
    EXPECT_FALSE(ps->texture()->isPlaceholder());
    EXPECT_EQ(ps->capacity(), 20u);
    tick(60);
    EXPECT_EQ(ps->particleCount(), 10u) << "rate 20 / 2 s";
    // This emitter is never added to the scene; it belongs to the autorelease pool and lives long
    // enough for this line.
    EXPECT_EQ(ParticleSystem::create("fx/other.plist")->texture()->path(), root_ + "shared.png")
        << "not beside it: from the asset root";
    // Looking beside the definition first and finding nothing there is no report when the root has
    // the picture.
    EXPECT_EQ(events.count(EventKind::AssetMissing), 0u);
}

TEST_F(ParticleTest, MissingTextureShowsThePlaceholderAndStillEmits) {
    put("fx/a.plist", plist({{"textureFileName", "<string>gone.png</string>"}}));
    put("fx/b.plist", plist({}));
    scene_ = runScene();
    ParticleSystem* a = ParticleSystem::create("fx/a.plist");
    ParticleSystem* b = ParticleSystem::create("fx/b.plist");
    scene_->addChild(a);
    scene_->addChild(b);
    tick(6);
    for (ParticleSystem* ps : {a, b}) {
        EXPECT_TRUE(ps->texture()->isPlaceholder());
        // The default rate of 100 a second gives 10 particles in 6 ticks.
        EXPECT_EQ(ps->particleCount(), 10u);
    }
    // A named texture is reported under the path beside its definition. A definition that names
    // none is reported under its own path, as there is no picture path to give.
    EXPECT_EQ(events.subjects(EventKind::AssetMissing),
              (std::vector<std::string>{root_ + "fx/gone.png", root_ + "fx/b.plist"}));
}

TEST_F(ParticleTest, DamagedOrHostileDefinitionsGiveAnEmitterThatEmitsNothing) {
    // 200 nested arrays, to go past the parser's depth limit.
    std::string deep;
    for (int i = 0; i < 200; ++i)
        deep = "<array>" + deep + "</array>";
    put("secret.txt", "SECRET");
    // The length is given because the bytes contain NULs, which would otherwise end the string
    // early.
    const std::string binary("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe\0\x01", 20);
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"garbage", "this is not a property list at all {]"},
        {"binary", binary},
        {"truncated", plist({{"maxParticles", "<integer>5</integer>"}}).substr(0, 150)},
        {"array root", "<plist><array><integer>1</integer></array></plist>"},
        {"key without value", "<plist><dict><key>maxParticles</key></dict></plist>"},
        {"value without key", "<plist><dict><integer>3</integer></dict></plist>"},
        {"unknown element", "<plist><dict><key>a</key><blob>1</blob></dict></plist>"},
        {"markup in a number", "<plist><dict><key>a</key><real><b>1</b></real></dict></plist>"},
        {"two roots", "<plist><dict/><dict/></plist>"},
        {"too deep", "<plist>" + deep + "</plist>"},
        {"binary plist", std::string("bplist00\xd1\x01\x02", 11)},
    };
    scene_ = runScene();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case counts its own events from zero.
        events.clear();
        // The case name becomes the file name, so every case has its own path and the
        // once-per-path rule does not hide its report.
        const std::string path = std::string("bad/") + c.name + ".plist";
        put(path, c.text);
        ParticleSystem* ps = ParticleSystem::create(path);
        ASSERT_NE(ps, nullptr);
        scene_->addChild(ps);
        EXPECT_FALSE(ps->hasDefinition());
        // Without a definition, neither a rate, a life nor a reset may start the emitter. Any that
        // took effect would show, as 30 ticks at 100 a second make 50 particles.
        ps->setEmissionRate(100);
        ps->setLife(5);
        ps->reset();
        tick(30);
        EXPECT_EQ(ps->particleCount(), 0u);
        EXPECT_FALSE(ps->isEmitting());
        EXPECT_EQ(events.count(EventKind::AssetMissing, root_ + path), 1u);
        // One warning goes with the one missing-asset event.
        EXPECT_EQ(events.count(EventKind::Warning), 1u);
        // The same file again: reported once per path.
        scene_->addChild(ParticleSystem::create(path));
        EXPECT_EQ(events.count(EventKind::AssetMissing), 1u);
    }
}

TEST_F(ParticleTest, MissingDefinitionIsReportedOnceAndTheGameGoesOn) {
    scene_ = runScene();
    for (int i = 0; i < 3; ++i) {
        ParticleSystem* ps = ParticleSystem::create("nowhere/stars.plist");
        scene_->addChild(ps);
        ps->reset();
    }
    tick(60);
    // The second and third emitters with this path add no report, and resetting them adds none
    // either.
    EXPECT_EQ(events.count(EventKind::AssetMissing, root_ + "nowhere/stars.plist"), 1u);
    EXPECT_EQ(events.count(EventKind::Warning), 1u);
}

TEST_F(ParticleTest, NoEntityIsExpandedAndNothingExternalIsRead) {
    // Each entity names the one before it ten times. The first is ten letters, so b is 100 and the
    // eighth step, i, would be a billion characters if expanded.
    std::string laughs = "<!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\">";
    const char* prev = "a";
    const char* names[] = {"b", "c", "d", "e", "f", "g", "h", "i"};
    for (const char* n : names) {
        laughs += std::string("<!ENTITY ") + n + " \"";
        for (int i = 0; i < 10; ++i)
            laughs += std::string("&") + prev + ";";
        laughs += "\">";
        prev = n;
    }
    laughs += "]>";
    // This entity refers to a local file, whose text would turn up in the texture name if it were
    // read.
    const std::string external =
        "<!DOCTYPE plist [<!ENTITY x SYSTEM \"file://" + root_ + "secret.txt\">]>";
    put("secret.txt", "SECRET");
    for (const std::string& doctype : {laughs, external}) {
        const std::string entity = doctype == laughs ? "&i;" : "&x;";
        const std::string text = "<?xml version=\"1.0\"?>" + doctype +
                                 "<plist><dict><key>textureFileName</key><string>" + entity +
                                 "</string></dict></plist>";
        std::string why;
        const auto d = parseParticleDefinition(text, &why);
        if (!d) continue;  // refusing is fine too
        // Left alone, the reference is three characters long, well under this bound.
        EXPECT_LT(d->textureFileName.size(), 16u) << "an entity was expanded";
        EXPECT_EQ(d->textureFileName.find("SECRET"), std::string::npos);
    }
}

// --- randomness ----------------------------------------------------------------------------

std::vector<Point> positionsAfter(std::uint64_t seed, int ticks, float otherRate) {
    ParticleSystem::setRandomSeed(seed);
    Director::reset();
    Scene* scene = Scene::create();
    Director::instance().runWithScene(scene);
    // The spreads set below make speed, direction, birth point and life depend on random numbers,
    // so a changed stream shows in the positions.
    ParticleDefinition d = still(120, 2);
    d.speed = 50;
    d.speedVariance = 40;
    d.angleVariance = 180;
    d.positionVariance = {20, 10};
    d.lifeVariance = 1;
    // A neighbour whose activity must not change this emitter's stream.
    ParticleDefinition other = d;
    other.emissionRate = otherRate;
    scene->addChild(ParticleSystem::createWithDefinition(other));
    ParticleSystem* ps = ParticleSystem::createWithDefinition(d);
    ps->setPosition(300, 400);
    scene->addChild(ps);
    for (int i = 0; i < ticks; ++i)
        Director::instance().tick();
    std::vector<Point> out;
    for (std::size_t i = 0; i < ps->particleCount(); ++i)
        out.push_back(ps->particle(i).position);
    // The positions are copied out first, because the reset destroys the scene with both emitters.
    Director::reset();
    return out;
}

TEST_F(ParticleTest, SameSeedGivesTheSameParticles) {
    const auto a = positionsAfter(7, 90, 100);
    // Two empty lists would be equal and prove nothing.
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, positionsAfter(7, 90, 100));
    EXPECT_EQ(a, positionsAfter(7, 90, 1000)) << "each emitter has its own stream";
    EXPECT_NE(a, positionsAfter(8, 90, 100));
}

// --- space ---------------------------------------------------------------------------------------

TEST_F(ParticleTest, AMovingEmitterLeavesATrail) {
    scene_ = runScene();
    Node* carrier = Node::create();
    scene_->addChild(carrier);
    ParticleSystem* ps = ParticleSystem::createWithDefinition(still(60));
    carrier->addChild(ps);
    // One particle is born each tick, at the place set just before that tick.
    for (int i = 1; i <= 5; ++i) {
        ps->setPosition(10.0f * static_cast<float>(i), 0);
        tick();
    }
    // The carrier moves too: nothing already born goes with it.
    carrier->setPosition(0, 100);
    tick();
    std::vector<Point> got;
    for (std::size_t i = 0; i < ps->particleCount(); ++i)
        got.push_back(ps->particle(i).position);
    // The sixth particle is born at the emitter's (50, 0) plus the carrier's (0, 100). The first
    // five stay put, so positions are held in world space.
    EXPECT_EQ(got, (std::vector<Point>{{10, 0}, {20, 0}, {30, 0}, {40, 0}, {50, 0}, {50, 100}}));
}

TEST_F(ParticleTest, EveryParticleKeepsItsBirthPlaceWhateverIsBornAndDiesAroundIt) {
    // Still and sparse at first, each particle dying before the next is born;
    // then three a tick with lives of 0.1 to 0.9 s, dying out of birth order,
    // while the emitter moves and turns every tick; a reset late on.
    ParticleDefinition d = still(6, 0.05f);
    // Six a second is one every ten ticks, and 0.05 s is three ticks, so the particle from tick 10
    // is gone long before tick 20.
    ParticleSystem* ps = running(d);
    struct Place {
        Point at;
        float degrees;
    };
    // Starts with an entry for tick 0, so that the index is the tick number and the size less one
    // is the current tick.
    std::vector<Place> placeOnTick{{}};  // [n]: where tick n emitted from
    auto check = [&] {
        constexpr TimeUnits kTickUnits = kUnitsPerSecond / 60;
        const int now = static_cast<int>(placeOnTick.size()) - 1;
        for (std::size_t i = 0; i < ps->particleCount(); ++i) {
            const auto p = ps->particle(i);
            // The birth tick comes from the age alone. Seen after tick 60 with an age of 12 ticks,
            // a particle was born on tick 48 and must still have that tick's place and turn.
            const int born = now - static_cast<int>(p.age / kTickUnits);
            const Place& place = placeOnTick[static_cast<std::size_t>(born)];
            EXPECT_EQ(p.position, place.at) << "particle " << i << " born on tick " << born;
            // The first two corners span one side of the quad, 10 long, along the particle's own x
            // axis. Its direction shows the emitter's turn at birth.
            const Point edge = p.corners[1] - p.corners[0];
            const float turn = -place.degrees * 3.14159265f / 180;  // clockwise
            EXPECT_NEAR(edge.x, 10 * std::cos(turn), 1e-3) << "particle " << i;
            EXPECT_NEAR(edge.y, 10 * std::sin(turn), 1e-3) << "particle " << i;
        }
    };
    for (int n = 1; n <= 200; ++n) {
        if (n == 20) ps->setLife(0.5f);  // born on tick 20, alive when the emitter moves
        if (n == 21) {
            // Three particles a tick. With the variance, lives run from 0.5 - 0.4 to 0.5 + 0.4 s.
            ps->setEmissionRate(180);
            ps->setLifeVariance(0.4f);
        }
        // The places stay recorded through the reset, since particles are matched by age and the
        // ticks go on counting.
        if (n == 150) ps->reset();
        Place place{{100, 200}, 30};
        if (n > 20) {
            const float k = static_cast<float>(n);
            // Every tick has its own place, so a particle matched to the wrong tick fails. Tick
            // 21, for example, is (73, 458) turned by 147 degrees.
            place = {{10 + 3 * k, 500 - 2 * k}, 7 * k};
        }
        ps->setPosition(place.at);
        ps->setRotation(place.degrees);
        // Recorded before the tick runs, because the particles born in it use this place.
        placeOnTick.push_back(place);
        tick();
        if (n == 20) {
            ASSERT_EQ(ps->particleCount(), 1u);
        }
        if (n % 10 == 0) {
            SCOPED_TRACE(n);
            check();
        }
    }
    // Makes sure the checks had many overlapping lives to look at.
    EXPECT_GT(ps->particleCount(), 50u);
}

TEST_F(ParticleTest, NodeScaleAndRotationApplyToMotionAndSize) {
    // Scale comes first, then the turn, then the parent. Stretched by 2, (60, 0) becomes (120, 0),
    // and a clockwise quarter turn makes it (0, -120), with the quad 20 along its turned width.
    // Turned back in a parent of scale 3, it becomes (0, 60) and then (0, 180), with sides of 30.
    struct Case {
        const char* what;
        float sx, sy, rotation, parentScale;
        Point velocity;       // world units per second for a local (60, 0)
        float width, height;  // of a size-10 particle's quad, along its turned axes
    } cases[] = {
        {"plain", 1, 1, 0, 1, {60, 0}, 10, 10},
        {"half size", 0.5f, 0.5f, 0, 1, {30, 0}, 5, 5},
        {"turned clockwise", 1, 1, 90, 1, {0, -60}, 10, 10},
        {"stretched then turned", 2, 1, 90, 1, {0, -120}, 20, 10},
        {"in a scaled parent, turned back", 1, 1, -90, 3, {0, 180}, 30, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Director::reset();
        scene_ = runScene();
        Node* parent = Node::create();
        parent->setScale(c.parentScale);
        parent->setPosition(100, 100);
        scene_->addChild(parent);
        ParticleDefinition d = still(60);
        d.speed = 60;
        ParticleSystem* ps = ParticleSystem::createWithDefinition(d);
        ps->setScale(c.sx, c.sy);
        ps->setRotation(c.rotation);
        ps->setPosition(10, 20);
        parent->addChild(ps);
        tick();
        // A particle has age zero on its birth tick, so this is the exact birth place.
        const Point born = ps->particle(0).position;
        const Point expectedBirth = ps->convertToWorldSpace({0, 0});
        EXPECT_NEAR(born.x, expectedBirth.x, 1e-3);
        EXPECT_NEAR(born.y, expectedBirth.y, 1e-3);
        // 60 ticks are one second, so the distance covered equals the velocity.
        tick(60);
        const auto p = ps->particle(0);
        EXPECT_NEAR(p.position.x - born.x, c.velocity.x, 1e-2);
        EXPECT_NEAR(p.position.y - born.y, c.velocity.y, 1e-2);
        EXPECT_NEAR(distance(p.corners[0], p.corners[1]), c.width, 1e-3);
        EXPECT_NEAR(distance(p.corners[0], p.corners[2]), c.height, 1e-3);
    }
}

TEST_F(ParticleTest, GravityAndAccelerationsPushTheWayTheyShould) {
    // Radial and tangential pushes are relative to the birth point, so the
    // particle is born off it (position variance along x) and the expected
    // direction follows the side it landed on.
    struct Case {
        const char* what;
        Point gravity;
        float radial, tangential;
        Point direction;  // for a particle born on the +x side
    } cases[] = {
        {"gravity pulls down", {0, -100}, 0, 0, {0, -1}},
        {"positive radial pushes out", {0, 0}, 100, 0, {1, 0}},
        {"negative radial pulls in", {0, 0}, -100, 0, {-1, 0}},
        {"positive tangential turns counter-clockwise", {0, 0}, 0, 100, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Director::reset();
        scene_ = nullptr;
        ParticleDefinition d = still(60);
        d.gravity = c.gravity;
        d.radialAccel = c.radial;
        d.tangentialAccel = c.tangential;
        // A wide spread makes a birth close to the centre unlikely, and the check below catches it
        // if it happens.
        d.positionVariance = {1000, 0};
        ParticleSystem* ps = running(d);
        tick();
        const Point born = ps->particle(0).position;
        ASSERT_GT(std::fabs(born.x), 10) << "born too close to the centre for this test";
        // A tenth of a second is short enough for the push to keep nearly one direction.
        tick(6);
        const Point moved = ps->particle(0).position - born;
        // Gravity points the same way everywhere. The other pushes turn round for a particle born
        // on the -x side, so the expected direction is negated there.
        const float side = c.gravity.y != 0 || born.x > 0 ? 1.0f : -1.0f;
        const Point want = c.direction * side;
        // The movement along the wanted direction must exceed 0.99 of its length, which allows
        // about 8 degrees off. A particle that has not moved fails too, since 0 is not greater
        // than 0.
        EXPECT_GT(moved.x * want.x + moved.y * want.y, 0.99f * moved.length())
            << moved.x << ", " << moved.y;
    }
}

TEST_F(ParticleTest, RadialModeCirclesTheBirthPoint) {
    ParticleDefinition d = still(60, 1);
    d.mode = ParticleDefinition::Mode::Radial;
    d.startRadius = 100;
    d.endRadius = 0;
    d.rotatePerSecond = 90;
    ParticleSystem* ps = running(d);
    // Moved before the first tick, so the first particle already circles this point.
    ps->setPosition(200, 300);
    tick();
    // Born at angle 0 on the start radius: 200 + 100 = 300.
    EXPECT_NEAR(ps->particle(0).position.x, 300, 1e-3);
    EXPECT_NEAR(ps->particle(0).position.y, 300, 1e-3);
    tick(30);  // half its life: radius 50, a quarter turn's half
    // The radius has shrunk from 100 to 50 and the angle has grown to 45 degrees, so both offsets
    // are about 35.36. Positive turning is counter-clockwise here, unlike a node's rotation.
    const float r = 50.0f / std::sqrt(2.0f);
    EXPECT_NEAR(ps->particle(0).position.x, 200 + r, 1e-2);
    EXPECT_NEAR(ps->particle(0).position.y, 300 + r, 1e-2);
}

TEST_F(ParticleTest, SizeSpinAndColourGoFromStartToEndOverTheLife) {
    ParticleDefinition d = still(60, 1);
    d.startSize = 10;
    d.endSize = 30;
    d.startSpin = 0;
    d.endSpin = 90;
    d.startColor = {1, 0, 0, 1};
    d.endColor = {0, 0, 1, 0};
    ParticleSystem* ps = running(d);
    // One tick for the birth and 30 for the age, which is half of the one-second life. Each value
    // is then midway: size (10 + 30) / 2 = 20 and spin 45.
    tick(31);
    const auto p = ps->particle(0);
    EXPECT_EQ(p.age, kUnitsPerSecond / 2);
    EXPECT_FLOAT_EQ(p.size, 20);
    EXPECT_FLOAT_EQ(p.spin, 45);
    EXPECT_FLOAT_EQ(p.color.r, 0.5f);
    EXPECT_FLOAT_EQ(p.color.b, 0.5f);
    EXPECT_FLOAT_EQ(p.color.a, 0.5f);

    // End size -1: each particle keeps its own start size.
    ParticleDefinition same = still(60, 1);
    same.startSize = 10;
    same.startSizeVariance = 5;
    same.endSize = -1;
    ParticleSystem* q = running(same);
    tick();
    // The drawn size lies between 5 and 15, so it is read rather than assumed.
    const float start = q->particle(0).size;
    // At 50 ticks the particle is still short of its 60-tick life, and none has died, so index 0
    // is the same one.
    tick(50);
    EXPECT_FLOAT_EQ(q->particle(0).size, start);
}

TEST_F(ParticleTest, TreeDumpShowsEmissionAndDefinition) {
    putPicture("fx/spark.png");
    put("fx/spark.plist", plist({{"textureFileName", "<string>spark.png</string>"}}));
    scene_ = runScene();
    ParticleSystem* ps = ParticleSystem::create("fx/spark.plist");
    scene_->addChild(ps);
    tick(6);
    std::string json = dumpTree(scene_);
    // The dump shows the path as it was given to create, without the asset root.
    EXPECT_NE(json.find("\"definition\":\"fx/spark.plist\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"emitting\":true"), std::string::npos) << json;
    EXPECT_NE(json.find("\"particles\":10"), std::string::npos) << json;
    ps->stop();
    // No tick runs in between: the stop shows in the dump at once.
    json = dumpTree(scene_);
    EXPECT_NE(json.find("\"emitting\":false"), std::string::npos) << json;
}

}  // namespace

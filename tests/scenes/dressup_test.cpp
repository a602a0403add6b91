#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include "DressUpScene.h"
#include "LevelSelection.h"
#include "MakeupScene.h"
#include "RunState.h"
#include "SceneTest.h"
#include "SelectionScene.h"
#include "eng/Background.h"
#include "eng/FileCalls.h"
#include "eng/Files.h"
#include "eng/Image.h"
#include "eng/ParticleSystem.h"
#include "eng/Random.h"
#include "eng/RenderTexture.h"
#include "eng/Settings.h"
#include "eng/Texture.h"
#include "eng/TextureCache.h"

using namespace eng;
using scene_tests::SceneTest;
namespace fs = std::filesystem;

namespace {

constexpr const char* kDone = "spa/grid/next.png";

using Cat = DressUpScene::Category;

std::string numbered(const char* pattern, int n) {
    char s[128];
    std::snprintf(s, sizeof s, pattern, n);
    return s;
}
std::string listPicture(Cat c, int n) {
    switch (c) {
        case DressUpScene::Crowns:
            return numbered("Lunetta png/Dresses/crown/grid/%d.png", n);
        case DressUpScene::Dresses:
            return numbered("Lunetta png/Dresses/dresses/grid/%d.png", n);
        default:
            return numbered("Lunetta png/Dresses/hairs/grid/Hair %d.png", n);
    }
}
std::string wornPicture(Cat c, int n) {
    switch (c) {
        case DressUpScene::Crowns:
            return numbered("Lunetta png/Dresses/crown/%d.png", n);
        case DressUpScene::Dresses:
            return numbered("Lunetta png/Dresses/dresses/Dress %d.png", n);
        default:
            return numbered("Lunetta png/Dresses/hairs/princess 2 hairs/%d.png", n);
    }
}
std::string buttonPicture(Cat c) {
    const int n = c == DressUpScene::Crowns ? 1 : c == DressUpScene::Hairs ? 2 : 3;
    return numbered("Lunetta png/Dresses/Selection grid/%d.png", n);
}

class DressUpTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // The makeup table's choices as a run starts with them.
        for (int* s : {&MakeupScene::crownselected, &MakeupScene::earringselected,
                       &MakeupScene::cheekshadeselected, &MakeupScene::lipstickselected,
                       &MakeupScene::eyeshadeselected})
            *s = 1;
    }
    // Into the room for a princess, as the map or the makeup table would.
    void openRoom(int princess) {
        if (!director().runningScene()) startGame();
        enterScreen<DressUpScene>(princess);
    }
    // Opens a list and waits out its spring.
    void openList(Cat c) {
        tapImage(buttonPicture(c));
        wait(0.6);
    }
    // Taps an item of the open list and waits for it to land.
    void pick(Cat c, int n) {
        tapImage(listPicture(c, n));
        wait(0.8);
    }
    bool shown(const std::string& image) { return find(image) != nullptr; }
    int count(const std::string& image) {
        int n = 0;
        while (find(image, n + 1))
            ++n;
        return n;
    }
    // Dresses her in all three kinds, the last at least `settle` s before
    // the done tap (0: particles still flying).
    void dressAll(double settle) {
        wait(2.0);  // the buttons have grown
        openList(DressUpScene::Hairs);
        pick(DressUpScene::Hairs, 2);
        openList(DressUpScene::Crowns);
        pick(DressUpScene::Crowns, 3);
        openList(DressUpScene::Dresses);
        pick(DressUpScene::Dresses, 1);
        wait(settle);
    }
    // The done button (the praise placeholder shows the same picture, off screen).
    Sprite* doneButton() {
        for (int n = 1; Sprite* s = find(kDone, n); ++n)
            if (s->position().x < 768) return s;
        return nullptr;
    }
    void tapDone() {
        Sprite* done = doneButton();
        ASSERT_NE(done, nullptr);
        const Rect box = done->boundingBox();
        touch(TouchPhase::Began, {box.midX(), box.midY()});
        tick();
        touch(TouchPhase::Ended, {box.midX(), box.midY()});
        tick();
    }
    std::optional<Image> picture(int princess) {
        const auto bytes = files::readFile(DressUpScene::picturePath(princess));
        if (!bytes) return std::nullopt;
        return decodePng(bytes->data(), bytes->size());
    }
    // The picture of one of the room's face rows for the princess in the room.
    static std::string face(std::string_view row) {
        const DressUpScene::Rows rows = DressUpScene::layout();
        return lunetta::findRow(rows.rows, row)->image;
    }
    // Ticks until the closed eyes are fully shown (mid-blink) or fully gone.
    void waitForEyes(std::uint8_t opacity) { waitForOpacity(find(face("closedEyes")), opacity); }
    void waitForOpacity(const Node* n, std::uint8_t opacity) {
        for (int i = 0; i < 600; ++i) {
            if (n->opacity() == opacity) return;
            tick();
        }
        FAIL() << "never reached opacity " << int(opacity);
    }
    // The middle colour, by brightness, of what a blink changes: the lids,
    // not their lashes or edges.
    static Colour blinkColour(const Frame& open, const Frame& shut) {
        std::vector<Colour> changed;
        for (std::size_t i = 0; i < open.size(); i += 4)
            if (!std::equal(&open[i], &open[i + 3], &shut[i]))
                changed.push_back({shut[i], shut[i + 1], shut[i + 2]});
        if (changed.empty()) return {-255, -255, -255};
        auto bright = [](const Colour& c) { return c[0] + c[1] + c[2]; };
        std::nth_element(changed.begin(), changed.begin() + changed.size() / 2, changed.end(),
                         [&](const Colour& a, const Colour& b) { return bright(a) < bright(b); });
        return changed[changed.size() / 2];
    }
};

TEST_F(DressUpTest, PicksOnlyAfterTheSpringAndOnlyAsTaps) {
    openRoom(1);
    wait(2.0);
    tapImage(buttonPicture(DressUpScene::Hairs));
    // Mid-spring: the tap lands on the item but picks nothing.
    tapImage(listPicture(DressUpScene::Hairs, 2));
    wait(0.8);
    EXPECT_TRUE(shown(face("neutralFace")));
    EXPECT_EQ(count(wornPicture(DressUpScene::Hairs, 2)), 0);

    // A drag of more than 20 units, ending on the item, picks nothing either.
    const Sprite* item = find(listPicture(DressUpScene::Hairs, 2));
    const Rect box = item->nodeToWorldTransform().apply(Rect{{0, 0}, item->contentSize()});
    touch(TouchPhase::Began, {box.midX() - 12, box.midY()});
    tick();
    touch(TouchPhase::Moved, {box.midX() + 12, box.midY()});
    tick();
    touch(TouchPhase::Ended, {box.midX() + 12, box.midY()});
    wait(0.8);
    EXPECT_TRUE(shown(face("neutralFace")));
    EXPECT_EQ(count(wornPicture(DressUpScene::Hairs, 2)), 0);

    // A tap picks: she smiles and the hair flies onto her.
    tapImage(listPicture(DressUpScene::Hairs, 2));
    EXPECT_TRUE(shown(face("smilingFace")));
    EXPECT_FALSE(shown(face("neutralFace")));
    wait(0.8);
    EXPECT_EQ(count(wornPicture(DressUpScene::Hairs, 2)), 1);

    pressBack();
    EXPECT_EQ(screen(), "MakeupScene");
}

TEST_F(DressUpTest, ASpringTappedTwiceStillBringsItemsHome) {
    openRoom(2);
    wait(2.0);
    const DressUpScene::Rows rows = DressUpScene::layout();
    tapImage(buttonPicture(DressUpScene::Crowns));
    wait(0.2);
    tapImage(buttonPicture(DressUpScene::Crowns));
    wait(1.0);
    for (int n = 1; n <= 3; ++n) {
        const Sprite* item = find(listPicture(DressUpScene::Crowns, n));
        ASSERT_NE(item, nullptr);
        const Point home = placeOf(rows.rows, "crownItem", n);
        EXPECT_NEAR(item->position().x, home.x, 0.01) << n;
        EXPECT_NEAR(item->position().y, home.y, 0.01) << n;
    }
}

TEST_F(DressUpTest, ASecondHairReplacesTheFirstAndTheCrownSitsBeneath) {
    openRoom(1);
    const std::string startingHair = wornPicture(DressUpScene::Hairs, 3);  // princess 1's
    EXPECT_TRUE(shown(startingHair));
    wait(2.0);
    openList(DressUpScene::Hairs);
    events.clear();
    pick(DressUpScene::Hairs, 2);
    // The praise picture comes from the run's seeded draws.
    Random draws(ParticleSystem::randomSeed());
    const int k = static_cast<int>(draws.uniform() * 100) % 5 + 1;
    EXPECT_TRUE(shown(numbered("Lunetta png/Dresses/text/%d.png", k))) << k;
    EXPECT_EQ(soundsPlayed().front(), "sounds/cool.mp3");

    openList(DressUpScene::Hairs);
    pick(DressUpScene::Hairs, 1);
    EXPECT_EQ(count(wornPicture(DressUpScene::Hairs, 2)), 0);
    EXPECT_EQ(count(wornPicture(DressUpScene::Hairs, 1)), 1);
    EXPECT_FALSE(shown(startingHair));

    openList(DressUpScene::Crowns);
    pick(DressUpScene::Crowns, 2);
    openList(DressUpScene::Dresses);
    pick(DressUpScene::Dresses, 3);
    const int crownZ = find(wornPicture(DressUpScene::Crowns, 2))->zOrder();
    EXPECT_LT(crownZ, find(wornPicture(DressUpScene::Hairs, 1))->zOrder());
    EXPECT_LT(crownZ, find(wornPicture(DressUpScene::Dresses, 3))->zOrder());
}

TEST_F(DressUpTest, TheThirdKindsFirstPickShowsDoneAndTheFinalFace) {
    using D = DressUpScene;
    struct Case {
        Cat picks[4];
    } cases[] = {
        {{D::Hairs, D::Crowns, D::Dresses, D::kCategories}},
        {{D::Dresses, D::Hairs, D::Hairs, D::Crowns}},  // a kind again counts once
        {{D::Crowns, D::Crowns, D::Dresses, D::Hairs}},
    };
    for (const Case& c : cases) {
        openRoom(3);
        wait(2.0);
        int kinds = 0;
        bool seen[D::kCategories] = {};
        for (Cat p : c.picks) {
            if (p == D::kCategories) break;
            SCOPED_TRACE(p);
            openList(p);
            kinds += !seen[p];
            seen[p] = true;
            tapImage(listPicture(p, 1));
            EXPECT_EQ(doneButton() != nullptr, kinds == 3);
            EXPECT_EQ(shown(face("finalFace")), kinds == 3);
            EXPECT_EQ(shown(face("smilingFace")), kinds < 3);
            wait(0.8);
        }
        // The final face stays until a category button.
        wait(3.0);
        EXPECT_TRUE(shown(face("finalFace")));
        tapImage(buttonPicture(D::Crowns));
        EXPECT_TRUE(shown(face("neutralFace")));
        EXPECT_FALSE(shown(face("finalFace")));
    }
}

TEST_F(DressUpTest, OnlyItemsInsideTheListsWindowCanBePicked) {
    openRoom(1);
    wait(2.0);
    openList(DressUpScene::Hairs);
    // An item scrolled above the list's window but still on screen: her box
    // is there, the clip hides her.
    const Node* view = find(listPicture(DressUpScene::Hairs, 1))->parent()->parent();
    const float top = view->convertToWorldSpace({0, view->contentSize().height}).y;
    Point hidden{-1, -1};
    int n = 1;
    for (; n <= 8; ++n) {
        const Sprite* item = node(listPicture(DressUpScene::Hairs, n));
        const Rect box = item->nodeToWorldTransform().apply(Rect{{0, 0}, item->contentSize()});
        const float low = std::max(box.minY(), top) + 1, high = std::min(box.maxY(), 1024.0f) - 1;
        if (low < high) {
            hidden = {box.midX(), (low + high) / 2};
            break;
        }
    }
    ASSERT_LE(n, 8) << "no item lies above the window on screen";
    events.clear();
    tap(hidden);
    wait(0.8);
    EXPECT_TRUE(shown(face("neutralFace")));
    EXPECT_EQ(count(wornPicture(DressUpScene::Hairs, n)), 0);
    EXPECT_EQ(SceneTest::count("sounds/sparkle.mp3"), 0);

    pick(DressUpScene::Hairs, 1);  // in the window
    EXPECT_EQ(count(wornPicture(DressUpScene::Hairs, 1)), 1);
}

TEST_F(DressUpTest, DoneTappedMidFlightDrawsTheItemWorn) {
    // The last kind picked, and how long after its tap done comes.
    using D = DressUpScene;
    struct Case {
        Cat last;
        double flight;
    } cases[] = {{D::Dresses, 0.1}, {D::Hairs, 0.3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last);
        auto finish = [&](double after) {
            openRoom(1);
            wait(2.0);
            for (Cat k : {D::Hairs, D::Crowns, D::Dresses}) {
                if (k == c.last) continue;
                openList(k);
                pick(k, 2);
            }
            openList(c.last);
            tapImage(listPicture(c.last, 3));
            wait(after);
            // The sparkles fly differently at each moment: leave them out of both.
            for (Node* n : layer()->children())
                if (auto* emitter = dynamic_cast<ParticleSystem*>(n)) emitter->setVisible(false);
            tapDone();
            return picture(1);
        };
        const auto slow = finish(3.0);
        const auto fast = finish(c.flight);
        ASSERT_TRUE(slow && fast);
        int differ = 0;
        for (std::size_t i = 0; i < slow->rgba.size(); ++i)
            differ += slow->rgba[i] != fast->rgba[i];
        EXPECT_EQ(differ, 0);
    }
}

TEST_F(DressUpTest, EachPrincessKeepsHerMakeupTableSkinInTheRoomAndHerPicture) {
    // No makeup over her face; her skin is read between her eyes, where each
    // screen centres its closed-eyes picture.
    for (int* s : {&MakeupScene::crownselected, &MakeupScene::earringselected,
                   &MakeupScene::cheekshadeselected, &MakeupScene::lipstickselected,
                   &MakeupScene::eyeshadeselected})
        *s = 0;
    startGame();
    for (int princess = 1; princess <= 3; ++princess) {
        SCOPED_TRACE(princess);
        enterScreen<MakeupScene>(princess);
        const auto table = MakeupScene::layout(princess);
        wait(3.5);  // what pops in has come; the first blink is near
        const Frame tableOpen = frame();
        const Colour skin = pixel(tableOpen, placeOf(table, "eyelids"));
        waitForOpacity(made(table, "eyelids"), 255);
        EXPECT_LE(difference(blinkColour(tableOpen, frame()), skin), 24) << "table lids";

        openRoom(princess);
        const DressUpScene::Rows room = DressUpScene::layout();
        const Point between = placeOf(room.rows, "closedEyes");
        wait(3.5);
        const Frame roomOpen = frame();
        EXPECT_LE(difference(pixel(roomOpen, between), skin), 6) << "room";
        waitForEyes(255);
        EXPECT_LE(difference(blinkColour(roomOpen, frame()), skin), 24) << "room lids";

        dressAll(3.0);
        tapDone();
        const auto pic = picture(princess);
        ASSERT_TRUE(pic);
        const std::uint8_t* px =
            pic->pixel(static_cast<int>(between.x), 1023 - static_cast<int>(between.y));
        EXPECT_LE(difference({px[0], px[1], px[2]}, skin), 6) << "picture";
    }
}

TEST_F(DressUpTest, APrincessTheGameDoesNotKnowStandsInPrincessOnesPictures) {
    openRoom(0);
    SelectionScene::charSelected = 1;
    const DressUpScene::Rows first = DressUpScene::layout();
    for (const char* row : {"princessBody", "neutralFace", "startingDress", "startingHair"})
        EXPECT_TRUE(shown(lunetta::findRow(first.rows, row)->image)) << row;
    SelectionScene::charSelected = 0;
    dressAll(1.0);
    EXPECT_FALSE(shown(lunetta::findRow(first.rows, "startingDress")->image));
    EXPECT_TRUE(shown(face("finalFace")));
}

TEST_F(DressUpTest, TheMakeupTableChoicesShowAndNoneShowsNothing) {
    MakeupScene::cheekshadeselected = 0;
    MakeupScene::lipstickselected = 3;
    MakeupScene::crownselected = 7;
    openRoom(2);
    for (int n = 1; n <= 15; ++n)
        EXPECT_FALSE(shown(numbered("dress up/makeupitems/cheekshade/%d.png", n))) << n;
    EXPECT_TRUE(shown("dress up/makeupitems/lipstick/3.png"));
    EXPECT_TRUE(shown("dress up/makeupitems/crown/7.png"));
    EXPECT_TRUE(shown("dress up/makeupitems/earring/1.png"));
    EXPECT_TRUE(shown("dress up/makeupitems/eyeshade/1.png"));
    // Princess 2's own starting dress and hair.
    EXPECT_TRUE(shown("Lunetta png/Dresses/dresses/Dress 3.png"));
    EXPECT_TRUE(shown(wornPicture(DressUpScene::Hairs, 7)));
}

TEST_F(DressUpTest, ANewRunOfTheAppShowsNoneOfTheLastRunsMakeup) {
    // The last run chose other makeup; the runner starts the app again in its process.
    for (int* s : {&MakeupScene::crownselected, &MakeupScene::earringselected,
                   &MakeupScene::cheekshadeselected, &MakeupScene::lipstickselected,
                   &MakeupScene::eyeshadeselected})
        *s = 7;
    lunetta::resetRunState();
    openRoom(2);
    for (const char* kind : {"cheekshade", "earring", "crown", "eyeshade", "lipstick"}) {
        const std::string dir = std::string("dress up/makeupitems/") + kind;
        EXPECT_TRUE(shown(dir + "/1.png")) << kind;
        EXPECT_FALSE(shown(dir + "/7.png")) << kind;
    }
}

TEST_F(DressUpTest, ThePictureIsThePrincessAloneEyesOpenReplacingTheLastOne) {
    // A replay: progress already 3. Princess 2's picture must stay as it is.
    Settings::instance().setInt("level1", 3);
    { std::ofstream(DressUpScene::picturePath(2)) << "princess 2's picture"; }

    // First finish: the tap falls mid-blink, nothing flying.
    openRoom(1);
    dressAll(3.0);
    waitForEyes(255);
    events.clear();
    tapDone();
    EXPECT_EQ(screen(), "BeachScene");
    EXPECT_EQ(events.subjects(EventKind::DebugLog),
              std::vector<std::string>{"File doest not exist at path......creating it..."});
    EXPECT_EQ(Settings::instance().getInt("level1"), 3);
    EXPECT_EQ(LevelSelection::CurrentLevel, 3);
    const auto blink = picture(1);
    ASSERT_TRUE(blink);
    ASSERT_EQ(blink->width, 768);
    ASSERT_EQ(blink->height, 1024);
    // The room is gone: the corners and the floor are fully transparent; the dress is solid.
    for (auto [x, y] : {std::pair{0, 0}, {767, 0}, {0, 1023}, {767, 1023}, {60, 900}, {700, 500}})
        EXPECT_EQ(blink->pixel(x, y)[3], 0) << x << "," << y;
    EXPECT_EQ(blink->pixel(400, 1024 - 300)[3], 255);

    // Second finish, eyes open, nothing flying: the same picture.
    openRoom(1);
    dressAll(3.0);
    waitForEyes(0);
    events.clear();
    tapDone();
    EXPECT_EQ(events.subjects(EventKind::DebugLog),
              (std::vector<std::string>{"File alreay exist deleting previous first",
                                        DressUpScene::picturePath(1)}));
    const auto open = picture(1);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->rgba, blink->rgba);

    // Third finish right after the last landing: the particles are in it.
    openRoom(1);
    dressAll(0.1);
    tapDone();
    const auto sparkling = picture(1);
    ASSERT_TRUE(sparkling);
    int extra = 0;
    for (std::size_t i = 3; i < open->rgba.size(); i += 4)
        extra += open->rgba[i] == 0 && sparkling->rgba[i] > 0;
    EXPECT_GT(extra, 50);

    // One file per princess, no temporaries; the finale finds the newest in the cache.
    int files = 0;
    for (const auto& f : fs::directory_iterator(dataDir))
        files += f.path().filename().string().rfind("screenshot", 0) == 0;
    EXPECT_EQ(files, 2);
    EXPECT_EQ(files::readFile(DressUpScene::picturePath(2)), "princess 2's picture");
    EXPECT_NE(TextureCache::instance().textureForKey(DressUpScene::picturePath(1)), nullptr);
}

// Makes a folder unwritable even for root (immutable), and writable again at the end.
class Unwritable {
public:
    explicit Unwritable(const std::string& dir) : fd_(::open(dir.c_str(), O_RDONLY | O_DIRECTORY)) {
        int flags = 0;
        if (fd_ >= 0 && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            set_ = ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (!set_) ::chmod(dir.c_str(), 0555);
        const std::string probe = dir + "/probe";
        ok_ = !std::ofstream(probe);
        std::remove(probe.c_str());
    }
    ~Unwritable() {
        int flags = 0;
        if (set_ && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd_, FS_IOC_SETFLAGS, &flags);
        }
        if (fd_ >= 0) ::fchmod(fd_, 0755), ::close(fd_);
    }
    bool works() const { return ok_; }

private:
    int fd_ = -1;
    bool set_ = false;
    bool ok_ = false;
};

// What the finale's princess picture shows, read back from its texture.
Image finalePicture() {
    Sprite* shown = nullptr;
    const std::string path = DressUpScene::picturePath(SelectionScene::charSelected);
    std::function<void(Node*)> walk = [&](Node* n) {
        if (auto* s = dynamic_cast<Sprite*>(n); s && s->texture() && s->texture()->path() == path)
            shown = s;
        for (Node* c : n->children())
            walk(c);
    };
    walk(Director::instance().runningScene());
    return shown ? scene_tests::drawnAlone(shown) : Image{};
}

// Pixels drawn in `b` where `a` has nothing.
int moreIn(const Image& b, const Image& a) {
    int n = 0;
    for (std::size_t i = 3; i < a.rgba.size() && i < b.rgba.size(); i += 4)
        n += a.rgba[i] == 0 && b.rgba[i] > 0;
    return n;
}

ssize_t diskFull(int, const void*, std::size_t) {
    errno = ENOSPC;
    return -1;
}

struct FailedSave {
    const char* name;
    bool damagedOld;  // the old picture on disk is not a picture any more
    bool unwritable;  // the folder itself refuses (else: the disk is full)
};

class DressUpFailedSave : public DressUpTest, public ::testing::WithParamInterface<FailedSave> {};

TEST_P(DressUpFailedSave, KeepsTheOldFileAndTheFinaleShowsThePictureJustDrawn) {
    const FailedSave c = GetParam();
    const std::string path = DressUpScene::picturePath(1);
    openRoom(1);
    dressAll(3.0);
    tapDone();
    const auto first = picture(1);
    ASSERT_TRUE(first);
    if (c.damagedOld) std::ofstream(path, std::ios::trunc) << "not a picture";
    const auto old = files::readFile(path);

    openRoom(1);
    dressAll(0.1);  // sparkles still flying: not the first picture
    {
        files::FileCalls full = files::systemFileCalls();
        full.write = diskFull;
        std::optional<Unwritable> lock;
        if (c.unwritable) {
            lock.emplace(dataDir);
            if (!lock->works()) GTEST_SKIP() << "cannot make a folder unwritable here";
        } else {
            files::setFileCalls(&full);
        }
        events.clear();
        tapDone();
        files::setFileCalls(nullptr);
    }
    EXPECT_EQ(files::readFile(path), old) << "the old file stays whole";
    EXPECT_EQ(events.count(EventKind::Error), 1u);
    EXPECT_EQ(events.count(EventKind::FileWritten, path), 0u);
    ASSERT_EQ(screen(), "BeachScene");

    const Image shown = finalePicture();
    ASSERT_EQ(shown.width, 768);
    ASSERT_EQ(shown.height, 1024);
    EXPECT_EQ(shown.pixel(400, 1024 - 300)[3], 255) << "her dress";
    EXPECT_EQ(shown.pixel(0, 0)[3], 0);
    EXPECT_GT(moreIn(shown, *first), 50) << "the sparkles of this finish, not last time's picture";

    // A lost context brings back the same picture, not the file's.
    restoreContext();
    EXPECT_EQ(moreIn(finalePicture(), *first), moreIn(shown, *first));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DressUpFailedSave,
    ::testing::Values(
        FailedSave{.name = "DiskFull", .damagedOld = false, .unwritable = false},
        FailedSave{.name = "DiskFullOldDamaged", .damagedOld = true, .unwritable = false},
        FailedSave{.name = "FolderUnwritable", .damagedOld = false, .unwritable = true}),
    [](const auto& info) { return std::string(info.param.name); });

// Writes off the game thread held until the test lets them go (the
// settings store still writes on the game thread meanwhile).
std::shared_future<void> gHeld;
std::thread::id gGameThread;
ssize_t heldWrite(int fd, const void* p, std::size_t n) {
    if (gHeld.valid() && std::this_thread::get_id() != gGameThread) gHeld.wait();
    return ::write(fd, p, n);
}

TEST_F(DressUpTest, ThePictureIsWrittenOffTheGameThreadAndReportedAtAFixedTick) {
    const std::string path = DressUpScene::picturePath(1);
    // Awaited (tests, the headless runner): the write is reported in the done
    // tick, after the room's line and before the finale, as it always was.
    openRoom(1);
    dressAll(3.0);
    events.clear();
    tapDone();
    std::vector<std::string> order;
    std::uint64_t tickOfWrite = 0, tickOfFinale = 0;
    for (const Event& e : events.events) {
        if (e.kind == EventKind::DebugLog || e.kind == EventKind::ScreenChange ||
            (e.kind == EventKind::FileWritten && e.subject == path))
            order.push_back(e.subject);
        if (e.kind == EventKind::FileWritten && e.subject == path) tickOfWrite = e.tick;
        if (e.kind == EventKind::ScreenChange) tickOfFinale = e.tick;
    }
    EXPECT_EQ(order, (std::vector<std::string>{"File doest not exist at path......creating it...",
                                               path, "BeachScene"}));
    EXPECT_EQ(tickOfWrite, tickOfFinale);

    // In real time the game goes on while the file is written.
    const auto first = picture(1);
    openRoom(1);
    dressAll(0.1);
    background::setAwaitResults(false);
    std::promise<void> hold;
    gHeld = hold.get_future().share();
    gGameThread = std::this_thread::get_id();
    files::FileCalls slow = files::systemFileCalls();
    slow.write = heldWrite;
    files::setFileCalls(&slow);
    events.clear();
    tapDone();
    wait(1.0);
    EXPECT_EQ(screen(), "BeachScene");
    EXPECT_GT(moreIn(finalePicture(), *first), 50) << "the finale shows the new picture already";
    EXPECT_EQ(events.count(EventKind::FileWritten, path), 0u);
    EXPECT_EQ(picture(1)->rgba, first->rgba) << "still the old file";
    hold.set_value();
    background::finish();
    files::setFileCalls(nullptr);
    gHeld = {};
    background::setAwaitResults(true);
    EXPECT_EQ(events.count(EventKind::FileWritten, path), 1u);
    EXPECT_EQ(events.subjects(EventKind::DebugLog).back(), path);
    EXPECT_GT(moreIn(*picture(1), *first), 50) << "the new picture, written whole";
}

}  // namespace

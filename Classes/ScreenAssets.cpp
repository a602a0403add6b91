/*
 * Says which files each screen loads, builds the screens, and moves from one to the next once the
 * new one's pictures are ready. A screen's list joins the files its own layout rows name with the
 * extras from the table below, and is kept in two forms: every file, and just the pictures to
 * decode ahead. prepareScreen can hand those pictures to the preloader early; changeScreen asks
 * for them in any case, waits for them, and only then lets makeScreen build the scene. The lists
 * follow the game's state at the moment of the call, the chosen princess for one, so a caller
 * should fetch them anew rather than hold on to an old one.
 */
#include "ScreenAssets.h"

#include <algorithm>
#include <map>
#include <utility>

#include "BeachScene.h"
#include "DressUpScene.h"
#include "ForestScene.h"
#include "GDPRScene.h"
#include "LevelSelection.h"
#include "MainScene.h"
#include "MakeupScene.h"
#include "RockPetScene.h"
#include "SampleMasking.h"
#include "ScreenShell.h"
#include "SelectionScene.h"
#include "SnowScene.h"
#include "StoneScene.h"
#include "eng/Director.h"
#include "eng/Files.h"
#include "eng/Preload.h"
#include "eng/Scene.h"
#include "eng/TextureCache.h"

namespace lunetta {
namespace {

// A file the screen's code loads besides its layout's rows; with `count`,
// the files numbered 1 to count of a "%d" path.
struct Later {
    // One file's path when count is 0; otherwise a pattern whose "%d" takes each number from 1 to
    // count.
    const char* path;
    // With count 3, "spa/other/%d.png" stands for spa/other/1.png, 2.png and 3.png. Numbering
    // starts at 1, so a file numbered 0 can't be listed this way.
    int count = 0;
    // A property list (an atlas, a particle definition) with the picture it
    // names beside it, of the same name.
    bool withPicture = false;
    // Loaded as the screen is made (the native preloader decodes it ahead),
    // or only on some tap later (listed for downloads only).
    bool atCreation = false;
};

// One screen's entry: its id, the class name that screenClass and screenOfClass translate to and
// from, and the files its layout rows don't name. A file its code starts to load by hand belongs
// in `later`, or neither the download list nor the preloader hears of it.
struct ScreenRow {
    ScreenId id;
    const char* className;
    std::vector<Later> later;
};

// Shared by the rows of several screens; the spa has a star atlas of its own under spa/ instead.
constexpr const char* kStars = "Lunetta png/Dresses/cloth_stars.plist";
// Frames a change waits for the decoders alone before the game thread helps.
constexpr int kPatientFrames = 2;
// Screens whose pictures are uploaded too before the change, a picture a
// tick: the finale's nine (3 MiB) while the dress-up room waits for the done
// tap, whose tick also takes the princess picture.
constexpr ScreenId kUploadedAhead[] = {ScreenId::Finale};

// clang-format off
const ScreenRow kScreens[] = {
    {ScreenId::Consent, "GDPRScene", {}},
    {ScreenId::Title, "MainScene", {
        {.path = "sounds/btn_click.wav"},
    }},
    {ScreenId::Selection, "SelectionScene", {
        {.path = "selection/heart.plist", .withPicture = true, .atCreation = true},
        {.path = "selection/n-%d.png", .count = 3},
        {.path = "sounds/alexander.wav"},
        {.path = "sounds/alyssa.wav"},
        {.path = "sounds/amelia.wav"},
        {.path = "sounds/click.mp3"},
    }},
    {ScreenId::Map, "LevelSelection", {
        {.path = "level selection/%d.png", .count = 4, .atCreation = true},
        {.path = "level selection/lock/%d.png", .count = 4, .atCreation = true},
        {.path = "sounds/click.mp3"},
    }},
    {ScreenId::Stone, "StoneScene", {
        {.path = kStars, .withPicture = true, .atCreation = true},
        {.path = "Lunetta png/bar.png", .atCreation = true},
        {.path = "Lunetta png/barCover.png", .atCreation = true},
        {.path = "Lunetta png/rock scene/showerglow.plist", .withPicture = true, .atCreation = true},
        {.path = "sounds/animals132.wav", .atCreation = true},
        {.path = "sounds/ouch.mp3", .atCreation = true},
        {.path = "sounds/btn_click.wav"},
        {.path = "sounds/click.mp3"},
        {.path = "sounds/lice.wav"},
        {.path = "sounds/shower.wav"},
        {.path = "sounds/sparkle.wav"},
    }},
    {ScreenId::RockPet, "RockPetScene", {
        {.path = kStars, .withPicture = true, .atCreation = true},
        {.path = "Lunetta png/bar.png", .atCreation = true},
        {.path = "Lunetta png/barCover.png", .atCreation = true},
        {.path = "Lunetta png/showerglow.plist", .withPicture = true, .atCreation = true},
        {.path = "sounds/Eating.wav"},
        {.path = "sounds/btn_click.wav"},
        {.path = "sounds/button_tap_new.mp3"},
        {.path = "sounds/click.mp3"},
        {.path = "sounds/fenpu.wav"},
        {.path = "sounds/sparkle.wav"},
    }},
    {ScreenId::Forest, "ForestScene", {
        {.path = kStars, .withPicture = true, .atCreation = true},
        {.path = "Lunetta png/bar.png", .atCreation = true},
        {.path = "Lunetta png/barCover.png", .atCreation = true},
        {.path = "Lunetta png/showerglow.plist", .withPicture = true, .atCreation = true},
        {.path = "sounds/bee.mp3", .atCreation = true},
        {.path = "sounds/btn_click.wav"},
        {.path = "sounds/button_tap_new.mp3"},
        {.path = "sounds/click.mp3"},
        {.path = "sounds/fenpu.wav"},
        {.path = "sounds/lice.wav"},
        {.path = "sounds/sparkle.wav"},
        {.path = "sounds/tweezer.wav"},
    }},
    {ScreenId::Snow, "SnowScene", {
        {.path = kStars, .withPicture = true, .atCreation = true},
        {.path = "Lunetta png/bar.png", .atCreation = true},
        {.path = "Lunetta png/barCover.png", .atCreation = true},
        {.path = "Lunetta png/showerglow.plist", .withPicture = true, .atCreation = true},
        {.path = "dress up/rainbow magicals.plist", .withPicture = true, .atCreation = true},
        {.path = "sounds/btn_click.wav"},
        {.path = "sounds/button_tap_new.mp3"},
        {.path = "sounds/click.mp3"},
        {.path = "sounds/fenpu.wav"},
        {.path = "sounds/nail_dryer.wav"},
        {.path = "sounds/sparkle.wav"},
        {.path = "sounds/tweezer.wav"},
    }},
    {ScreenId::Spa, "SampleMasking", {
        {.path = "spa/cloth_stars.plist", .withPicture = true, .atCreation = true},
        {.path = "spa/other/steam.plist", .withPicture = true, .atCreation = true},
        {.path = "spa/rainbow magicals.plist", .withPicture = true, .atCreation = true},
        {.path = "spa/showerglow.plist", .withPicture = true, .atCreation = true},
        {.path = "spa/cream.png"},
        {.path = "spa/dot.png"},
        {.path = "spa/green-mask.png"},
        {.path = "spa/mask.png"},
        {.path = "spa/maskshowerrect.png"},
        {.path = "spa/other/%d.png", .count = 3},
        {.path = "spa/pink-mask.png"},
        {.path = "spa/soap-mask.png"},
        {.path = "sounds/click.mp3"},
        {.path = "sounds/nicework.mp3"},
        {.path = "sounds/ouch.mp3"},
        {.path = "sounds/shower.wav"},
        {.path = "sounds/sparkle.mp3"},
        {.path = "sounds/tweezer.wav"},
    }},
    {ScreenId::Makeup, "MakeupScene", {
        {.path = kStars, .withPicture = true, .atCreation = true},
        {.path = "makeupscene/cheekshade/grid/%d.png", .count = 15, .atCreation = true},
        {.path = "makeupscene/eye shade/grid/%d.png", .count = 15, .atCreation = true},
        {.path = "makeupscene/lips/grid/%d.png", .count = 18, .atCreation = true},
        {.path = "makeupscene/crown/%d.png", .count = 15, .atCreation = true},
        {.path = "makeupscene/ear ring/box/%d.png", .count = 16, .atCreation = true},
        {.path = "dot.png"},
        {.path = "makeupscene/cheekshade/%d.png", .count = 15},
        {.path = "makeupscene/cheekshade/brush/%d.png", .count = 15},
        {.path = "makeupscene/eye shade/%d.png", .count = 15},
        {.path = "makeupscene/eye shade/brush/%d.png", .count = 15},
        {.path = "makeupscene/lips/%d.png", .count = 18},
        {.path = "makeupscene/lips/lipstick/%d.png", .count = 18},
        {.path = "makeupscene/ear ring/%d.png", .count = 16},
        {.path = "sounds/click.mp3"},
        {.path = "sounds/sparkle.mp3"},
        {.path = "sounds/cool.mp3"},
        {.path = "sounds/love it.mp3"},
        {.path = "sounds/15 - Fabulous.wav"},
        {.path = "sounds/12 - Perfect!.wav"},
    }},
    {ScreenId::DressUp, "DressUpScene", {
        {.path = kStars, .withPicture = true, .atCreation = true},
        {.path = "Lunetta png/Dresses/star.plist", .withPicture = true, .atCreation = true},
        {.path = "Lunetta png/Dresses/crown/%d.png", .count = 7},
        {.path = "Lunetta png/Dresses/dresses/Dress %d.png", .count = 6},
        {.path = "Lunetta png/Dresses/hairs/princess 2 hairs/%d.png", .count = 8},
        {.path = "Lunetta png/Dresses/text/%d.png", .count = 5},
        {.path = "sounds/click.mp3"},
        {.path = "sounds/sparkle.mp3"},
        {.path = "sounds/Great.wav"},
        {.path = "sounds/WOW.wav"},
        {.path = "sounds/awesome.wav"},
        {.path = "sounds/cool.mp3"},
        {.path = "sounds/love it.mp3"},
        {.path = "sounds/15 - Fabulous.wav"},
        {.path = "sounds/12 - Perfect!.wav"},
    }},
    {ScreenId::Finale, "BeachScene", {
        {.path = "mainscene/weddingparticles.plist", .withPicture = true, .atCreation = true},
        {.path = "mainscene/weddingparticles%d.plist", .count = 3, .withPicture = true, .atCreation = true},
        {.path = "sounds/btn_click.wav"},
        {.path = "sounds/click.mp3"},
    }},
};
// clang-format on

const ScreenRow& screenOf(ScreenId id) {
    // The id is used directly as an index, and the row's own id is not compared. So kScreens must
    // hold one row for each ScreenId in the enum's order: a row left out or swapped would hand
    // back another screen's class name and files.
    return kScreens[static_cast<std::size_t>(id)];
}

// Decides what may go to the picture decoder. The length test comes first because the next one
// indexes four characters from the end, and it also turns down a bare ".png". The match is
// case-sensitive.
bool isPicture(std::string_view path) {
    return path.size() > 4 && path[path.size() - 4] == '.' && path.ends_with("png");
}

// The picture a definition or atlas names by default: its own name as a .png.
std::string pictureBeside(std::string_view path) {
    // Keeps everything up to and including the last dot: "spa/showerglow.plist" becomes
    // "spa/showerglow." and then "spa/showerglow.png". The path must have an extension; without a
    // dot the whole result would be just "png".
    return std::string(path.substr(0, path.rfind('.') + 1)) + "png";
}

// The rows' files: pictures, and atlases with the picture they name by
// default (the atlas's own name as a .png).
void addRowFiles(std::span<const NodeRow> rows, std::vector<std::string>& out) {
    // Where the game writes its own files; an image whose path starts with it is left out below.
    const std::string& writable = eng::files::writablePath();
    for (const NodeRow& r : rows) {
        // The atlas is taken whatever the row's shape, so a row that adds no image of its own
        // still brings its atlas and that atlas's picture.
        if (r.atlas && *r.atlas) {
            const std::string atlas = r.atlas;
            out.push_back(atlas);
            out.push_back(pictureBeside(atlas));
        }
        switch (r.shape) {
            case Shape::Picture:
            case Shape::Bar:
            case Shape::Button: {
                // The break in the test below leaves only the switch, and the loop goes on with
                // the next row. An empty writable path has to be ruled out there first: every
                // string starts with the empty string, so without that check all the images would
                // be skipped.
                const std::string image = r.image;
                // A picture the game saved is no asset: it is cached when written.
                if (image.empty() || (!writable.empty() && image.starts_with(writable))) break;
                out.push_back(image);
                break;
            }
            default:
                break;
        }
    }
}

// Asks the screen's class for its layout without building the scene. It runs on every lookup,
// since the answer may differ from one call to the next. The switch has no default, so a compiler
// that checks enum switches can point out a ScreenId without a case.
std::vector<std::string> rowFilesOf(ScreenId id) {
    std::vector<std::string> out;
    const int princess = SelectionScene::charSelected;
    switch (id) {
        case ScreenId::Consent:
            addRowFiles(GDPRScene::popupLayout(), out);
            break;
        case ScreenId::Title:
            addRowFiles(MainScene::layout(), out);
            break;
        case ScreenId::Selection:
            addRowFiles(SelectionScene::layout(), out);
            break;
        case ScreenId::Map:
            addRowFiles(LevelSelection::layout(), out);
            break;
        case ScreenId::Stone:
            addRowFiles(StoneScene::layout(), out);
            break;
        case ScreenId::RockPet:
            addRowFiles(RockPetScene::layout(), out);
            break;
        case ScreenId::Forest:
            addRowFiles(ForestScene::layout(), out);
            break;
        case ScreenId::Snow:
            addRowFiles(SnowScene::layout(), out);
            break;
        case ScreenId::Spa:
            // The layout is a temporary that lasts only until this call ends. That is enough,
            // because addRowFiles copies each path into `out` as a string of its own.
            addRowFiles(SampleMasking::layout(princess), out);
            break;
        case ScreenId::Makeup:
            addRowFiles(MakeupScene::layout(princess), out);
            break;
        case ScreenId::DressUp: {
            const DressUpScene::Rows rows = DressUpScene::layout();
            addRowFiles(rows.rows, out);
            break;
        }
        case ScreenId::Finale: {
            const BeachScene::Rows rows = BeachScene::layout();
            addRowFiles(rows.rows, out);
            break;
        }
    }
    return out;
}

// `pictures` is a subset of `all`: a picture gets in only if the screen needs it as it is made.
// Neither list holds a file twice.
struct Lists {
    std::vector<std::string> all, pictures;
};

// By screen and by what its rows depend on (the princess, the makeup she
// wears): built on first use of each.
const Lists& listsOf(ScreenId id) {
    // Never freed, and a map doesn't move its entries when others are added, so the references and
    // spans handed out from it stay valid for the rest of the run.
    static auto* cache = new std::map<std::pair<ScreenId, std::vector<std::string>>, Lists>();
    // Worked out even when the result is already cached, because the row files are themselves part
    // of the key. Choosing another princess changes the spa's rows and so leads to another entry,
    // and going back to the first finds the old one again.
    std::vector<std::string> rows = rowFilesOf(id);
    // The key takes a copy of `rows`, so moving the strings out of `rows` further down leaves it
    // whole for the emplace.
    auto key = std::make_pair(id, rows);
    if (auto it = cache->find(key); it != cache->end()) return it->second;
    Lists l;
    auto add = [&l](std::string f, bool decodeAhead) {
        // The first mention of a file settles whether it is decoded ahead; a later one is dropped,
        // flag and all. Row files go in first, so an extra that repeats one of them can't take it
        // off the picture list. Among the extras, a file listed twice needs its atCreation entry
        // first.
        if (std::find(l.all.begin(), l.all.end(), f) != l.all.end()) return;
        // Must come before the next line, which moves the string away.
        if (decodeAhead && isPicture(f)) l.pictures.push_back(f);
        l.all.push_back(std::move(f));
    };
    // Everything the layout names is needed as the scene is built, hence decodeAhead is true for
    // all of it.
    for (std::string& f : rows)
        add(std::move(f), true);
    // The picture is added first because pictureBeside still has to read `path`, which the second
    // add moves away. For the finale's "weddingparticles%d.plist" with count 3 this runs three
    // times and adds six files to `all`; only the three .png ones reach `pictures`, as isPicture
    // turns down a .plist.
    auto addLater = [&add](const Later& f, std::string path) {
        if (f.withPicture) add(pictureBeside(path), f.atCreation);
        add(std::move(path), f.atCreation);
    };
    for (const Later& f : screenOf(id).later) {
        // With count 0 the path is used as it stands and the loop below doesn't run; with a count
        // above 0 only the loop adds files.
        if (f.count == 0) addLater(f, f.path);
        for (int n = 1; n <= f.count; ++n)
            addLater(f, numbered(f.path, n));
    }
    return cache->emplace(std::move(key), std::move(l)).first->second;
}

}  // namespace

const char* screenClass(ScreenId id) {
    return screenOf(id).className;
}

// Compares the text of the names, and gives nothing for a class that isn't in the table, so the
// caller must check before using the result.
std::optional<ScreenId> screenOfClass(std::string_view className) {
    for (const ScreenRow& s : kScreens)
        if (className == s.className) return s.id;
    return std::nullopt;
}

// For the state at this call: a span fetched before the princess changes stays readable but still
// lists the earlier one's files.
std::span<const std::string> screenAssets(ScreenId id) {
    return listsOf(id).all;
}

std::span<const std::string> screenPictures(ScreenId id) {
    return listsOf(id).pictures;
}

namespace {
// Set only while makeScreen runs; empty the rest of the time.
std::optional<ScreenId> gMaking;
}  // namespace

static eng::Scene* makeScene(ScreenId id);

std::optional<ScreenId> screenBeingMade() {
    return gMaking;
}

// Saves the id that was set before and puts it back, because calls nest: making Consent first
// makes Title. The value then goes Consent, Title, back to Consent for the rest of that scene's
// making, and finally empty. Build screens through here and not through makeScene, or
// screenBeingMade won't know of them.
eng::Scene* makeScreen(ScreenId id) {
    const std::optional<ScreenId> outer = std::exchange(gMaking, id);
    eng::Scene* made = makeScene(id);
    gMaking = outer;
    return made;
}

static eng::Scene* makeScene(ScreenId id) {
    // A child comes back to the selection and the map again and again in a
    // journey: their pictures stay decoded and uploaded.
    if (id == ScreenId::Selection || id == ScreenId::Map)
        for (const std::string& p : screenPictures(id))
            eng::TextureCache::instance().keep(p);
    switch (id) {
        case ScreenId::Consent:
            // The title screen is built in full before the consent scene, as an argument to it.
            // That inner call goes through makeScreen, so each of the two is made under its own
            // id.
            return GDPRScene::scene(4, makeScreen(ScreenId::Title));
        case ScreenId::Title:
            return MainScene::scene();
        case ScreenId::Selection:
            return SelectionScene::scene();
        case ScreenId::Map:
            return LevelSelection::scene();
        case ScreenId::Stone:
            return StoneScene::scene();
        case ScreenId::RockPet:
            return RockPetScene::scene();
        case ScreenId::Forest:
            return ForestScene::scene();
        case ScreenId::Snow:
            return SnowScene::scene();
        case ScreenId::Spa:
            return SampleMasking::scene();
        case ScreenId::Makeup:
            return MakeupScene::scene();
        case ScreenId::DressUp:
            return DressUpScene::scene();
        case ScreenId::Finale:
            return BeachScene::scene();
    }
    // Reached only by an id that has no case above. changeScreen's `make` passes the null on
    // without wrapping it in a transition.
    return nullptr;
}

// A head start only: it changes no screen, and changeScreen asks for the pictures again whether or
// not this was called. It is meant for the screen likely to come next, while the current one still
// runs.
void prepareScreen(ScreenId id) {
    const bool upload = std::find(std::begin(kUploadedAhead), std::end(kUploadedAhead), id) !=
                        std::end(kUploadedAhead);
    eng::Preloader::instance().prefetch(screenPictures(id),
                                        upload ? eng::Ahead::Uploaded : eng::Ahead::Decoded);
}

// Starts the decoding, then replaces the scene either at once, when the preloader blocks, or on a
// later tick when the pictures are ready. In the second case it returns with the old screen still
// running, so code after the call must not count on the new one being there.
void changeScreen(ScreenId id) {
    eng::Director& director = eng::Director::instance();
    // The first change asked for wins, as with any replaceScene.
    if (director.isSceneChangePending()) return;
    auto& pre = eng::Preloader::instance();
    const std::span<const std::string> listed = screenPictures(id);
    // The waiting check further down takes this copy with it, since it goes on running after this
    // function has returned.
    std::vector<std::string> pictures(listed.begin(), listed.end());
    pre.prefetch(pictures);
    // Settled now, while the old screen is still the running one, and carried by value into
    // `make`, which may run much later.
    const bool crossFade = id == ScreenId::Selection && director.runningScreenName() == "MainScene";
    // Only describes the building; nothing is made until it is called. That keeps the scene's
    // constructor code from asking for pictures before they have been decoded. A null scene is
    // returned before either transition can receive it.
    auto make = [id, crossFade]() -> eng::Scene* {
        eng::Scene* inner = makeScreen(id);
        if (!inner) return nullptr;
        if (crossFade) return eng::TransitionCrossFade::create(0, inner);
        return eng::TransitionFade::create(0, inner);
    };
    // Here the pictures are waited for on the spot and the scene is built within this call. The
    // return keeps the same change from being queued a second time below.
    if (pre.blocking()) {
        pre.wait(pictures);
        director.replaceScene(make());
        return;
    }
    // The old screen keeps drawing meanwhile. The decoders only get idle
    // cores; after a few frames on a busy machine the game thread helps.
    director.replaceSceneWhen(
        [pictures = std::move(pictures), frames = 0]() mutable {
            auto& pre = eng::Preloader::instance();
            // `frames` goes up only on ticks where something is still missing, as the && stops
            // early otherwise. With kPatientFrames at 2, the count reads 1 and 2 on the first two
            // such ticks and they only wait; from the third on, 3 > 2 holds and this thread helps
            // on every tick.
            if (!pre.ready(pictures) && ++frames > kPatientFrames) pre.help(pictures);
            // Asked again rather than reusing the answer above, so that if the help has just
            // finished the last picture, the change goes ahead on this same tick.
            return pre.ready(pictures);
        },
        make);
}

}  // namespace lunetta

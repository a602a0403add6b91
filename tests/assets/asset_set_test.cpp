// The generated asset set: exactly the manifest's files, in the formats the engine reads,
// with overlays that cover what they must, and the same bytes on every run.
#include <gtest/gtest.h>
#include <png.h>
#include <pugixml.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Manifest.h"
#include "Plist.h"

namespace fs = std::filesystem;
using assetgen::Manifest;

namespace {

const std::string kDir = LUNETTA_ASSET_DIR;

// Loaded on first use and then shared by the tests, which just read it.
const Manifest& manifest() {
    static Manifest m = Manifest::load(LUNETTA_ASSET_MANIFEST);
    return m;
}

// A file that cannot be opened gives an empty vector rather than an error, so callers that index
// into the result check its size first.
std::vector<unsigned char> readBytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The pixels of a PNG together with the header fields the tests check. rgba is filled for 8-bit
// RGBA pictures; for other formats it stays empty, and alpha() must not be asked about points
// inside them.
struct Picture {
    int w = 0, h = 0, colourType = -1, depth = 0;
    std::vector<unsigned char> rgba;  // straight RGBA rows, top first
    unsigned char alpha(int x, int y) const {
        // Points outside the picture count as fully transparent, so callers can probe around its
        // edges without clipping.
        if (x < 0 || y < 0 || x >= w || y >= h) return 0;
        // Four bytes per pixel with alpha last: in a picture 10 wide, (2, 1) is pixel 12 and its
        // alpha is byte 51.
        return rgba[(static_cast<size_t>(y) * w + x) * 4 + 3];
    }
};

// False means the file could not be opened or decoded. A readable PNG of another format still
// returns true, with its size, colour type and depth set, so that the caller can report what it
// found.
bool readPng(const std::string& path, Picture& out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, where setjmp then returns nonzero.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    out.w = static_cast<int>(png_get_image_width(png, info));
    out.h = static_cast<int>(png_get_image_height(png, info));
    out.colourType = png_get_color_type(png, info);
    out.depth = png_get_bit_depth(png, info);
    if (out.colourType == PNG_COLOR_TYPE_RGB_ALPHA && out.depth == 8) {
        out.rgba.resize(static_cast<size_t>(out.w) * out.h * 4);
        std::vector<png_bytep> rows(static_cast<size_t>(out.h));
        for (int y = 0; y < out.h; ++y)
            rows[y] = out.rgba.data() + static_cast<size_t>(y) * out.w * 4;
        png_read_image(png, rows.data());
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return true;
}

std::set<std::string> filesOnDisk(const std::string& dir) {
    std::set<std::string> out;
    // Paths are made relative to dir and written with forward slashes, so they compare directly
    // with the manifest's names.
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) out.insert(fs::relative(e.path(), dir).generic_string());
    return out;
}

bool endsWith(const std::string& s, const std::string& tail) {
    // The length test comes first because the unsigned subtraction would wrap for a string shorter
    // than the tail.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

// Checks both directions file by file, so a failure names each missing or surplus file instead of
// just reporting unequal sets.
TEST(AssetSetTest, HoldsExactlyTheManifestsFiles) {
    auto listed = manifest().generatedFiles();
    std::set<std::string> want(listed.begin(), listed.end());
    std::set<std::string> have = filesOnDisk(kDir);
    for (const auto& f : want)
        EXPECT_TRUE(have.count(f)) << "missing: " << f;
    for (const auto& f : have)
        EXPECT_TRUE(want.count(f)) << "not in the manifest: " << f;
}

TEST(AssetSetTest, PicturesAreRgbaPngsOfTheirListedSize) {
    for (const auto& a : manifest().assets()) {
        // Atlas sheets are not of this kind; the atlas test reads those.
        if (a.entry->kind != "image") continue;
        Picture p;
        ASSERT_TRUE(readPng(kDir + "/" + a.path, p)) << a.path;
        EXPECT_EQ(p.colourType, PNG_COLOR_TYPE_RGB_ALPHA) << a.path;
        EXPECT_EQ(p.depth, 8) << a.path;
        auto [w, h] = a.entry->size();
        EXPECT_EQ(p.w, w) << a.path;
        EXPECT_EQ(p.h, h) << a.path;
        bool anything = false;
        // Visits the alpha bytes at 3, 7, 11 and so on, stopping at the first visible pixel. A
        // picture in another format has no rgba and fails here as well.
        for (size_t i = 3; i < p.rgba.size() && !anything; i += 4)
            anything = p.rgba[i] != 0;
        EXPECT_TRUE(anything) << a.path << " is empty";
    }
}

TEST(AssetSetTest, SoundsAreRealWavAndMp3) {
    for (const auto& a : manifest().assets()) {
        if (a.entry->kind != "sound") continue;
        auto b = readBytes(kDir + "/" + a.path);
        // The minimum length also lets the header checks below read fixed offsets, up to byte 35,
        // without bounds tests.
        ASSERT_GT(b.size(), 200u) << a.path;
        if (endsWith(a.path, ".wav")) {
            ASSERT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF") << a.path;
            // The fixed offsets that follow hold because this requires "fmt " to be the first
            // chunk.
            EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ") << a.path;
            // WAV fields are little-endian: bytes 1, 0 read as 1.
            EXPECT_EQ(b[20] | (b[21] << 8), 1) << a.path << ": not PCM";
            EXPECT_EQ(b[34] | (b[35] << 8), 16) << a.path << ": not 16-bit";
            // The size field leaves out the first 8 bytes, so a file of 1044 bytes stores 1036.
            // The top byte is widened to unsigned before the shift, which could otherwise reach
            // the sign bit of an int.
            uint32_t riff = b[4] | (b[5] << 8) | (b[6] << 16) | (static_cast<uint32_t>(b[7]) << 24);
            EXPECT_EQ(riff + 8, b.size()) << a.path;
        } else {
            ASSERT_TRUE(endsWith(a.path, ".mp3")) << a.path;
            // An MPEG audio frame header, and the encoder's tag in the first frame.
            EXPECT_EQ(b[0], 0xFF) << a.path;
            // The frame sync is eleven set bits: the whole first byte and the top three of this
            // one.
            EXPECT_EQ(b[1] & 0xE0, 0xE0) << a.path;
            std::string head(b.begin(), b.begin() + std::min<size_t>(b.size(), 1200));
            EXPECT_TRUE(head.find("Info") != std::string::npos ||
                        head.find("Xing") != std::string::npos)
                << a.path;
            EXPECT_NE(head.find("LAME"), std::string::npos) << a.path;
        }
    }
}

// Reads each atlas plist, checks its metadata against the sheet's real size, then checks each
// frame's rectangle and finally the full set of frame names.
TEST(AssetSetTest, AtlasesHoldTheirFramesOnOneSheet) {
    // The patterns accept unsigned integers without spaces: "{{2,4},{40,30}}" yields 2, 4, 40 and
    // 30, while a negative position fails to match.
    std::regex rect(R"(\{\{(\d+),(\d+)\},\{(\d+),(\d+)\}\})"), pair(R"(\{(\d+),(\d+)\})");
    for (const auto& e : manifest().entries()) {
        if (e.kind != "atlas") continue;
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file((kDir + "/" + e.path).c_str())) << e.path;
        pugi::xml_node top = doc.child("plist").child("dict");
        std::map<std::string, pugi::xml_node> keys;
        // A plist dict is a flat run of key and value elements, so the value of a key is its next
        // sibling. The outer dict, the metadata and each frame are indexed this way.
        for (pugi::xml_node k = top.child("key"); k; k = k.next_sibling("key"))
            keys[k.text().get()] = k.next_sibling();
        ASSERT_TRUE(keys.count("frames") && keys.count("metadata")) << e.path;
        std::map<std::string, std::string> meta;
        for (pugi::xml_node k = keys["metadata"].child("key"); k; k = k.next_sibling("key"))
            meta[k.text().get()] = k.next_sibling().text().get();
        EXPECT_EQ(meta["format"], "2") << e.path;
        EXPECT_EQ(meta["textureFileName"], e.str("sheet")) << e.path;
        Picture sheet;
        ASSERT_TRUE(readPng(kDir + "/" + Manifest::derivedFile(e), sheet)) << e.path;
        std::smatch sm;
        // The match results point into the matched string, which stays alive as an entry of meta.
        ASSERT_TRUE(std::regex_match(meta["size"], sm, pair)) << e.path;
        EXPECT_EQ(std::stoi(sm[1]), sheet.w);
        EXPECT_EQ(std::stoi(sm[2]), sheet.h);
        std::set<std::string> names;
        for (pugi::xml_node k = keys["frames"].child("key"); k; k = k.next_sibling("key")) {
            names.insert(k.text().get());
            std::map<std::string, pugi::xml_node> f;
            for (pugi::xml_node fk = k.next_sibling("dict").child("key"); fk;
                 fk = fk.next_sibling("key"))
                f[fk.text().get()] = fk.next_sibling();
            for (const char* req : {"frame", "offset", "rotated", "sourceColorRect", "sourceSize"})
                EXPECT_TRUE(f.count(req)) << e.path << " " << k.text().get() << " lacks " << req;
            // Kept in a named string because sm refers into it while the four numbers are read.
            std::string fr = f["frame"].text().get();
            ASSERT_TRUE(std::regex_match(fr, sm, rect)) << fr;
            int x = std::stoi(sm[1]), y = std::stoi(sm[2]), w = std::stoi(sm[3]),
                h = std::stoi(sm[4]);
            // A frame may touch the edge: 40 wide at x = 100 fits a sheet 140 wide.
            EXPECT_LE(x + w, sheet.w) << e.path;
            EXPECT_LE(y + h, sheet.h) << e.path;
            // Plist booleans are empty elements called true or false, so the element's name is the
            // value and its text says nothing.
            EXPECT_STREQ(f["rotated"].name(), "false");
            // A zero offset and a source size equal to the frame's mean that the frames are stored
            // untrimmed.
            EXPECT_EQ(std::string(f["offset"].text().get()), "{0,0}");
            EXPECT_EQ(std::string(f["sourceSize"].text().get()),
                      "{" + std::to_string(w) + "," + std::to_string(h) + "}");
        }
        // Comparing whole sets catches both missing and surplus frames.
        auto want = Manifest::frameNames(e);
        EXPECT_EQ(names, std::set<std::string>(want.begin(), want.end())) << e.path;
    }
}

// Checks that each particle plist has the numeric keys listed by emitterKeys, names a texture file
// that exists, and holds values that can show particles.
TEST(AssetSetTest, ParticleDefinitionsCarryEveryKeyAndTheirTexture) {
    for (const auto& e : manifest().entries()) {
        if (e.kind != "particle") continue;
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file((kDir + "/" + e.path).c_str())) << e.path;
        std::map<std::string, pugi::xml_node> keys;
        for (pugi::xml_node k = doc.child("plist").child("dict").child("key"); k;
             k = k.next_sibling("key"))
            keys[k.text().get()] = k.next_sibling();
        for (const auto& k : assetgen::emitterKeys()) {
            ASSERT_TRUE(keys.count(k)) << e.path << " lacks " << k;
            // The element name is the plist type, so a number stored as a string fails.
            std::string type = keys[k].name();
            EXPECT_TRUE(type == "real" || type == "integer") << e.path << " " << k;
        }
        // The picture has to come from the named file, not from data embedded in the plist.
        EXPECT_FALSE(keys.count("textureImageData")) << e.path;
        std::string tex = keys["textureFileName"].text().get();
        EXPECT_EQ(tex, e.str("texture"));
        // The texture name is resolved against the folder of the plist, not the root of the set.
        EXPECT_TRUE(fs::exists(fs::path(kDir) / fs::path(e.path).parent_path() / tex)) << tex;
        EXPECT_GT(keys["maxParticles"].text().as_int(), 0) << e.path;
        // The sum is tested because a zero lifespan is acceptable when its variance is positive: 0
        // with 0.5 passes, 0 with 0 does not.
        EXPECT_GT(keys["particleLifespan"].text().as_double() +
                      keys["particleLifespanVariance"].text().as_double(),
                  0.0)
            << e.path;
        std::set<int> blend = {0, 1, 770, 771};
        EXPECT_TRUE(blend.count(keys["blendFuncSource"].text().as_int())) << e.path;
        EXPECT_TRUE(blend.count(keys["blendFuncDestination"].text().as_int())) << e.path;
    }
}

// Every asset name the game's code quotes must be one the set holds.
TEST(AssetSetTest, CodeOpensOnlyListedAssets) {
    fs::path classes = fs::path(LUNETTA_SOURCE_DIR) / "Classes";
    if (!fs::exists(classes)) GTEST_SKIP() << "no game code yet";
    auto opened = manifest().openedPaths();
    std::set<std::string> frames;
    for (const auto& e : manifest().entries())
        if (e.kind == "atlas") {
            // Code may quote the frame pattern, such as "bee%d.png", or a single frame, such as
            // "bee1.png", so both are accepted.
            frames.insert(e.str("frames"));
            for (const auto& f : Manifest::frameNames(e))
                frames.insert(f);
        }
    auto runtime = manifest().runtimePatterns();
    // Group 1 is the name without its quotes. The raw string needs its own delimiter because the
    // pattern itself contains a parenthesis followed by a quote.
    std::regex literal(R"__("([^"\n]*\.(png|plist|wav|mp3))")__");
    int seen = 0;
    for (const auto& f : fs::recursive_directory_iterator(classes)) {
        if (!f.is_regular_file()) continue;
        std::string ext = f.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        std::ifstream in(f.path());
        std::stringstream ss;
        ss << in.rdbuf();
        // The iterator below keeps positions inside this string, so it must outlive the loop. The
        // search covers the whole text, so names quoted in comments count too.
        std::string text = ss.str();
        for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it) {
            std::string name = (*it)[1];
            ++seen;
            bool ok = frames.count(name) > 0;
            for (const auto& r : runtime)
                ok = ok || assetgen::matchesPattern(r, name);
            for (const auto& p : opened) {
                // Exact, a %d format of listed files, or a name the code joins to a folder.
                ok =
                    ok || p == name || assetgen::matchesPattern(name, p) || endsWith(p, "/" + name);
                // Handles a format that the code joins to a folder: for "bee%d.png" and the listed
                // "p/bee1.png", just "bee1.png" is compared with the pattern.
                if (!ok && name.find("%d") != std::string::npos) {
                    size_t slash = p.rfind('/');
                    ok = slash != std::string::npos &&
                         assetgen::matchesPattern(name, p.substr(slash + 1));
                }
                if (ok) break;
            }
            EXPECT_TRUE(ok) << f.path() << " opens \"" << name << "\", which the set does not hold";
        }
    }
    // Goes into the test report; the count itself fails nothing.
    RecordProperty("literals", seen);
}

// The spa and makeup faces leave the mouth open for the lips beneath or above them; each
// princess's lips and "ouch" mouth must cover that opening where they are placed.
TEST(AssetSetTest, LipsCoverTheMouthOpeningOfEachFace) {
    const Manifest& m = manifest();
    // Returns where a picture's centre sits in the design. A missing picture is reported here and
    // placed at 0,0, because ASSERT macros cannot be used in a function that returns a value.
    auto place = [&](const std::string& path) {
        const auto* a = m.findImage(path);
        EXPECT_NE(a, nullptr) << path;
        return a ? a->entry->pair("at", {0, 0}) : std::pair<double, double>{0, 0};
    };
    // The two arrays run in parallel: face i goes with the mouth pictures in folder i.
    const char* faces[] = {"spa/model 1/1.png", "spa/model2/2.png", "spa/model3/3.png"};
    const char* dirs[] = {"spa/model 1/", "spa/model2/", "spa/model3/"};
    for (int i = 0; i < 3; ++i) {
        Picture face;
        ASSERT_TRUE(readPng(kDir + "/" + faces[i], face));
        auto fc = place(faces[i]);
        for (const char* mouth : {"lips.png", "och.png"}) {
            std::string mp = std::string(dirs[i]) + mouth;
            Picture lips;
            ASSERT_TRUE(readPng(kDir + "/" + mp, lips));
            auto lc = place(mp);
            int open = 0, uncovered = 0;
            // Face pixels around the mouth (design y up, picture rows down).
            for (int dy = -25; dy <= 25; ++dy)
                for (int dx = -45; dx <= 45; ++dx) {
                    // One design point, probed in both pictures. Each picture turns it into its
                    // own pixel from its own centre and size.
                    double x = lc.first + dx, y = lc.second + dy;
                    // The left edge is the centre minus half the width, and the top edge the
                    // centre plus half the height. For an 80x100 face centred at 50,50 these are
                    // 10 and 100, so the point 50,90 is column 40, row 10.
                    int fx = static_cast<int>(std::floor(x - (fc.first - face.w / 2.0)));
                    int fy = static_cast<int>(std::floor((fc.second + face.h / 2.0) - y));
                    // Alpha above 40 counts as skin. Fainter pixels, and points outside the face
                    // picture, belong to the opening.
                    if (face.alpha(fx, fy) > 40) continue;
                    ++open;
                    int lx = static_cast<int>(std::floor(x - (lc.first - lips.w / 2.0)));
                    int ly = static_cast<int>(std::floor((lc.second + lips.h / 2.0) - y));
                    // The lips must be nearly opaque here; a soft edge below 200 counts as bare.
                    if (lips.alpha(lx, ly) < 200) ++uncovered;
                }
            // Without this, a face with no opening would pass the coverage check with nothing to
            // cover. The window holds 91 x 51 = 4641 points.
            EXPECT_GT(open, 50) << faces[i] << " has no mouth opening";
            EXPECT_EQ(uncovered, 0) << mp << " leaves " << uncovered << " px of the opening bare";
        }
    }
}

// Same manifest, same bytes; a file dropped from the manifest leaves the folder.
TEST(AssetGeneratorTest, RunsAreByteIdenticalAndDropStaleFiles) {
    // The process id keeps test processes that run at the same time out of each other's folders;
    // leftovers under the same name are removed next.
    fs::path tmp = fs::temp_directory_path() / ("assetgen_test_" + std::to_string(::getpid()));
    fs::remove_all(tmp);
    fs::create_directories(tmp);
    auto write = [&](const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the generator reads it.
        std::ofstream(tmp / name) << text;
        return (tmp / name).string();
    };
    // A small manifest with each kind of entry: images, an atlas, a particle definition and both
    // sound formats.
    std::string full = write(
        "full.manifest",
        "group name=g model=50,50,0.2 princess=2\n"
        "image \"p/face.png\" size=80x100 draw=spa_face group=g at=50,50\n"
        "image \"p/button.png\" size=120x50 draw=word_button text=\"Yes\"\n"
        "atlas \"p/bee.plist\" sheet=\"bee.png\" frames=\"bee%d.png\" n=1..2 size=40x30 draw=bee\n"
        "particle \"p/s.plist\" texture=\"s.png\" preset=stars tex=star texsize=16x16\n"
        "sound \"s/c.mp3\" synth=pop\n"
        "sound \"s/w.wav\" synth=voice voice=\"Wow!\"\n");
    std::string part = write("part.manifest",
                             "image \"p/button.png\" size=120x50 draw=word_button text=\"Yes\"\n");
    auto run = [&](const std::string& man, const std::string& out) {
        // Paths are quoted because the temporary folder may contain spaces. The stamp lies beside
        // the output folder, not in it, so it does not appear in the file lists compared below.
        std::string cmd = std::string("\"") + ASSETGEN_BINARY + "\" --manifest \"" + man +
                          "\" --out \"" + (tmp / out).string() + "\" --stamp \"" +
                          (tmp / (out + ".stamp")).string() + "\" > /dev/null";
        return std::system(cmd.c_str());
    };
    ASSERT_EQ(run(full, "one"), 0);
    ASSERT_EQ(run(full, "two"), 0);
    auto files = filesOnDisk((tmp / "one").string());
    // Two images, the atlas plist and its sheet, the particle plist and its texture, and two
    // sounds make 8.
    EXPECT_EQ(files.size(), 8u);
    // The lists are compared first, because the loop below visits just the files of the first run.
    EXPECT_EQ(files, filesOnDisk((tmp / "two").string()));
    for (const auto& f : files)
        EXPECT_EQ(readBytes(tmp / "one" / f), readBytes(tmp / "two" / f))
            << f << " differs between runs";
    // Writes into the folder of the first full run, so the seven files that this manifest no
    // longer lists must disappear.
    ASSERT_EQ(run(part, "one"), 0);
    EXPECT_EQ(filesOnDisk((tmp / "one").string()), std::set<std::string>{"p/button.png"});
    // A drawing name the generator does not know must end in a nonzero exit status.
    EXPECT_NE(run(write("bad.manifest", "image \"x.png\" size=10x10 draw=nothing\n"), "bad"), 0);
    fs::remove_all(tmp);
}

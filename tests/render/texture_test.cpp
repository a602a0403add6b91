// Pictures: PNG reading in every colour type, damaged and oversized files,
// the texture cache's keys, removal and reload.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include "RenderTest.h"
#include "eng/Files.h"
#include "eng/Scene.h"
#include "eng/Sprite.h"
#include "eng/Texture.h"
#include "eng/TextureCache.h"

using namespace eng;
using namespace render_testing;

namespace {

// --- hand-made PNG files ---------------------------------------------------------------

void be32(std::string& out, std::uint32_t v) {
    // The shifts run 24, 16, 8, 0, so the most significant byte goes out first, as PNG requires
    // for lengths, sizes and checksums: 4097 (0x1001) becomes 00 00 10 01.
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(static_cast<char>((v >> s) & 0xff));
}

// Lays out length, type, data, CRC. The length counts the data alone, while the CRC covers type
// and data, which is why those two are joined in body first. The type must have four characters,
// since exactly four are read from it.
void chunk(std::string& out, const char* type, const std::string& data) {
    be32(out, static_cast<std::uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    be32(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                               static_cast<uInt>(body.size()))));
}

// n is the buffer's capacity on the way into compress2 and the compressed length on the way out.
// compressBound gives the worst case, so the buffer is big enough even for data that does not
// shrink, and the final resize cuts off the unused tail.
std::string deflate(const std::string& raw) {
    uLongf n = compressBound(static_cast<uLong>(raw.size()));
    std::string out(n, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(raw.data()),
              static_cast<uLong>(raw.size()), 9);
    out.resize(n);
    return out;
}

// A PNG of the given header whose rows are all zero (filter byte 0 each row);
// `extra` chunks go before the image data.
std::string makePng(std::uint32_t w, std::uint32_t h, int depth, int colourType,
                    std::size_t bytesPerRow, const std::string& extra = {},
                    const std::string& plte = {}) {
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string ihdr;
    be32(ihdr, w);
    be32(ihdr, h);
    ihdr += static_cast<char>(depth);
    ihdr += static_cast<char>(colourType);
    // Compression, filter and interlace method, all zero: deflate, the standard filters, no
    // interlacing. They bring IHDR to its fixed 13 bytes.
    ihdr += std::string(3, '\0');
    chunk(png, "IHDR", ihdr);
    if (!plte.empty()) chunk(png, "PLTE", plte);
    png += extra;
    // The row length comes from the caller and is not checked against width, depth and colour
    // type. The size bomb relies on this: with 0 bytes per row its 100000 rows are only 100000
    // filter bytes, whatever width the header claims.
    const std::string raw(static_cast<std::size_t>(h) * (bytesPerRow + 1), '\0');
    chunk(png, "IDAT", deflate(raw));
    chunk(png, "IEND", "");
    return png;
}

// A PNG of one pixel value in any colour type, through libpng's writer.
std::string libpngWrite(int w, int h, int depth, int type, const std::vector<std::uint8_t>& row,
                        const std::vector<png_color>& palette = {},
                        const std::vector<png_byte>& trns = {}) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // The lambda captures nothing, so it can be passed as a C function pointer; it reaches the
    // output string through the io pointer given here.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep d, png_size_t n) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(d), n);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), depth, type,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Palette and transparency must be set before png_write_info, which writes their chunks ahead
    // of the image data. Each tRNS entry is the alpha of the palette entry with the same index.
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    if (!trns.empty()) png_set_tRNS(png, info, trns.data(), static_cast<int>(trns.size()), nullptr);
    png_write_info(png, info);
    // The same row is written h times, so it must hold one full packed row: 8 bytes for one 16-bit
    // RGBA pixel, a single byte for two 1-bit grey pixels.
    for (int y = 0; y < h; ++y)
        png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// All pixels of a case are equal, so checking (0, 0) with no tolerance is enough. Grey is copied
// to three channels, a set 1-bit sample widens to 255, and a missing alpha becomes 255. 16-bit
// samples are stored high byte first, so the pair 10, 0 reads as 10. In the palette case both
// pixels use index 1, which takes colour {200, 100, 0} from the palette and 128 from the
// transparency list.
TEST(PngTest, EveryColourTypeReadsAsStraightRgba) {
    struct Case {
        const char* what;
        std::string file;
        Rgba want;
    } cases[] = {
        {"RGBA 8",
         libpngWrite(2, 2, 8, PNG_COLOR_TYPE_RGBA, {10, 20, 30, 40, 10, 20, 30, 40}),
         {10, 20, 30, 40}},
        {"RGB 8",
         libpngWrite(2, 2, 8, PNG_COLOR_TYPE_RGB, {10, 20, 30, 10, 20, 30}),
         {10, 20, 30, 255}},
        {"grey 8", libpngWrite(2, 2, 8, PNG_COLOR_TYPE_GRAY, {77, 77}), {77, 77, 77, 255}},
        {"grey + alpha 8",
         libpngWrite(2, 2, 8, PNG_COLOR_TYPE_GRAY_ALPHA, {77, 9, 77, 9}),
         {77, 77, 77, 9}},
        {"grey 1 bit", libpngWrite(2, 2, 1, PNG_COLOR_TYPE_GRAY, {0xff}), {255, 255, 255, 255}},
        {"RGBA 16",
         libpngWrite(1, 1, 16, PNG_COLOR_TYPE_RGBA, {10, 0, 20, 0, 30, 0, 255, 255}),
         {10, 20, 30, 255}},
        {"palette with transparency",
         libpngWrite(2, 1, 8, PNG_COLOR_TYPE_PALETTE, {1, 1}, {{0, 0, 0}, {200, 100, 0}},
                     {255, 128}),
         {200, 100, 0, 128}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        auto img = decodePng(c.file.data(), c.file.size(), &why);
        ASSERT_TRUE(img) << why;
        EXPECT_TRUE(near(pixelAt(*img, 0, 0), c.want, 0));
    }
}

// The pattern gives every pixel a different alpha, some very low: byte 7 is 7 * 37 = 259, which
// wraps to 3. Colours under such an alpha would not survive a trip through premultiplied form, so
// exact equality also shows that both directions keep straight alpha.
TEST(PngTest, EncodeDecodeRoundTripIsExact) {
    Image img(3, 2);
    for (std::size_t i = 0; i < img.rgba.size(); ++i)
        img.rgba[i] = static_cast<std::uint8_t>(i * 37);
    auto png = encodePng(img);
    ASSERT_TRUE(png);
    auto back = decodePng(png->data(), png->size());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 3);
    EXPECT_EQ(back->height, 2);
    EXPECT_EQ(back->rgba, img.rgba);
    // An image without pixels gives no PNG at all, not an empty file.
    EXPECT_FALSE(encodePng(Image{}));
}

TEST(PngTest, BadFilesAreRefusedWithAReason) {
    const std::string good =
        libpngWrite(4, 4, 8, PNG_COLOR_TYPE_RGB, std::vector<std::uint8_t>(12, 9));
    std::string badCrc = good;
    // Signature 8, length 4, type 4 and data 13 put the stored CRC at offsets 29 to 32, so this
    // flips bits in the checksum itself and leaves the header fields as they were.
    badCrc[30] ^= 0x55;  // inside IHDR: its CRC no longer matches
    struct Case {
        const char* what;
        std::string file;
        const char* reason;
    } cases[] = {
        {"empty", "", "not a PNG"},
        {"not a PNG", "GIF89a this is not it", "not a PNG"},
        {"truncated", good.substr(0, good.size() / 2), "damaged"},
        {"signature only", good.substr(0, 8), "damaged"},
        {"bad checksum", badCrc, "damaged"},
        {"wider than 4096", makePng(4097, 1, 8, 0, 4097), "too large"},
        {"higher than 4096", makePng(1, 4097, 8, 0, 1), "too large"},
        // A few hundred bytes that claim 100000 x 100000 RGBA (40 GB).
        {"decompression bomb by size", makePng(100000, 100000, 8, 6, 0), "too large"},
    };
    // The reason is matched as part of the message, so the full text may say more. A bare
    // signature counts as damaged, not as a foreign file. The 4097 cases carry complete image
    // data, which leaves their size, one past the limit, as the only ground for refusal.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        EXPECT_FALSE(decodePng(c.file.data(), c.file.size(), &why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
}

TEST(PngTest, HugeCompressedTextIsNeverInflated) {
    // A zTXt chunk that would inflate to 64 MB: skipped unread, the picture loads.
    std::string text("Comment\0\0", 9);
    // A zTXt chunk is the keyword, a zero byte, a zero for the deflate method, then the compressed
    // text. The explicit length of 9 above keeps both zeros, which a plain C string would lose.
    text += deflate(std::string(64u << 20, 'a'));
    std::string ztxt;
    chunk(ztxt, "zTXt", text);
    // The text chunk goes before IDAT, so the reader has to get past it to reach the pixels.
    // Colour type 2 is RGB: two pixels make 6 bytes per row, and with no alpha stored the zero
    // pixels read as opaque black.
    const std::string file = makePng(2, 2, 8, 2, 6, ztxt);
    std::string why;
    auto img = decodePng(file.data(), file.size(), &why);
    ASSERT_TRUE(img) << why;
    EXPECT_TRUE(near(pixelAt(*img, 1, 1), {0, 0, 0, 255}, 0));
}

// --- the texture cache -----------------------------------------------------------------

using TextureCacheTest = RenderTest;

// A short name and the full path of the same file must meet in one entry; keyed by the name as
// given, the count would be 2.
TEST_F(TextureCacheTest, KeyedByResolvedPath) {
    writePicture("a.png", solid(2, 2, {1, 2, 3, 255}));
    auto& cache = TextureCache::instance();
    Texture2D* t = cache.addImage("a.png");
    EXPECT_EQ(cache.addImage(assetDir() + "a.png"), t);
    EXPECT_EQ(cache.textureForKey("a.png"), t);
    EXPECT_EQ(cache.count(), 1u);
    EXPECT_EQ(t->size(), (Size{2, 2}));
}

// Failed loads leave no cache entry, yet the second request for a name must hand back the same
// placeholder and add no further report. The three names cover a file that is not there, a valid
// signature followed by junk, and a well-formed picture wider than the 4096 limit.
TEST_F(TextureCacheTest, MissingOrDamagedPicturesShowThePlaceholderAndAreReportedOnce) {
    writeText("damaged.png", "\x89PNG\r\n\x1a\n garbage");
    writeText("big.png", makePng(5000, 2, 8, 0, 5000));
    for (const char* name : {"absent.png", "damaged.png", "big.png"}) {
        SCOPED_TRACE(name);
        // Each name's counts must start from zero, or the warnings of the names before it would
        // add up.
        events.clear();
        Texture2D* a = TextureCache::instance().addImage(name);
        Texture2D* b = TextureCache::instance().addImage(name);
        EXPECT_TRUE(a->isPlaceholder());
        EXPECT_EQ(a, b);
        EXPECT_EQ(events.count(EventKind::AssetMissing, assetDir() + name), 1u);
        EXPECT_EQ(events.count(EventKind::Warning), 1u);
    }
    EXPECT_EQ(TextureCache::instance().count(), 0u) << "failures are not cached";
    // Once the file is there it loads.
    writePicture("absent.png", solid(2, 2, {9, 9, 9, 255}));
    // No removal is needed first: as the failure was not cached, the same name goes back to the
    // disk.
    EXPECT_FALSE(TextureCache::instance().addImage("absent.png")->isPlaceholder());
}

// Overwriting a file does not touch the cache; only removing the key makes the next create read
// the disk. Removal drops the cache's hold and not the texture, so old and new content can be on
// screen together.
TEST_F(TextureCacheTest, RemoveOneReloadsFromTheFileOnNextUse) {
    writePicture("p.png", solid(2, 2, {255, 0, 0, 255}));
    Scene* scene = runScene();
    Sprite* old = Sprite::create("p.png");
    old->setPosition(10, 10);
    scene->addChild(old);
    writePicture("p.png", solid(2, 2, {0, 255, 0, 255}));
    EXPECT_EQ(Sprite::create("p.png")->texture(), old->texture()) << "cached";
    TextureCache::instance().removeTextureForKey("p.png");
    Sprite* fresh = Sprite::create("p.png");
    fresh->setPosition(20, 10);
    scene->addChild(fresh);
    const Image f = frame();
    EXPECT_TRUE(near(pixelUp(f, 10, 10), {255, 0, 0, 255})) << "the old sprite keeps its texture";
    EXPECT_TRUE(near(pixelUp(f, 20, 10), {0, 255, 0, 255}));
}

// The sprite in the running scene holds used.png, while unused.png is loaded straight into the
// cache and has no other lasting holder.
TEST_F(TextureCacheTest, RemoveUnusedDropsOnlyWhatNobodyShows) {
    writePicture("used.png", solid(2, 2, {1, 1, 1, 255}));
    writePicture("unused.png", solid(2, 2, {1, 1, 1, 255}));
    Scene* scene = runScene();
    scene->addChild(Sprite::create("used.png"));
    TextureCache::instance().addImage("unused.png");
    tick();  // the pool lets go of what it held
    TextureCache::instance().removeUnusedTextures();
    EXPECT_NE(TextureCache::instance().textureForKey("used.png"), nullptr);
    EXPECT_EQ(TextureCache::instance().textureForKey("unused.png"), nullptr);
}

// The next scene is built before the switch, so shared.png has a holder throughout and is not
// dropped. The tick before it empties the pool, leaving old.png held by the first scene and the
// cache alone.
TEST_F(TextureCacheTest, AScreenChangeDropsThePicturesOnlyTheLeavingScreenShowed) {
    for (const char* name : {"old.png", "shared.png", "new.png"})
        writePicture(name, solid(2, 2, {1, 1, 1, 255}));
    Scene* first = runScene();
    first->addChild(Sprite::create("old.png"));
    first->addChild(Sprite::create("shared.png"));
    tick();
    Scene* next = Scene::create();
    next->addChild(Sprite::create("shared.png"));
    next->addChild(Sprite::create("new.png"));
    director().replaceScene(next);
    tick();
    auto& cache = TextureCache::instance();
    EXPECT_EQ(cache.textureForKey("old.png"), nullptr);
    EXPECT_NE(cache.textureForKey("shared.png"), nullptr);
    EXPECT_NE(cache.textureForKey("new.png"), nullptr);
    // A tick without a change keeps what only the cache holds.
    cache.addImage("old.png");
    // Dropping is tied to the scene change: old.png has no sprite now, yet it must survive an
    // ordinary tick.
    tick();
    EXPECT_NE(cache.textureForKey("old.png"), nullptr);
}

// The sprites are not created again, so the new content has to arrive in the textures they already
// show.
TEST_F(TextureCacheTest, ReloadAllReadsEveryFileAgain) {
    writePicture("p.png", solid(2, 2, {255, 0, 0, 255}));
    writePicture("gone.png", solid(16, 16, {0, 0, 255, 255}));
    Scene* scene = runScene();
    Sprite* s = Sprite::create("p.png");
    s->setPosition(10, 10);
    scene->addChild(s);
    Sprite* g = Sprite::create("gone.png");
    g->setAnchorPoint({0, 0});
    g->setPosition(30, 30);
    scene->addChild(g);
    // Drawing once before the files change proves that red was on screen, so the later green can
    // only come from the reload.
    EXPECT_TRUE(near(pixelUp(frame(), 10, 10), {255, 0, 0, 255}));
    writePicture("p.png", solid(2, 2, {0, 255, 0, 255}));
    std::remove((assetDir() + "gone.png").c_str());
    TextureCache::instance().reloadAllTextures();
    const Image f = frame();
    EXPECT_TRUE(near(pixelUp(f, 10, 10), {0, 255, 0, 255}));
    // Anchored at its lower left on (30, 30), the 16 x 16 picture covers 30 to 45 both ways, so
    // (31, 45) lies in its top row, second column.
    EXPECT_TRUE(near(pixelUp(f, 31, 45), {255, 0, 255, 255})) << "a vanished file: the checker";
    // Only the vanished file warns; the changed one reloads silently.
    EXPECT_EQ(events.count(EventKind::Warning), 1u);
}

}  // namespace

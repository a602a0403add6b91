// assetgen: draws every picture, atlas, particle definition and sound of the game from the
// manifest, into an asset folder, with the relative paths the game opens.
//
//   assetgen --manifest assets.manifest --out build/assets [--stamp FILE] [--jobs N]
//   assetgen --manifest assets.manifest --contact-sheet DIR
//   assetgen --manifest assets.manifest --list
#include <cairo.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Art.h"
#include "Audio.h"
#include "Manifest.h"
#include "Plist.h"
#include "PngWrite.h"

namespace fs = std::filesystem;
using namespace assetgen;

namespace {

// Owns one cairo image surface for its lifetime. Copying is deleted because two owners would
// destroy the same surface twice; pictures that must outlive the code that drew them travel as
// SurfacePtr instead.
struct Surface {
    cairo_surface_t* s = nullptr;
    // Cairo reports a failed create through the surface's status, not through a null pointer. A
    // context made on such a surface carries the error, so draw sees it when it checks the
    // context.
    explicit Surface(int w, int h) : s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)) {}
    ~Surface() { cairo_surface_destroy(s); }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
};

using SurfacePtr = std::shared_ptr<Surface>;

// Runs the named recipe on a fresh, transparent w by h surface and returns the result. The recipe
// gets everything through Pic: the context, the size, the manifest entry, the path and n, the file
// or frame number. An unknown recipe or a cairo error throws, with path at the front of the
// message.
SurfacePtr draw(const Manifest& m, const Entry& e, const std::string& path, int n,
                const std::string& recipe, int w, int h) {
    auto it = recipes().find(recipe);
    if (it == recipes().end()) throw std::runtime_error(path + ": unknown recipe '" + recipe + "'");
    auto surf = std::make_shared<Surface>(w, h);
    cairo_t* cr = cairo_create(surf->s);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
    Pic p;
    p.cr = cr;
    p.w = w;
    p.h = h;
    p.e = &e;
    p.m = &m;
    p.path = path;
    p.n = n;
    it->second(p);
    // Errors on a cairo context stick, so one check after the recipe catches a failure in any of
    // its calls on cr. The status has to be read before cairo_destroy releases the context.
    cairo_status_t st = cairo_status(cr);
    cairo_destroy(cr);
    if (st != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(path + ": cairo: " + cairo_status_to_string(st));
    // Finishes pending drawing, so that the pixels can be read directly from the surface
    // afterwards.
    cairo_surface_flush(surf->s);
    return surf;
}

// What one task produces: files by relative path, and pictures for the contact sheet.
struct Output {
    // Paths here are relative; main puts the output folder in front when it writes them.
    std::vector<std::pair<std::string, std::vector<unsigned char>>> files;
    // Filled only when build is asked to keep pictures. The shared pointers keep the surfaces
    // alive until contactSheets has drawn them.
    std::vector<std::pair<std::string, SurfacePtr>> pictures;
};

// Makes all the files of one asset in memory and leaves the writing to the caller. An image gives
// one PNG, an atlas or a particle gives a PNG and a plist, and a sound gives one audio file. A
// kind that matches no branch gives an empty Output.
Output build(const Manifest& m, const Asset& a, bool keepPictures) {
    Output out;
    const Entry& e = *a.entry;
    auto keep = [&](const std::string& p, SurfacePtr s) {
        out.files.emplace_back(p, encodePng(s->s));
        if (keepPictures) out.pictures.emplace_back(p, s);
    };
    if (e.kind == "image") {
        auto [w, h] = e.size();
        keep(a.path, draw(m, e, a.path, a.n, e.str("draw"), w, h));
    } else if (e.kind == "atlas") {
        auto [w, h] = e.size();
        auto names = Manifest::frameNames(e);
        const int pad = 2;
        // The frames stand in one row with 2 pixels around each, so neighbours do not touch. Three
        // frames of 100 x 50 need 3 * 102 + 2 = 308 by 50 + 4 = 54 pixels.
        int sheetW = static_cast<int>(names.size()) * (w + pad) + pad, sheetH = h + 2 * pad;
        Surface sheet(sheetW, sheetH);
        cairo_t* cr = cairo_create(sheet.s);
        std::vector<AtlasFrame> frames;
        for (size_t i = 0; i < names.size(); ++i) {
            // An expanding entry numbers its frames from nLo: with nLo = 3 the first three are 3,
            // 4 and 5. An entry that does not expand passes 1.
            int frame = e.expands() ? e.nLo + static_cast<int>(i) : 1;
            auto f = draw(m, e, a.path, frame, e.str("draw"), w, h);
            // The same x places the picture and goes into the plist, so the two must stay in step.
            // With w = 100, frame 2 starts at 2 + 2 * 102 = 206.
            int x = pad + static_cast<int>(i) * (w + pad);
            cairo_set_source_surface(cr, f->s, x, pad);
            cairo_paint(cr);
            frames.push_back({names[i], x, pad, w, h});
        }
        cairo_destroy(cr);
        // The sheet was composed on a local surface, while keep takes a SurfacePtr that may
        // outlive this call, so the pixels are copied to a shared surface.
        auto sheetPtr = std::make_shared<Surface>(sheetW, sheetH);
        cairo_t* c2 = cairo_create(sheetPtr->s);
        cairo_set_source_surface(c2, sheet.s, 0, 0);
        cairo_paint(c2);
        cairo_destroy(c2);
        std::string sheetName = e.str("sheet");
        // For an atlas a.path names the plist, so the PNG takes its path from derivedFile. The
        // plist refers to the picture by the entry's own sheet value.
        keep(Manifest::derivedFile(e), sheetPtr);
        std::string text = atlasPlist(frames, sheetName, sheetW, sheetH);
        out.files.emplace_back(a.path, std::vector<unsigned char>(text.begin(), text.end()));
    } else if (e.kind == "particle") {
        Emitter em = emitterPreset(e.str("preset"));
        em.texture = e.str("texture");
        // The preset supplies the starting values, and only keys that the manifest entry really
        // has replace them.
        for (const auto& k : emitterKeys())
            if (e.has(k)) em.values[k] = e.num(k, 0);
        std::string ts = e.str("texsize", "64x64");
        // atoi stops at the 'x', so "64x32" gives 64 and then 32. Without an 'x', find returns
        // npos and npos + 1 wraps to 0, so the whole text is read twice and "32" means 32 x 32.
        int tw = std::atoi(ts.c_str()), th = std::atoi(ts.substr(ts.find('x') + 1).c_str());
        keep(Manifest::derivedFile(e), draw(m, e, a.path, 0, e.str("tex"), tw, th));
        std::string text = particlePlist(em);
        out.files.emplace_back(a.path, std::vector<unsigned char>(text.begin(), text.end()));
    } else if (e.kind == "sound") {
        Sound s = synthesise(e, a.path);
        // The length test comes first because size() - 4 would wrap round on a shorter path. The
        // match is case-sensitive, and whatever does not end in .mp3 is encoded as WAV.
        bool mp3 = a.path.size() > 4 && a.path.compare(a.path.size() - 4, 4, ".mp3") == 0;
        out.files.emplace_back(
            a.path, mp3 ? encodeMp3(s, static_cast<int>(e.num("kbps", 64))) : encodeWav(s));
    }
    return out;
}

// A rough weight used only to order the tasks; the unit means nothing. Pictures count their
// pixels, so a 1000 x 1000 image (1e6) goes after music (3e6) but before other sounds (2e5). An
// atlas counts the size of one frame.
double cost(const Asset& a) {
    const Entry& e = *a.entry;
    if (e.kind == "sound") return e.str("synth") == "music" ? 3e6 : 2e5;
    if (e.kind == "image" || e.kind == "atlas") {
        auto [w, h] = e.size();
        return static_cast<double>(w) * h;
    }
    return 1e4;
}

// Draws one PNG per asset folder, with every picture of that folder as a labelled thumbnail.
void contactSheets(const std::string& dir,
                   std::vector<std::pair<std::string, SurfacePtr>> pictures) {
    std::map<std::string, std::vector<std::pair<std::string, SurfacePtr>>> byFolder;
    for (auto& p : pictures) {
        size_t slash = p.first.rfind('/');
        // A path without a slash is grouped under the empty folder name, which is titled "(asset
        // root)" and saved as root.png.
        std::string folder = slash == std::string::npos ? "" : p.first.substr(0, slash);
        byFolder[folder].push_back(p);
    }
    const int cell = 230, thumb = 200, label = 34, cols = 6, top = 50;
    for (auto& [folder, pics] : byFolder) {
        // The pictures arrive in the order the threads finished, which varies between runs;
        // sorting by path gives the sheet a fixed layout.
        std::sort(pics.begin(), pics.end(), [](auto& a, auto& b) { return a.first < b.first; });
        int count = static_cast<int>(pics.size());
        // Adding cols - 1 rounds the division up: 13 pictures give (13 + 5) / 6 = 3 rows. The
        // sheet is then 6 * 230 = 1380 wide and 50 + 3 * 250 = 800 high.
        int cw = std::min(count, cols) * cell, rows = (count + cols - 1) / cols;
        // The minimum width leaves room for the title when a folder holds one or two pictures.
        int W = std::max(cw, 500), H = top + rows * (thumb + label + 16);
        Surface sheet(W, H);
        cairo_t* cr = cairo_create(sheet.s);
        cairo_set_source_rgb(cr, 0.97, 0.95, 0.97);
        cairo_paint(cr);
        word(cr, folder.empty() ? "(asset root)" : folder, W / 2.0, 24, 22, hex("#9C7FE0"),
             hex("#FFFFFF"), W - 20);
        for (int i = 0; i < count; ++i) {
            // Column and row come from i, and the thumbnail is centred in its cell with 15 pixels
            // either side. Picture 7 is in column 1, row 1: cx = 230 + 15 = 245, cy = 50 + 250 =
            // 300.
            int cx = (i % cols) * cell + (cell - thumb) / 2,
                cy = top + (i / cols) * (thumb + label + 16);
            // Checkerboard behind, so transparency shows.
            for (int yy = 0; yy < thumb; yy += 10)
                for (int xx = 0; xx < thumb; xx += 10) {
                    bool dark = ((xx + yy) / 10) % 2;
                    cairo_set_source_rgb(cr, dark ? 0.85 : 0.93, dark ? 0.85 : 0.93,
                                         dark ? 0.88 : 0.95);
                    cairo_rectangle(cr, cx + xx, cy + yy, 10, 10);
                    cairo_fill(cr);
                }
            cairo_surface_t* s = pics[i].second->s;
            double sw = cairo_image_surface_get_width(s), sh = cairo_image_surface_get_height(s);
            // One factor for both axes keeps the proportions, and the smaller one makes the
            // picture fit. A 400 x 100 picture gets min(0.5, 2) = 0.5 and is drawn 200 x 50; a 50
            // x 50 one is enlarged four times.
            double k = std::min(thumb / sw, thumb / sh);
            cairo_save(cr);
            cairo_translate(cr, cx + (thumb - sw * k) / 2, cy + (thumb - sh * k) / 2);
            cairo_scale(cr, k, k);
            cairo_set_source_surface(cr, s, 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
            // Cuts the folder and its slash: in "ui/buttons", the path "ui/buttons/ok.png" loses
            // 11 characters and leaves "ok.png".
            std::string name = pics[i].first.substr(folder.empty() ? 0 : folder.size() + 1);
            char dims[32];
            std::snprintf(dims, sizeof dims, "%dx%d", static_cast<int>(sw), static_cast<int>(sh));
            cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                                   CAIRO_FONT_WEIGHT_BOLD);
            cairo_set_font_size(cr, 13);
            cairo_text_extents_t ex;
            cairo_text_extents(cr, name.c_str(), &ex);
            // A name wider than 224 pixels is shrunk in proportion: at 448 pixels the size drops
            // from 13 to 6.5. This fs hides the filesystem alias inside the loop.
            double fs = ex.width > cell - 6 ? 13 * (cell - 6) / ex.width : 13;
            cairo_set_font_size(cr, fs);
            // The size may have changed, and the centring below needs the width at the final size.
            cairo_text_extents(cr, name.c_str(), &ex);
            cairo_set_source_rgb(cr, 0.2, 0.15, 0.3);
            cairo_move_to(cr, (i % cols) * cell + (cell - ex.width) / 2, cy + thumb + 15);
            cairo_show_text(cr, name.c_str());
            cairo_set_font_size(cr, 11);
            cairo_text_extents(cr, dims, &ex);
            cairo_set_source_rgb(cr, 0.45, 0.4, 0.5);
            cairo_move_to(cr, (i % cols) * cell + (cell - ex.width) / 2, cy + thumb + 30);
            cairo_show_text(cr, dims);
        }
        cairo_destroy(cr);
        std::string file = folder.empty() ? "root" : folder;
        // Slashes become underscores so that the sheets lie side by side in dir: "ui/buttons" is
        // saved as ui_buttons.png.
        std::replace(file.begin(), file.end(), '/', '_');
        writeFile(dir + "/" + file + ".png", encodePng(sheet.s));
    }
}

// Composes review screens from generated pictures: a layout file of
//   screen NAME
//   layer "path" x y [scale] [opacity]      (centre in design units, y up)
// gives one 768 x 1024 PNG per screen, so overlays can be checked on their base pictures.
void previews(const std::string& layoutFile, const std::string& assetDir, const std::string& dir) {
    std::ifstream in(layoutFile);
    if (!in) throw std::runtime_error("cannot read " + layoutFile);
    std::string line, name;
    std::unique_ptr<Surface> screen;
    cairo_t* cr = nullptr;
    // Saves the screen in progress and does nothing before the first one. It runs at each new
    // screen line and once after the loop, because no further line closes the last screen.
    auto flush = [&] {
        if (!screen) return;
        cairo_destroy(cr);
        writeFile(dir + "/" + name + ".png", encodePng(screen->s));
        screen.reset();
    };
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string kind;
        ls >> kind;
        if (kind == "screen") {
            flush();
            ls >> name;
            screen = std::make_unique<Surface>(768, 1024);
            cr = cairo_create(screen->s);
            cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
            cairo_paint(cr);
        } else if (kind == "layer" && screen) {
            // Layers are painted in file order, later ones on top. A layer line before the first
            // screen line is skipped, and so are lines of any other kind.
            std::string path;
            ls >> std::quoted(path);
            double x = 0, y = 0, scale = 1, alpha = 1;
            ls >> x >> y;
            // A failed read can leave 0 behind, so the default is put back. The stream then stays
            // failed and opacity falls back to 1 too, which means opacity can only be given after
            // a scale.
            if (!(ls >> scale)) scale = 1;
            if (!(ls >> alpha)) alpha = 1;
            cairo_surface_t* img =
                cairo_image_surface_create_from_png((assetDir + "/" + path).c_str());
            // Cairo returns a surface in an error state for a file it cannot read, never a null
            // pointer, so the status is what tells.
            if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS)
                throw std::runtime_error("cannot load " + path);
            double w = cairo_image_surface_get_width(img), h = cairo_image_surface_get_height(img);
            cairo_save(cr);
            // The layout counts y upwards and cairo downwards, so y = 24 lands at 1000. Moving the
            // origin to the layer's centre first makes the scale work about that centre.
            cairo_translate(cr, x, 1024 - y);
            cairo_scale(cr, scale, scale);
            cairo_set_source_surface(cr, img, -w / 2, -h / 2);
            cairo_paint_with_alpha(cr, alpha);
            cairo_restore(cr);
            cairo_surface_destroy(img);
        }
    }
    flush();
}

int usage() {
    std::fprintf(stderr,
                 "usage: assetgen --manifest FILE (--out DIR [--stamp FILE] | --contact-sheet DIR "
                 "| --list) [--jobs N]\n"
                 "       assetgen --out ASSETDIR --preview LAYOUT DIR\n");
    return 2;
}

}  // namespace

// Picks one mode and runs it. Preview comes first and needs no manifest; listing ends before
// anything is drawn; otherwise the assets are built on a thread pool, then stale files are removed
// and contact sheets drawn. The exit code is 0 on success, 1 after an exception and 2 for a bad
// command line.
int main(int argc, char** argv) {
    std::string manifestPath, outDir, stampPath, sheetDir, previewLayout, previewDir;
    bool list = false;
    unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
    cpu_set_t cpus;
    // The affinity mask counts the CPUs this process may run on, which can be fewer than the
    // machine has. If the call fails, the hardware count stands, raised to 1 because it may be
    // reported as 0.
    if (sched_getaffinity(0, sizeof cpus, &cpus) == 0) jobs = std::max(1, CPU_COUNT(&cpus));
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the following argument and moves i past it, so that the loop does not read a value
        // as an option. At the end of the line it gives an empty string, which counts as not
        // given.
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--manifest")
            manifestPath = next();
        else if (a == "--out")
            outDir = next();
        else if (a == "--stamp")
            stampPath = next();
        else if (a == "--contact-sheet")
            sheetDir = next();
        else if (a == "--jobs")
            jobs = static_cast<unsigned>(std::max(1, std::atoi(next().c_str())));
        else if (a == "--list")
            list = true;
        else if (a == "--preview") {
            previewLayout = next();
            previewDir = next();
        } else
            return usage();
    }
    try {
        // Here outDir is where the finished pictures are read from; the screens go to previewDir.
        if (!previewLayout.empty() && !outDir.empty()) {
            previews(previewLayout, outDir, previewDir);
            return 0;
        }
        if (manifestPath.empty() || (outDir.empty() && sheetDir.empty() && !list)) return usage();
        auto t0 = std::chrono::steady_clock::now();
        Manifest m = Manifest::load(manifestPath);
        if (list) {
            for (const auto& f : m.generatedFiles())
                std::puts(f.c_str());
            return 0;
        }
        // The recipes are registered before any thread starts, because the workers look them up in
        // draw without a lock.
        registerPeople();
        registerScenes();
        registerThings();
        {
            // Fontconfig and cairo's font cache set themselves up once, before the threads.
            Surface warm(8, 8);
            cairo_t* cr = cairo_create(warm.s);
            word(cr, "Aa", 4, 4, 6, {1, 1, 1}, {0, 0, 0});
            cairo_destroy(cr);
            haveSpeech();
        }
        const bool sheetsOnly = outDir.empty();
        std::vector<Asset> assets = m.assets();
        // Sounds have no picture, so a run that only wants contact sheets does not synthesise
        // them.
        if (sheetsOnly)
            assets.erase(std::remove_if(assets.begin(), assets.end(),
                                        [](const Asset& a) { return a.entry->kind == "sound"; }),
                         assets.end());
        // Costly tasks start first, so that a long one is not left to run alone at the end while
        // the other threads idle. The stable sort keeps the existing order among equal costs.
        std::stable_sort(assets.begin(), assets.end(),
                         [](const Asset& a, const Asset& b) { return cost(a) > cost(b); });

        std::atomic<size_t> nextTask{0};
        // Guards failure, pictures, written and bytes, which all workers share. Once the threads
        // are joined, main reads them without it.
        std::mutex lock;
        std::exception_ptr failure;
        std::vector<std::pair<std::string, SurfacePtr>> pictures;
        size_t written = 0, bytes = 0;
        auto worker = [&] {
            for (;;) {
                // The atomic increment hands each index to one worker only.
                size_t i = nextTask++;
                if (i >= assets.size()) return;
                try {
                    Output o = build(m, assets[i], !sheetDir.empty());
                    if (!outDir.empty())
                        for (auto& [p, data] : o.files)
                            writeFile(outDir + "/" + p, data);
                    // Taken after drawing, encoding and writing, so the slow work runs in parallel
                    // and only the totals wait.
                    std::lock_guard<std::mutex> g(lock);
                    for (auto& f : o.files)
                        bytes += f.second.size();
                    written += o.files.size();
                    for (auto& p : o.pictures)
                        pictures.push_back(p);
                } catch (...) {
                    // An exception that left the thread function would end the program, so the
                    // first one is stored for main. Moving nextTask to the end stops new tasks,
                    // while those already running finish.
                    std::lock_guard<std::mutex> g(lock);
                    if (!failure) failure = std::current_exception();
                    nextTask = assets.size();
                }
            }
        };
        std::vector<std::thread> pool;
        // There is no point in more threads than tasks: 3 assets with 8 jobs start 3 threads.
        for (unsigned t = 0; t < std::min<size_t>(jobs, assets.size()); ++t)
            pool.emplace_back(worker);
        for (auto& t : pool)
            t.join();
        // Rethrown only after every thread is joined, since destroying a joinable thread ends the
        // program. It also skips the cleanup below, so a failed run leaves the old stamp as it
        // was.
        if (failure) std::rethrow_exception(failure);

        if (!outDir.empty() && !stampPath.empty()) {
            // Remove what an earlier run wrote and this manifest no longer has.
            auto now = m.generatedFiles();
            std::set<std::string> keep(now.begin(), now.end());
            std::ifstream old(stampPath);
            std::string line;
            // The stamp holds one relative path per line. On a first run it cannot be opened, the
            // loop body never runs and nothing is removed.
            while (std::getline(old, line))
                if (!line.empty() && !keep.count(line)) fs::remove(outDir + "/" + line);
            std::string text;
            for (const auto& f : now)
                text += f + "\n";
            // Written after the removals, so if one throws, the old list is still there for the
            // next run.
            writeFile(stampPath, text);
        }
        if (!sheetDir.empty()) contactSheets(sheetDir, pictures);
        double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::printf("assetgen: %zu files, %.1f MB, %.2f s, %u threads%s\n", written, bytes / 1e6,
                    secs, jobs, haveSpeech() ? "" : " (no espeak-ng: words are jingles only)");
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "assetgen: %s\n", ex.what());
        return 1;
    }
    return 0;
}

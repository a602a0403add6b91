// Drawing helpers and the recipe registry shared by every picture of the set.
//
// A recipe draws one picture into a cairo context sized to the picture (origin top left,
// y down, pixels). Pictures that must line up with others (a princess and her overlays)
// draw in a shared design space instead: Pic::enterGroup maps design units (y up) of the
// picture's group onto its pixels, from the picture's `at=`/`in=` position in the manifest,
// and Pic::enterModel then maps one character's model (head centre at 0, head radius 100).
#pragma once

#include <cairo.h>

#include <functional>
#include <map>
#include <string>

#include "Manifest.h"

namespace assetgen {

// Small deterministic generator for scattered details, seeded from a name
// (a picture's path), so every run draws the same bytes.
struct Dice {
    unsigned s;
    explicit Dice(const std::string& seed) : s(2166136261u) {
        for (unsigned char ch : seed)
            s = (s ^ ch) * 16777619u;
    }
    double uni() {
        s = s * 1664525u + 1013904223u;
        return (s >> 8) / 16777216.0;
    }
    double range(double a, double b) { return a + (b - a) * uni(); }
};

struct Rgb {
    double r = 0, g = 0, b = 0;
};

Rgb hex(const char* s);
Rgb mix(Rgb a, Rgb b, double t);
Rgb darker(Rgb c, double f = 0.35);
Rgb lighter(Rgb c, double f = 0.35);

struct Pic {
    cairo_t* cr = nullptr;
    int w = 0, h = 0;
    const Entry* e = nullptr;
    const Manifest* m = nullptr;
    std::string path;
    int n = 0;      // the expanded number, or the frame number of an atlas frame
    double px = 1;  // current user units per picture pixel (for line widths)

    // Scales a nominal W0 x H0 drawing to fit the picture, centred.
    void fit(double w0, double h0);
    // Design space of the picture's group, y up (see above).
    void enterGroup();
    // A model whose origin sits at design point (x, y), `scale` design units per model unit.
    void enterModel(double x, double y, double scale);
    // Outline width of `pixels` picture pixels in the current user units.
    double lw(double pixels = 3.5) const { return pixels * px; }
};

// The picture's centre in its group's design space (resolving `in=` parents).
std::pair<double, double> resolvedPosition(const Manifest& m, const Asset& a);

using Recipe = std::function<void(Pic&)>;
std::map<std::string, Recipe>& recipes();
void registerPeople();
void registerScenes();
void registerThings();

// ---- shapes -----------------------------------------------------------------------------
void setRgb(cairo_t* cr, Rgb c, double a = 1.0);
void roundRect(cairo_t* cr, double x, double y, double w, double h, double r);
void starPath(cairo_t* cr, double cx, double cy, double r1, double r2, int points, double rot = 0);
void heartPath(cairo_t* cr, double cx, double cy, double size);  // y-down pixel space
void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry);
// Fills the current path with a vertical gradient from top to bottom (user y0..y1), then
// outlines it a shade darker. Keeps nothing of the path.
void fillOutlined(Pic& p, Rgb top, Rgb bottom, double y0, double y1, double lwPixels = 3.5);
void fillFlat(Pic& p, Rgb c, double lwPixels = 3.5);
void shine(cairo_t* cr, double cx, double cy, double rx, double ry, double a = 0.55);
void groundShadow(cairo_t* cr, double cx, double cy, double rx, double ry);
// A word in bold DejaVu Sans with an outline, centred, shrunk to fit maxW (pixels, y down).
void word(cairo_t* cr, const std::string& text, double cx, double cy, double size, Rgb fill,
          Rgb outline, double maxW = 1e9);

}  // namespace assetgen

// Full-screen backgrounds (768 x 1024): calm and a little soft so that the princess, the
// pets and the tools stand out in front of them.
#include <cmath>
#include <string>

#include "Art.h"

namespace assetgen {

namespace {

// Fills the full-width band from y0 to y1 with a top-to-bottom gradient. The colour stops sit at
// the ends of the band, so a floor starting at 760 gets its whole colour change within its own
// height. cairo_set_source takes its own reference to the pattern, so the destroy at the end only
// drops ours.
void vertical(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(g, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, g);
    cairo_rectangle(cr, 0, y0, 768, y1 - y0);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

void cloud(Pic& p, double x, double y, double k, double a = 0.9) {
    cairo_t* cr = p.cr;
    cairo_new_path(cr);
    const double bumps[][3] = {
        {-40, 6, 28}, {-10, -12, 36}, {28, -4, 30}, {52, 10, 22}, {0, 14, 30}};
    for (const auto& b : bumps) {
        // Without a new sub-path, cairo_arc would draw a straight line from the end of the
        // previous circle to the start of this one.
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + b[0] * k, y + b[1] * k, b[2] * k, 0, 2 * M_PI);
    }
    // The winding rule merges the overlapping circles into one shape; even-odd would punch holes
    // where two of them cross. Filling them together also keeps the translucent white even, with
    // no denser patches in the overlaps.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    setRgb(cr, {1, 1, 1}, a);
    cairo_fill(cr);
}

// Draws a wavy ridge and fills everything below it down to the bottom edge, so later hills must
// lie further forward. The surface stays between y - amp and y + amp, and phase slides the wave
// sideways so that stacked hills don't run parallel.
void hill(Pic& p, double y, double amp, double phase, Rgb top, Rgb bottom) {
    cairo_t* cr = p.cr;
    cairo_move_to(cr, 0, 1024);
    // 768 is 48 steps of 16, so the last point lands exactly on the right edge. The sine runs
    // through 1.6 pi across the picture, a little less than one full wave.
    for (int x = 0; x <= 768; x += 16)
        cairo_line_to(cr, x, y - amp * std::sin(x / 768.0 * M_PI * 1.6 + phase));
    cairo_line_to(cr, 768, 1024);
    cairo_close_path(cr);
    fillOutlined(p, top, bottom, y - amp, 1024, 3);
}

// Draws a trunk standing on base, then three overlapping circles as the crown. The outer circles
// reach down to 0.33 h above base while the trunk rises to 0.45 h, so the crown hides the trunk's
// top.
void roundTree(Pic& p, double x, double base, double h, Rgb leaf) {
    cairo_t* cr = p.cr;
    roundRect(cr, x - h * 0.06, base - h * 0.45, h * 0.12, h * 0.45, 5);
    fillFlat(p, hex("B8947A"), 3);
    for (int i = 0; i < 3; ++i) {
        // The comparison counts as 0 or 1, so only the middle circle is raised. For h = 300 the
        // centres are 60 apart, the radius is 81 and the middle one sits 54 higher than its
        // neighbours.
        cairo_arc(cr, x + (i - 1) * h * 0.2, base - h * 0.6 - (i == 1) * h * 0.18, h * 0.27, 0,
                  2 * M_PI);
        fillOutlined(p, lighter(leaf, 0.2), leaf, base - h, base - h * 0.3, 3);
    }
}

void pine(Pic& p, double x, double base, double h, Rgb leaf, bool snow) {
    cairo_t* cr = p.cr;
    cairo_rectangle(cr, x - h * 0.05, base - h * 0.15, h * 0.1, h * 0.15);
    setRgb(cr, hex("9A7A62"));
    cairo_fill(cr);
    for (int i = 0; i < 3; ++i) {
        // Each tier sits higher and is narrower than the one before and is painted over it. For h
        // = 100 the tips are 75, 97 and 119 above base, with half-widths of 36, 28 and 20, so the
        // tree ends up taller than h.
        double top = base - h * (0.45 + i * 0.22), w = h * (0.36 - i * 0.08);
        cairo_move_to(cr, x, top - h * 0.3);
        cairo_line_to(cr, x + w, top + h * 0.15);
        cairo_line_to(cr, x - w, top + h * 0.15);
        cairo_close_path(cr);
        fillOutlined(p, lighter(leaf, 0.15), leaf, top - h * 0.3, top + h * 0.15, 3);
        if (snow) {
            cairo_move_to(cr, x, top - h * 0.3);
            // At this height the tier's sloping side is about 0.49 w from the middle, so stopping
            // at 0.45 w keeps the snow just inside the outline.
            cairo_line_to(cr, x + w * 0.45, top - h * 0.08);
            cairo_curve_to(cr, x + w * 0.2, top - h * 0.02, x - w * 0.2, top - h * 0.1,
                           x - w * 0.45, top - h * 0.08);
            cairo_close_path(cr);
            setRgb(cr, {1, 1, 1});
            cairo_fill(cr);
        }
    }
}

// Scatters count flowers whose centres lie between y0 and y1. The petals reach 1.8 r from the
// centre, up to 12.6 pixels, so a flower can stick out a little beyond that band.
void flowers(Pic& p, double y0, double y1, int count, const std::string& seed) {
    Dice d(seed);
    static const char* cs[] = {"F7A8C8", "FFE58A", "CDB6F2", "FFFFFF"};
    for (int i = 0; i < count; ++i) {
        // These are separate declarators, so the dice are always drawn in the order x, y, r.
        // Adding or moving a draw changes which values the later flowers receive.
        double x = d.range(10, 758), y = d.range(y0, y1), r = d.range(4, 7);
        for (int f = 0; f < 5; ++f) {
            double a = f * 2 * M_PI / 5;
            cairo_new_sub_path(p.cr);
            // Neighbouring petal centres are about 1.18 r apart and each petal is 1.6 r wide, so
            // they overlap. All five go into one path and one fill, which keeps the 0.9 opacity
            // from building up in the overlaps.
            cairo_arc(p.cr, x + r * std::cos(a), y + r * std::sin(a), r * 0.8, 0, 2 * M_PI);
        }
        setRgb(p.cr, hex(cs[i % 4]), 0.9);
        cairo_fill(p.cr);
        cairo_arc(p.cr, x, y, r * 0.5, 0, 2 * M_PI);
        setRgb(p.cr, hex("FFC94D"));
        cairo_fill(p.cr);
    }
}

void sparkles(Pic& p, double y0, double y1, int count, const std::string& seed, double a = 0.7) {
    Dice d(seed);
    for (int i = 0; i < count; ++i) {
        starPath(p.cr, d.range(10, 758), d.range(y0, y1), d.range(5, 10), 2, 4);
        setRgb(p.cr, {1, 1, 1}, a);
        cairo_fill(p.cr);
    }
}

// Draws five towers from left to right around cx, tallest in the middle, then the gate on top of
// the central one. All sizes except the outline widths scale with k; the highest roof tip is 290 k
// above base.
void castle(Pic& p, double cx, double base, double k, Rgb wall, Rgb roof) {
    cairo_t* cr = p.cr;
    for (int i = -2; i <= 2; ++i) {
        double h = (i == 0 ? 220 : std::abs(i) == 1 ? 170 : 130) * k, w = (i == 0 ? 80 : 56) * k;
        double x = cx + i * 62 * k - w / 2;
        roundRect(cr, x, base - h, w, h, 6 * k);
        fillOutlined(p, lighter(wall, 0.2), wall, base - h, base, 3);
        // The roof starts 4 k below the top of the wall and overhangs it by 10 k on both sides, so
        // no gap shows between them.
        cairo_move_to(cr, x - 10 * k, base - h + 4 * k);
        cairo_line_to(cr, x + w / 2, base - h - 70 * k);
        cairo_line_to(cr, x + w + 10 * k, base - h + 4 * k);
        cairo_close_path(cr);
        fillOutlined(p, lighter(roof, 0.2), roof, base - h - 70 * k, base - h, 3);
        roundRect(cr, x + w / 2 - 9 * k, base - h + 30 * k, 18 * k, 26 * k, 9 * k);
        fillFlat(p, hex("FFE58A"), 2);
    }
    roundRect(cr, cx - 30 * k, base - 70 * k, 60 * k, 70 * k, 30 * k);
    fillFlat(p, darker(wall, 0.25), 3);
}

void bgTitle(Pic& p) {
    cairo_t* cr = p.cr;
    vertical(cr, 0, 1024, hex("BFE3FA"), hex("FCE4EE"));
    cairo_arc(cr, 620, 170, 150, 0, 2 * M_PI);
    cairo_pattern_t* g = cairo_pattern_create_radial(620, 170, 20, 620, 170, 150);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 0.97, 0.8, 0.9);
    // The glow fades to zero opacity at radius 150, the same radius as the circle being filled, so
    // the circle has no visible edge.
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.97, 0.8, 0);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cloud(p, 120, 120, 1.3);
    cloud(p, 420, 80, 1.0);
    cloud(p, 660, 300, 0.9, 0.8);
    hill(p, 520, 30, 0.5, hex("CFEBD8"), hex("B8E0C6"));
    // Painting order gives the depth here. At x = 384 the back hill's surface is near y = 516, so
    // a castle with its base at 560 stands on that slope, and the two nearer hills are painted
    // afterwards.
    castle(p, 384, 560, 1.0, hex("F7E6F0"), hex("CDB6F2"));
    hill(p, 640, 40, 2.0, hex("BFE8CF"), hex("A3D9B8"));
    hill(p, 780, 30, 1.0, hex("B1E2C2"), hex("98D3AD"));
    flowers(p, 800, 1010, 60, "title");
    sparkles(p, 20, 450, 18, "titlesky");
}

void bgSelection(Pic& p) {
    cairo_t* cr = p.cr;
    vertical(cr, 0, 700, hex("E9DEF7"), hex("F6EAF4"));
    for (int x = 0; x < 768; x += 64)
        for (int y = 20; y < 700; y += 64) {
            // Rows start at 20 and are 64 apart, so y / 64 gives the row number: 20 gives 0 and 84
            // gives 1. Odd rows shift by 32, half the spacing, for a staggered pattern.
            starPath(cr, x + ((y / 64) % 2) * 32 + 16, y, 6, 2.5, 4);
            setRgb(cr, {1, 1, 1}, 0.6);
            cairo_fill(cr);
        }
    // A round window with the night sky, behind the middle princess.
    cairo_arc(cr, 384, 840, 120, 0, 2 * M_PI);
    fillOutlined(p, hex("9C7FE0"), hex("CDB6F2"), 720, 960, 6);
    sparkles(p, 760, 920, 10, "window", 0.9);
    vertical(cr, 700, 1024, hex("F7C8DC"), hex("EDA9C6"));
    ellipsePath(cr, 384, 760, 360, 60);
    setRgb(cr, hex("F9D8E6"));
    cairo_fill(cr);
    // Draws the left curtain for s = -1 and its mirror image for s = 1. Subtracting s times an
    // offset always moves towards the middle: 150 gives x = 150 on the left and x = 618 on the
    // right.
    for (int s = -1; s <= 1; s += 2) {
        double x = s < 0 ? 0 : 768;
        cairo_move_to(cr, x, 0);
        cairo_line_to(cr, x - s * 150, 0);
        cairo_curve_to(cr, x - s * 110, 300, x - s * 60, 500, x - s * 90, 700);
        cairo_line_to(cr, x, 700);
        cairo_close_path(cr);
        fillOutlined(p, hex("F7A8C8"), hex("E07AA8"), 0, 700, 4);
        for (int k = 1; k < 4; ++k) {
            // The three folds start 34, 68 and 102 from the edge and end at 22, 44 and 66, closing
            // up as the curtain narrows from 150 to 90.
            cairo_move_to(cr, x - s * k * 34, 10);
            cairo_curve_to(cr, x - s * k * 28, 300, x - s * k * 16, 500, x - s * k * 22, 690);
            setRgb(cr, hex("E892B8"), 0.8);
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
        }
    }
    // The rail comes last so that it covers the upper ends of the curtains and folds. It runs 10
    // pixels past both sides, which keeps its rounded ends out of the picture.
    roundRect(cr, -10, 0, 788, 40, 10);
    fillFlat(p, hex("FFC94D"), 3);
}

void bgMap(Pic& p) {
    cairo_t* cr = p.cr;
    vertical(cr, 0, 1024, hex("CDEFD9"), hex("B6E3C4"));
    Dice d("map");
    for (int i = 0; i < 30; ++i) {
        ellipsePath(cr, d.range(0, 768), d.range(0, 1024), d.range(30, 80), d.range(14, 30));
        setRgb(cr, hex("C2EAD0"), 0.8);
        cairo_fill(cr);
    }
    // A river across the top and a winding path joining the stations.
    cairo_move_to(cr, -20, 960);
    // y grows downwards, so this curve runs near the lower edge. It begins and ends outside the
    // picture so that the cut ends of the wide stroke don't show.
    cairo_curve_to(cr, 200, 900, 500, 1000, 790, 930);
    setRgb(cr, hex("BFE3FA"));
    cairo_set_line_width(cr, 46);
    cairo_stroke(cr);
    const double pts[][2] = {{706, 665}, {560, 780}, {256, 790}, {179, 527},
                             {387, 466}, {634, 246}, {470, 190}, {275, 274}};
    cairo_move_to(cr, 706, 1024 - 0);
    for (const auto& pt : pts)
        cairo_line_to(cr, pt[0], pt[1]);
    setRgb(cr, hex("F6E7C8"));
    cairo_set_line_width(cr, 40);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Keeps the path so that the narrow dashed line can follow exactly the same route on top of
    // the wide one.
    cairo_stroke_preserve(cr);
    double dash[] = {14, 14};
    cairo_set_dash(cr, dash, 2, 0);
    setRgb(cr, hex("E8CFA0"));
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    // The dash pattern stays set in the cairo context, so it has to be cleared or later strokes on
    // it would be dashed too.
    cairo_set_dash(cr, nullptr, 0, 0);
    for (int i = 0; i < 12; ++i)
        roundTree(p, d.range(20, 748), d.range(60, 1000), d.range(60, 90), hex("8FD3A8"));
    flowers(p, 0, 1024, 70, "mapflowers");
}

void bgRocks(Pic& p) {
    cairo_t* cr = p.cr;
    // The sky can stop at 500 because the first hill's surface never drops below 420 + 70 = 490
    // and the hill fills everything beneath it. Lowering that hill means extending the sky, or an
    // unpainted band could appear.
    vertical(cr, 0, 500, hex("CFE7F7"), hex("F5E8E0"));
    cloud(p, 150, 90, 1.0);
    cloud(p, 560, 140, 0.8);
    hill(p, 420, 70, 0.2, hex("D8C8BC"), hex("C4B2A4"));
    hill(p, 560, 50, 1.6, hex("E2D3C6"), hex("D3C1B2"));
    vertical(cr, 640, 1024, hex("E9DCCD"), hex("DCCAB8"));
    Dice d("pebbles");
    for (int i = 0; i < 40; ++i) {
        ellipsePath(cr, d.range(0, 768), d.range(660, 1020), d.range(6, 18), d.range(4, 10));
        setRgb(cr, hex("C8B6A6"), 0.8);
        cairo_fill(cr);
    }
    for (int i = 0; i < 6; ++i) {
        double x = d.range(30, 740), y = d.range(560, 640);
        ellipsePath(cr, x, y, d.range(30, 60), d.range(20, 36));
        // The gradient range uses 36, the upper limit for a boulder's vertical radius, because the
        // radius actually drawn isn't kept.
        fillOutlined(p, hex("D6CAC0"), hex("BCAEA2"), y - 36, y + 36, 3);
    }
}

void bgForest(Pic& p) {
    cairo_t* cr = p.cr;
    vertical(cr, 0, 1024, hex("DDF3E4"), hex("C2E8CC"));
    // Every second tree stands 40 higher and has a lighter leaf colour, which breaks up the even
    // spacing of 115.
    for (int i = 0; i < 7; ++i)
        roundTree(p, 40 + i * 115, 380 - (i % 2) * 40, 300, i % 2 ? hex("9ED6B0") : hex("8CCBA2"));
    vertical(cr, 560, 1024, hex("BFE6C8"), hex("A9DBB6"));
    for (int i = 0; i < 5; ++i) {
        // Each sunbeam is a slanted triangle, a point at the top edge widening to 70 at the
        // bottom. They are painted after the trees and ground so that the faint light tints both.
        cairo_move_to(cr, 120 + i * 150, 0);
        cairo_line_to(cr, 60 + i * 150, 1024);
        cairo_line_to(cr, 130 + i * 150, 1024);
        cairo_close_path(cr);
        setRgb(cr, hex("FFFBE0"), 0.18);
        cairo_fill(cr);
    }
    Dice d("shrooms");
    for (int i = 0; i < 8; ++i) {
        double x = d.range(20, 748), y = d.range(700, 1000);
        roundRect(cr, x - 5, y - 14, 10, 16, 4);
        fillFlat(p, hex("FFF6E8"), 2);
        // With y pointing down, the angles from pi to 2 pi trace the upper half of the circle,
        // giving a domed cap with its flat side at the top of the stem.
        cairo_arc(cr, x, y - 14, 13, M_PI, 2 * M_PI);
        fillFlat(p, hex("F7A8C8"), 2);
    }
    flowers(p, 620, 1020, 50, "forest");
}

void bgSnow(Pic& p) {
    cairo_t* cr = p.cr;
    vertical(cr, 0, 1024, hex("D8ECFA"), hex("F2F8FE"));
    hill(p, 380, 60, 0.4, hex("F4FAFF"), hex("E2F0FA"));
    for (int i = 0; i < 8; ++i)
        pine(p, 30 + i * 100, 420 + (i % 3) * 20, 180 + (i % 2) * 40, hex("8FC4D8"), true);
    hill(p, 560, 40, 1.7, hex("FFFFFF"), hex("EAF4FC"));
    Dice d("drifts");
    for (int i = 0; i < 10; ++i) {
        // The front hill's surface is never lower than 560 + 40 = 600. Drifts start at 620 with a
        // vertical radius of at most 20, so they stay on its snow.
        ellipsePath(cr, d.range(0, 768), d.range(620, 1020), d.range(40, 90), d.range(10, 20));
        setRgb(cr, hex("DCEBF7"), 0.8);
        cairo_fill(cr);
    }
    sparkles(p, 0, 1024, 40, "snowsky", 0.8);
}

// Lays a chequerboard of 44-pixel tiles on a 48-pixel grid. The 4-pixel gaps are left unpainted,
// so the caller must fill the background first; that colour becomes the joints.
void tiles(Pic& p, double y0, double y1, Rgb a, Rgb b) {
    for (double y = y0; y < y1; y += 48)
        for (double x = 0; x < 768; x += 48) {
            roundRect(p.cr, x + 2, y + 2, 44, 44, 8);
            // The sum of column and row alternates between even and odd. The steps are exact
            // multiples of 48 only when y0 is one too, as with the 0 passed here.
            setRgb(p.cr, (static_cast<int>(x / 48 + y / 48) % 2) ? a : b);
            cairo_fill(p.cr);
        }
}

void bgSpa(Pic& p) {
    cairo_t* cr = p.cr;
    setRgb(cr, hex("E6F6EE"));
    cairo_paint(cr);
    tiles(p, 0, 1024, hex("DDF2E6"), hex("E9F8F0"));
    // An arched window with soft light, a plant and a shelf of towels.
    roundRect(cr, 234, 80, 300, 380, 150);
    fillOutlined(p, hex("FFFFFF"), hex("DCEFFA"), 80, 460, 6);
    cairo_move_to(cr, 384, 90);
    cairo_line_to(cr, 384, 450);
    cairo_move_to(cr, 244, 260);
    cairo_line_to(cr, 524, 260);
    setRgb(cr, hex("CDB6F2"));
    cairo_set_line_width(cr, 8);
    cairo_stroke(cr);
    roundRect(cr, 600, 180, 150, 18, 8);
    fillFlat(p, hex("E8CFB8"), 3);
    for (int i = 0; i < 3; ++i) {
        // The towels reach down to 182 and the shelf begins at 180, so they overlap it slightly
        // and appear to rest on it.
        roundRect(cr, 610 + i * 46, 130, 42, 52, 10);
        fillFlat(p, i % 2 ? hex("F7C8DC") : hex("FFFFFF"), 3);
    }
    roundRect(cr, 40, 520, 90, 90, 20);
    fillFlat(p, hex("F7C8DC"), 3);
    for (int i = 0; i < 5; ++i) {
        cairo_save(cr);
        // Moves the origin to the middle of the pot's upper edge. Each leaf's lower tip lies on
        // that origin, so rotating from -0.9 to 0.9 radians fans the leaves out from one point.
        // Save and restore stop the turns from adding up.
        cairo_translate(cr, 85, 520);
        cairo_rotate(cr, -0.9 + i * 0.45);
        ellipsePath(cr, 0, -50, 16, 50);
        fillFlat(p, hex("8FD3A8"), 3);
        cairo_restore(cr);
    }
    Dice d("bubbles");
    for (int i = 0; i < 14; ++i) {
        double x = d.range(20, 748), y = d.range(20, 700), r = d.range(8, 22);
        cairo_arc(cr, x, y, r, 0, 2 * M_PI);
        setRgb(cr, {1, 1, 1}, 0.6);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        shine(cr, x - r * 0.3, y - r * 0.3, r * 0.2, r * 0.15, 0.8);
    }
}

void bgMakeup(Pic& p) {
    cairo_t* cr = p.cr;
    vertical(cr, 0, 1024, hex("FBE3EE"), hex("F6D3E3"));
    for (int x = 0; x < 768; x += 60) {
        cairo_rectangle(cr, x, 0, 30, 1024);
        setRgb(cr, {1, 1, 1}, 0.25);
        cairo_fill(cr);
    }
    // A big mirror framed with bulbs behind the princess's head.
    roundRect(cr, 150, 360, 470, 620, 220);
    fillOutlined(p, hex("FFE58A"), hex("F2B84D"), 360, 980, 5);
    // The glass is inset by 26 on all four sides, and that margin is what remains visible as the
    // gold frame.
    roundRect(cr, 176, 386, 418, 568, 200);
    fillOutlined(p, hex("EEF7FD"), hex("D6EAF7"), 386, 954, 3);
    cairo_move_to(cr, 240, 470);
    cairo_line_to(cr, 330, 420);
    cairo_move_to(cr, 250, 520);
    cairo_line_to(cr, 380, 440);
    setRgb(cr, {1, 1, 1}, 0.7);
    cairo_set_line_width(cr, 10);
    cairo_stroke(cr);
    for (int i = 0; i < 14; ++i) {
        // Fourteen bulbs have 13 gaps between them, hence the division by 13. The angles run from
        // 1.05 pi to 1.95 pi, where the sine is negative, so the bulbs follow the upper half of an
        // ellipse centred at (385, 620).
        double a = M_PI * (1.05 + i * 0.9 / 13);
        double x = 385 + 236 * std::cos(a), y = 620 + 300 * std::sin(a) * 1.0;
        cairo_arc(cr, x, y, 11, 0, 2 * M_PI);
        fillFlat(p, hex("FFFBE0"), 2.5);
    }
}

void bgDressroom(Pic& p) {
    cairo_t* cr = p.cr;
    vertical(cr, 0, 760, hex("EFE6FA"), hex("F8EEF6"));
    for (int x = 20; x < 768; x += 80) {
        cairo_move_to(cr, x, 0);
        cairo_line_to(cr, x, 760);
        setRgb(cr, {1, 1, 1}, 0.45);
        cairo_set_line_width(cr, 10);
        cairo_stroke(cr);
    }
    vertical(cr, 760, 1024, hex("F7C8DC"), hex("EFB2CC"));
    // Rails of dresses on both sides, behind the panels.
    for (int s = 0; s < 2; ++s) {
        double x0 = s ? 520 : 20, x1 = s ? 748 : 248;
        cairo_move_to(cr, x0, 200);
        cairo_line_to(cr, x1, 200);
        setRgb(cr, hex("C8A878"));
        cairo_set_line_width(cr, 8);
        cairo_stroke(cr);
        static const char* cs[] = {"F7A8C8", "BFE3FA", "B8EBD0", "FFE58A", "CDB6F2"};
        for (int i = 0; i < 4; ++i) {
            // On the left the dresses hang at 50, 105, 160 and 215. Their hems are 64 wide but
            // only 55 apart, so each dress overlaps the one before by 9.
            double x = x0 + 30 + i * 55;
            cairo_move_to(cr, x - 16, 210);
            cairo_line_to(cr, x + 16, 210);
            cairo_line_to(cr, x + 32, 360);
            cairo_line_to(cr, x - 32, 360);
            cairo_close_path(cr);
            // The right rail starts two colours further on, so the left one uses entries 0 to 3
            // and the right one 2, 3, 4 and 0.
            Rgb c = hex(cs[(i + s * 2) % 5]);
            fillOutlined(p, lighter(c, 0.3), c, 210, 360, 3);
        }
    }
    ellipsePath(cr, 384, 830, 260, 60);
    setRgb(cr, hex("FBDDEA"));
    cairo_fill(cr);
    sparkles(p, 0, 700, 20, "dressroom", 0.8);
}

void bgCastleInside(Pic& p) {
    cairo_t* cr = p.cr;
    setRgb(cr, hex("F3E9F4"));
    cairo_paint(cr);
    for (double y = 0; y < 760; y += 40)
        for (double x = ((static_cast<int>(y) / 40) % 2) * 40; x < 768; x += 80) {
            roundRect(cr, x + 2, y + 2, 76, 36, 6);
            setRgb(cr, hex("EADCEC"));
            cairo_fill(cr);
        }
    for (int s = 0; s < 2; ++s) {
        // Window, banner and star share the centre line x + 60, which is 150 on the left and 620
        // on the right. The chandeliers below use those two numbers directly, so both places must
        // change together.
        double x = s ? 560 : 90;
        roundRect(cr, x, 120, 120, 260, 60);
        fillOutlined(p, hex("D8ECFA"), hex("BFE3FA"), 120, 380, 6);
        roundRect(cr, x + 20, 420, 80, 200, 10);
        fillOutlined(p, hex("F7A8C8"), hex("EE6FA3"), 420, 620, 4);
        starPath(cr, x + 60, 500, 22, 9, 5);
        fillFlat(p, hex("FFE58A"), 2.5);
    }
    vertical(cr, 760, 1024, hex("E6D3E6"), hex("D9C2DA"));
    // The carpet widens from 168 at the wall to 432 at the bottom edge, centred on 384, which
    // makes the floor seem to come towards the viewer.
    cairo_move_to(cr, 300, 760);
    cairo_line_to(cr, 468, 760);
    cairo_line_to(cr, 600, 1024);
    cairo_line_to(cr, 168, 1024);
    cairo_close_path(cr);
    fillOutlined(p, hex("F08AA8"), hex("D85E86"), 760, 1024, 4);
    // A small chandelier over each window: the princess's picture covers the
    // middle, where one large one would peek out behind her crown.
    for (double x : {150.0, 620.0}) {
        cairo_move_to(cr, x, 0);
        cairo_line_to(cr, x, 44);
        setRgb(cr, hex("C8A878"));
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
        ellipsePath(cr, x, 60, 46, 14);
        fillOutlined(p, hex("FFE58A"), hex("F2B84D"), 46, 74, 3);
        for (int i = 0; i < 3; ++i) {
            cairo_arc(cr, x - 26 + i * 26, 50, 6, 0, 2 * M_PI);
            fillFlat(p, hex("FFFBE0"), 2);
        }
    }
    sparkles(p, 0, 760, 16, "castle", 0.8);
}

}  // namespace

// Enters each background in the recipe table under its asset name. The drawing functions are
// private to this file, so these entries are the only way to reach them, and a new background
// needs its own line here.
void registerScenes() {
    // This must be a reference, since a plain auto would fill a local copy and leave the shared
    // table unchanged.
    auto& r = recipes();
    r["bg_title"] = bgTitle;
    r["bg_selection"] = bgSelection;
    r["bg_map"] = bgMap;
    r["bg_rocks"] = bgRocks;
    r["bg_forest"] = bgForest;
    r["bg_snow"] = bgSnow;
    r["bg_spa"] = bgSpa;
    r["bg_makeup"] = bgMakeup;
    r["bg_dressroom"] = bgDressroom;
    r["bg_castle_inside"] = bgCastleInside;
}

}  // namespace assetgen

// Buttons, words, tools, icons, items and particle textures. Each draws in the picture's
// own pixels (y down); where a tool's working point matters (a brush tip, a nozzle) the
// drawing puts it where the game looks for it, as the comments say.
#include <cmath>
#include <string>

#include "Art.h"

namespace assetgen {

// Paints one small picture per function through cairo, building shapes from paths that shared
// helpers fill with a gradient and a rim. A recipe function receives a Pic, reads its options from
// the entry p.e and its variant from p.n, and draws back to front, so later shapes hide the seams
// of earlier ones. Shape functions that take a centre, box or scale are shared between a full-size
// picture and its icon. The path and transform live in the cairo context, so each shape has to be
// filled or stroked before the next begins. registerThings runs first, putting the recipes into
// the table under their names.
void drawEarringIcon(Pic& p, int n, double x, double y, double k);
// Callers hand this one and drawGownIcon a context whose y axis has been flipped to grow upwards,
// with p.px divided by the same scale.
void drawHairIcon(Pic& p, int n);
void drawGownIcon(Pic& p, int n);

namespace {

// Looks up a colour option of the picture's entry, with def standing in when the key is absent.
// The string returned by str lives until the end of the full expression, so the pointer given to
// hex stays valid for the call.
Rgb param(const Pic& p, const char* key, const char* def) {
    return hex(p.e->str(key, def).c_str());
}

// Strokes whatever path is current and, as cairo_stroke does, clears it; a caller that wants the
// same line twice has to lay it again. The width goes through p.lw, and the round cap and join
// stay set on the context afterwards.
void stroke(Pic& p, Rgb c, double px, double a = 1.0) {
    setRgb(p.cr, c, a);
    cairo_set_line_width(p.cr, p.lw(px));
    cairo_set_line_cap(p.cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(p.cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(p.cr);
}

// A thick rounded bar with an outline, from (x0, y0) to (x1, y1).
void capsule(Pic& p, double x0, double y0, double x1, double y1, double width, Rgb c) {
    // The width here is in drawing units and does not pass through p.lw, unlike in stroke. The
    // round caps carry the bar width / 2 beyond both end points, so a bar 40 wide from x 0 to 100
    // covers -20 to 120.
    cairo_t* cr = p.cr;
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    setRgb(cr, darker(c));
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The preserved path is stroked a second time in the lighter colour, which is what turns the
    // first stroke into a rim.
    cairo_stroke_preserve(cr);
    setRgb(cr, c);
    // The inner stroke is narrower by p.lw(3) on either side. If that comes to 3 units, a bar 40
    // wide keeps a core of 34; a width of no more than 2 * p.lw(3) would leave no core.
    cairo_set_line_width(cr, width - 2 * p.lw(3));
    cairo_stroke(cr);
}

// Fills a disc whose opacity runs evenly from a0 in the middle to a1 at radius r. With a1 at 0 the
// edge melts away, which is how the halos and soft particles here are made.
void radialDot(cairo_t* cr, double cx, double cy, double r, Rgb c, double a0, double a1) {
    cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(g, 0, c.r, c.g, c.b, a0);
    cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, a1);
    cairo_set_source(cr, g);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_fill(cr);
    // The context holds its own reference to the pattern while it is the source, so this gives
    // back just the one taken at creation.
    cairo_pattern_destroy(g);
}

void panel(Pic& p, double x, double y, double w, double h, double r, Rgb top, Rgb bottom) {
    roundRect(p.cr, x, y, w, h, r);
    fillOutlined(p, top, bottom, y, y + h, 4);
    roundRect(p.cr, x + 8, y + 8, w - 16, h - 16, r - 6);
    setRgb(p.cr, {1, 1, 1}, 0.55);
    cairo_set_line_width(p.cr, 3);
    cairo_stroke(p.cr);
}

// ---- UI ---------------------------------------------------------------------------------

void hand(Pic& p) {
    // From here on the coordinates are those of a 100 by 112 layout and no longer depend on p.w
    // and p.h. Other pictures that call fit work the same way.
    p.fit(100, 112);
    cairo_t* cr = p.cr;
    Rgb skin = hex("FBE0CF"), cuff = hex("9C7FE0");
    // Index finger pointing up; its tip is the top-left of the picture.
    roundRect(cr, 18, 4, 24, 62, 12);
    fillFlat(p, skin);
    // The back of the hand comes after the finger and starts at y 44, so it hides the finger's
    // lower end at y 66 and the two read as one shape.
    cairo_move_to(cr, 20, 50);
    cairo_curve_to(cr, 10, 60, 12, 96, 40, 100);
    cairo_line_to(cr, 78, 100);
    cairo_curve_to(cr, 96, 96, 96, 54, 80, 46);
    cairo_line_to(cr, 42, 44);
    cairo_close_path(cr);
    fillOutlined(p, lighter(skin, 0.2), skin, 44, 100);
    for (int i = 0; i < 3; ++i) {
        cairo_move_to(cr, 48 + i * 12, 48);
        cairo_line_to(cr, 48 + i * 12, 62);
        stroke(p, darker(skin, 0.3), 2.5);
    }
    // The cuff starts at y 96, above the hand's lower edge at y 100, so no gap shows at the wrist.
    roundRect(cr, 30, 96, 56, 14, 6);
    fillFlat(p, cuff);
    shine(cr, 26, 14, 3, 6, 0.7);
}

void nextButton(Pic& p) {
    p.fit(130, 130);
    cairo_t* cr = p.cr;
    cairo_arc(cr, 65, 65, 58, 0, 2 * M_PI);
    fillOutlined(p, hex("8FE0B4"), hex("3E9E6E"), 7, 123);
    // The arrow's shaft runs from x 34 to 66 and y 42 to 66. Its head widens to y 26 to 82 with
    // the tip at (98, 54), so shaft and head share the middle line y 54.
    cairo_move_to(cr, 34, 42);
    cairo_line_to(cr, 66, 42);
    cairo_line_to(cr, 66, 26);
    cairo_line_to(cr, 98, 54);
    cairo_line_to(cr, 66, 82);
    cairo_line_to(cr, 66, 66);
    cairo_line_to(cr, 34, 66);
    cairo_close_path(cr);
    fillFlat(p, hex("FFFFFF"), 3);
    word(cr, "Next", 65, 100, 22, hex("FFFFFF"), hex("2E7A52"), 90);
    shine(cr, 40, 26, 16, 8, 0.45);
}

void barCover(Pic& p) {
    cairo_t* cr = p.cr;
    // The bar fills the tube at x 7..31, y 20..230 from the bottom (its child's place).
    roundRect(cr, 3, 290 - 236, 32, 222, 16);
    fillOutlined(p, hex("FFFFFF"), hex("EDE6F7"), 54, 276);
    // 290 is the height this layout is made for, used to turn a distance from the bottom into y
    // down: 290 - 230 = 60 is the top, and 60 + 210 = 270 lies 20 above the bottom. If the tube
    // moves, the outer shell above has to move with it.
    roundRect(cr, 7, 290 - 230, 24, 210, 12);
    setRgb(cr, hex("CDB6F2"), 0.45);
    cairo_fill(cr);
    starPath(cr, 44, 30, 28, 12, 5);
    fillOutlined(p, hex("FFE58A"), hex("F29E38"), 2, 58);
    shine(cr, 38, 24, 5, 4, 0.7);
    heartPath(cr, 52, 268, 30);
    fillOutlined(p, hex("F7A8C8"), hex("EE6FA3"), 252, 282, 3);
}

void barFill(Pic& p) {
    cairo_t* cr = p.cr;
    roundRect(cr, 1, 1, p.w - 2, p.h - 2, 11);
    // The gradient spans the whole height, gold at the top through pink to violet, so a taller bar
    // stretches the colours and does not repeat them.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, p.h);
    cairo_pattern_add_color_stop_rgb(g, 0, 1.0, 0.79, 0.3);
    cairo_pattern_add_color_stop_rgb(g, 0.5, 0.93, 0.44, 0.64);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.61, 0.5, 0.88);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // Slanted stripes every 24 pixels; the left end lies 10 lower than the right, so they climb to
    // the right whatever the width is.
    for (int y = 10; y < p.h; y += 24) {
        cairo_move_to(cr, 2, y + 10);
        cairo_line_to(cr, p.w - 2, y);
        stroke(p, {1, 1, 1}, 4, 0.35);
    }
    cairo_rectangle(cr, 4, 4, 5, p.h - 8);
    setRgb(cr, {1, 1, 1}, 0.4);
    cairo_fill(cr);
}

void sparkleProbe(Pic& p) {
    starPath(p.cr, p.w / 2.0, p.h / 2.0, p.w * 0.48, p.w * 0.14, 4);
    fillOutlined(p, hex("FFFFFF"), hex("FFE58A"), 0, p.h, 2);
}

void softDot(Pic& p) {
    // The radius stops one pixel short of half the shorter side, so the fade reaches zero before
    // the picture's edge and no hard cut shows.
    radialDot(p.cr, p.w / 2.0, p.h / 2.0, std::min(p.w, p.h) / 2.0 - 1, {1, 1, 1}, 1, 0);
}

void softRect(Pic& p) {
    // Twelve faint layers, each 4 further in, build up a soft edge. The outermost ring has just
    // one layer at 0.12, while the middle has all twelve and reaches 1 - 0.88^12, about 0.78. The
    // last inset is 44, so both sides have to exceed 88 for each layer to have some area.
    for (int i = 0; i < 12; ++i) {
        double inset = i * 4.0;
        roundRect(p.cr, inset, inset, p.w - 2 * inset, p.h - 2 * inset, 40);
        setRgb(p.cr, {1, 1, 1}, 0.12);
        cairo_fill(p.cr);
    }
}

void wordButton(Pic& p) {
    cairo_t* cr = p.cr;
    Rgb c = param(p, "colour", "EE6FA3");
    // The pill keeps a margin of 4 above and below, and a corner radius of half this height makes
    // the ends full half circles.
    double h = p.h - 8;
    roundRect(cr, 4, 4, p.w - 8, h, h / 2);
    fillOutlined(p, lighter(c, 0.35), c, 4, 4 + h);
    roundRect(cr, 16, 10, p.w - 32, h * 0.32, h * 0.16);
    setRgb(cr, {1, 1, 1}, 0.35);
    cairo_fill(cr);
    double tx = p.w / 2.0, maxW = p.w - 36;
    if (p.e->str("icon") == "play") {
        cairo_move_to(cr, 30, p.h / 2.0 - 20);
        cairo_line_to(cr, 64, p.h / 2.0);
        cairo_line_to(cr, 30, p.h / 2.0 + 20);
        cairo_close_path(cr);
        fillFlat(p, hex("FFFFFF"), 3);
        // Shifting the centre by 22 and narrowing the limit by 50 clears the triangle. The text
        // may then run from w / 2 + 22 - (w - 86) / 2 = 65, just past the triangle's tip at 64, to
        // w - 21. Change these two numbers together with the triangle.
        tx += 22;
        maxW -= 50;
    }
    word(cr, p.e->str("text"), tx, p.h / 2.0 + 1, h * 0.5, hex("FFFFFF"), darker(c, 0.4), maxW);
}

// The selection's continue picture: a compact "go on" button that pops up on
// the chosen princess. Sunny yellow reads on every dress; the round badge
// carries her own colour (`colour=`).
void goOnButton(Pic& p) {
    p.fit(190, 96);
    cairo_t* cr = p.cr;
    roundRect(cr, 5, 10, 180, 76, 38);
    fillOutlined(p, hex("FFE58A"), hex("FFC94D"), 10, 86, 4);
    roundRect(cr, 22, 16, 110, 20, 10);
    setRgb(cr, {1, 1, 1}, 0.4);
    cairo_fill(cr);
    const Rgb badge = param(p, "colour", "EE6FA3");
    cairo_arc(cr, 146, 48, 27, 0, 2 * M_PI);
    fillOutlined(p, lighter(badge, 0.3), badge, 21, 75, 3);
    // The triangle's corners average to x 145, close to the badge's centre at 146. A triangle
    // centred by its outer edges would look pushed to the left.
    cairo_move_to(cr, 137, 34);
    cairo_line_to(cr, 161, 48);
    cairo_line_to(cr, 137, 62);
    cairo_close_path(cr);
    fillFlat(p, hex("FFFFFF"), 2.5);
    shine(cr, 136, 33, 8, 4, 0.5);
    // Centred at 65 with at most 98 of width, the words stay within x 16 to 114 and clear of the
    // badge, whose left edge is at 119.
    word(cr, "Go on!", 65, 49, 28, hex("EE6FA3"), hex("FFFFFF"), 98);
}

void iconWordButton(Pic& p) {
    cairo_t* cr = p.cr;
    Rgb c = param(p, "colour", "7CC2EE");
    roundRect(cr, 4, 4, p.w - 8, p.h - 8, 26);
    fillOutlined(p, lighter(c, 0.35), c, 4, p.h - 4);
    // The picture sits at 40 % of the height and the caption at 80 %, so both move with the
    // button's size, while the icon itself keeps a fixed size.
    double cx = p.w / 2.0, cy = p.h * 0.4;
    if (p.e->str("icon") == "star") {
        starPath(cr, cx, cy, 30, 13, 5);
        fillOutlined(p, hex("FFF3B0"), hex("FFC94D"), cy - 30, cy + 30, 3);
    } else {
        // Any icon value other than "star" ends here. i % 2 gives the column and i / 2 the row;
        // squares of 25 at a pitch of 29 span cx - 27 to cx + 27, which keeps the block centred.
        for (int i = 0; i < 4; ++i) {
            roundRect(cr, cx - 27 + (i % 2) * 29, cy - 27 + (i / 2) * 29, 25, 25, 7);
            static const char* cs[] = {"F7A8C8", "FFE58A", "B8EBD0", "CDB6F2"};
            fillFlat(p, hex(cs[i]), 2.5);
        }
    }
    word(cr, p.e->str("text"), cx, p.h * 0.8, 20, hex("FFFFFF"), darker(c, 0.45), p.w - 14);
}

void consentPopup(Pic& p) {
    cairo_t* cr = p.cr;
    panel(p, 6, 6, p.w - 12, p.h - 12, 40, hex("FFFFFF"), hex("EDE6F7"));
    roundRect(cr, 40, 30, p.w - 80, 80, 40);
    fillOutlined(p, hex("CDB6F2"), hex("9C7FE0"), 30, 110);
    word(cr, "Hello, friend!", p.w / 2.0, 70, 40, hex("FFFFFF"), hex("6A4FB0"), p.w - 120);
    const char* lines[] = {"We care about your privacy.", "This game shows ads and counts",
                           "how it is played, to get better.", "Please ask a grown-up, then",
                           "tap \"I agree\" to play."};
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    // The count has to match the lines array. Baselines start at 165 and step by 42, so the fifth
    // line stands at 333; more text needs a taller picture.
    for (int i = 0; i < 5; ++i) {
        cairo_set_font_size(cr, 24);
        cairo_text_extents_t ex;
        cairo_text_extents(cr, lines[i], &ex);
        // Centres the ink and not the pen position. With a picture 400 wide, ink 200 wide and a
        // bearing of 2, the pen starts at 98 and the ink at 100.
        cairo_move_to(cr, (p.w - ex.width) / 2 - ex.x_bearing, 165 + i * 42);
        setRgb(cr, hex("5A4A78"));
        cairo_show_text(cr, lines[i]);
    }
    heartPath(cr, 70, 150, 30);
    fillFlat(p, hex("F7A8C8"), 2.5);
    heartPath(cr, p.w - 70, 150, 30);
    fillFlat(p, hex("F7A8C8"), 2.5);
}

void quitDialog(Pic& p) {
    cairo_t* cr = p.cr;
    panel(p, 6, 6, p.w - 12, p.h - 12, 40, hex("FFFFFF"), hex("FFE3EE"));
    word(cr, "Are you sure", p.w / 2.0, 90, 46, hex("EE6FA3"), hex("FFFFFF"), p.w - 80);
    word(cr, "you want to quit?", p.w / 2.0, 160, 46, hex("EE6FA3"), hex("FFFFFF"), p.w - 80);
    // Yes and No stand on the lower part.
    for (int i = 0; i < 5; ++i) {
        // The stars stand at x 60 to 520, a row whose middle is 290, so it is centred in a picture
        // 580 wide.
        starPath(cr, 60 + i * 115, 222, 8, 3.5, 5);
        setRgb(cr, hex("FFC94D"));
        cairo_fill(cr);
    }
}

void privacyBadge(Pic& p) {
    cairo_t* cr = p.cr;
    roundRect(cr, 3, 3, p.w - 6, p.h - 6, (p.h - 6) / 2.0);
    fillOutlined(p, hex("EDE6F7"), hex("CDB6F2"), 3, p.h - 3);
    // A small moth: the studio's sign.
    for (int s = -1; s <= 1; s += 2) {
        // The two wings meet exactly at x 24, since 24 - 9 + 9 and 24 + 9 - 9 are the same, and
        // the narrow body painted next covers that seam. The s = -1, +1 loop is used throughout
        // for mirrored pairs.
        ellipsePath(cr, 24 + s * 9, p.h / 2.0, 9, 13);
        fillFlat(p, hex("9C7FE0"), 2);
    }
    ellipsePath(cr, 24, p.h / 2.0, 3, 11);
    fillFlat(p, hex("5A4A78"), 1.5);
    word(cr, "Privacy", 72, p.h / 2.0, 20, hex("9C7FE0"), hex("FFFFFF"), 70);
}

void titleText(Pic& p) {
    cairo_t* cr = p.cr;
    const char* letters = "Lunetta";
    static const char* cs[] = {"EE6FA3", "9C7FE0", "F29E38", "3C8FD0",
                               "6CCB9A", "EE6FA3", "9C7FE0"};
    double x = 40;
    // Each letter is placed on its own because colour, size and height change along the word. The
    // 7 has to equal both the length of letters and the number of colours.
    for (int i = 0; i < 7; ++i) {
        std::string ch(1, letters[i]);
        // The first letter is larger, and the rest share one size. Even positions stand at y 128
        // and odd ones at 112, which makes the word bounce.
        double size = i == 0 ? 150 : 118, y = 120 + (i % 2 ? -8 : 8);
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, size);
        cairo_text_extents_t ex;
        cairo_text_extents(cr, ch.c_str(), &ex);
        // word takes the centre of the text, so half the letter's advance is added to the pen
        // position x.
        word(cr, ch, x + ex.x_advance / 2, y, size, hex(cs[i]), hex("FFFFFF"));
        // Moves on by 92 % of the advance to pull the letters together: an advance of 80 moves the
        // pen 73.6.
        x += ex.x_advance * 0.92;
    }
    // A little crown on the L and sparkles around.
    cairo_move_to(cr, 40, 40);
    cairo_line_to(cr, 48, 10);
    cairo_line_to(cr, 64, 28);
    cairo_line_to(cr, 78, 4);
    cairo_line_to(cr, 92, 28);
    cairo_line_to(cr, 108, 10);
    cairo_line_to(cr, 116, 40);
    cairo_close_path(cr);
    fillOutlined(p, hex("FFE58A"), hex("F29E38"), 4, 40, 3);
    word(cr, "Princess Salon", p.w / 2.0, 200, 38, hex("9C7FE0"), hex("FFFFFF"), p.w - 60);
    for (int i = 0; i < 6; ++i) {
        starPath(cr, 30 + i * 110, i % 2 ? 196 : 24, 10, 4, 4);
        setRgb(cr, hex("FFE58A"));
        cairo_fill(cr);
    }
}

void praise(Pic& p) {
    static const char* words[] = {"Amazing!", "Awesome!", "Fabulous!", "Great!", "Wow!"};
    static const char* cs[] = {"EE6FA3", "9C7FE0", "F29E38", "3C8FD0", "6CCB9A"};
    // Picture numbers count from 1, so 1 takes the first word and 6 comes back to it. The
    // remainder keeps its sign in C++, so a number below 1 must not get here; the other (p.n - 1)
    // % tables rely on the same rule.
    int i = (p.n - 1) % 5;
    cairo_t* cr = p.cr;
    starPath(cr, p.w / 2.0, p.h / 2.0, p.w * 0.46, p.h * 0.34, 14);
    fillOutlined(p, hex("FFF3B0"), hex("FFC94D"), 0, p.h, 4);
    word(cr, words[i], p.w / 2.0, p.h / 2.0, 84, hex(cs[i]), hex("FFFFFF"), p.w * 0.78);
}

// ---- particle textures -------------------------------------------------------------------

void confetti(Pic& p) {
    roundRect(p.cr, 2, 3, p.w - 4, p.h - 6, 4);
    Rgb c = param(p, "colour", "F7A8C8");
    fillOutlined(p, lighter(c, 0.3), c, 0, p.h, 0);
}

void heartTex(Pic& p) {
    heartPath(p.cr, p.w / 2.0, p.h / 2.0 + 2, p.w * 0.62);
    fillOutlined(p, hex("FFFFFF"), hex("FFD0E0"), 0, p.h, 0);
    shine(p.cr, p.w * 0.35, p.h * 0.35, p.w * 0.08, p.h * 0.06, 0.9);
}

void starTex(Pic& p) {
    // The halo is laid first at half strength, so the solid star stands on top of its own glow.
    radialDot(p.cr, p.w / 2.0, p.h / 2.0, p.w / 2.0, {1, 1, 1}, 0.5, 0);
    starPath(p.cr, p.w / 2.0, p.h / 2.0, p.w * 0.45, p.w * 0.2, 5);
    setRgb(p.cr, {1, 1, 1});
    cairo_fill(p.cr);
}

void mist(Pic& p) {
    radialDot(p.cr, p.w / 2.0, p.h / 2.0, p.w / 2.0, {1, 1, 1}, 0.9, 0);
}
void glowDot(Pic& p) {
    radialDot(p.cr, p.w / 2.0, p.h / 2.0, p.w / 2.0, {1, 1, 1}, 1, 0);
}

void droplet(Pic& p) {
    // The tip lies 1.5 s above the centre and the round end s below it. The control points stand s
    // to either side, but the curve reaches just three quarters of that, so the drop is 1.5 s
    // wide, or 0.45 of the picture's width.
    double s = p.w * 0.3, x = p.w / 2.0, y = p.h / 2.0;
    cairo_move_to(p.cr, x, y - s * 1.5);
    cairo_curve_to(p.cr, x + s, y, x + s, y + s, x, y + s);
    cairo_curve_to(p.cr, x - s, y + s, x - s, y, x, y - s * 1.5);
    setRgb(p.cr, {1, 1, 1});
    cairo_fill(p.cr);
}

void puff(Pic& p) {
    // Five overlapping soft dots on a ring of radius 9, 72 degrees apart, give the cloud an uneven
    // rim that a single dot would not have.
    for (int i = 0; i < 5; ++i) {
        double a = i * 2 * M_PI / 5;
        radialDot(p.cr, p.w / 2.0 + 9 * std::cos(a), p.h / 2.0 + 9 * std::sin(a), p.w * 0.3,
                  {1, 1, 1}, 0.7, 0);
    }
}

void snowflake(Pic& p) {
    cairo_t* cr = p.cr;
    double cx = p.w / 2.0, cy = p.h / 2.0, r = p.w * 0.44;
    radialDot(cr, cx, cy, r, {1, 1, 1}, 0.4, 0);
    // Six arms 60 degrees apart are gathered into one path, which the single stroke after the loop
    // paints. That leaves the path untouched by any fill or stroke inside the loop.
    for (int i = 0; i < 6; ++i) {
        double a = i * M_PI / 3;
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        // Two twigs leave each arm at 0.6 r, leaning 0.7 radians to either side. Their ends reach
        // about 0.83 r outwards, so the arm's own tip stays the outermost point.
        for (int s = -1; s <= 1; s += 2) {
            double bx = cx + r * 0.6 * std::cos(a), by = cy + r * 0.6 * std::sin(a);
            cairo_move_to(cr, bx, by);
            cairo_line_to(cr, bx + r * 0.3 * std::cos(a + s * 0.7),
                          by + r * 0.3 * std::sin(a + s * 0.7));
        }
    }
    stroke(p, {1, 1, 1}, 4);
}

// ---- map -----------------------------------------------------------------------------------

// A ball gown on a hanger centred at (cx, cy), about 62k wide and 70k tall.
void gownOnHanger(Pic& p, double cx, double cy, double k) {
    cairo_t* cr = p.cr;
    // The hook and the hanger's arms, above the shoulders.
    cairo_move_to(cr, cx, cy - 22 * k);
    cairo_line_to(cr, cx, cy - 27 * k);
    cairo_curve_to(cr, cx, cy - 36 * k, cx + 9 * k, cy - 36 * k, cx + 9 * k, cy - 30 * k);
    stroke(p, hex("7A5FC0"), 4);
    // The arms reach 27k to either side while the shoulders end at 11k, so the hanger still shows
    // after the gown is painted over it.
    cairo_move_to(cr, cx - 27 * k, cy - 12 * k);
    cairo_line_to(cr, cx, cy - 23 * k);
    cairo_line_to(cr, cx + 27 * k, cy - 12 * k);
    stroke(p, hex("7A5FC0"), 5);
    // Bodice with straps and a scooped neck, a narrow waist, a full skirt
    // with a scalloped hem.
    const double top = cy - 16 * k, waist = cy + 1 * k, hem = cy + 28 * k;
    // The outline runs clockwise from the left shoulder: neckline, right side, hem from right to
    // left, then back up the left side with the same offsets negated. A change to one side needs
    // its mirror on the other.
    cairo_move_to(cr, cx - 11 * k, top);
    cairo_line_to(cr, cx - 6 * k, top);
    cairo_curve_to(cr, cx - 4 * k, top + 6 * k, cx + 4 * k, top + 6 * k, cx + 6 * k, top);
    cairo_line_to(cr, cx + 11 * k, top);
    cairo_curve_to(cr, cx + 13 * k, top + 6 * k, cx + 11 * k, waist - 4 * k, cx + 8 * k, waist);
    cairo_curve_to(cr, cx + 20 * k, waist + 8 * k, cx + 29 * k, hem - 8 * k, cx + 31 * k, hem);
    const int scallops = 5;
    // The 62 is twice the 31k at which the skirt's sides end. Five steps of 12.4k lead from cx +
    // 31k to exactly cx - 31k, where the left side takes over; a different width here would kink
    // the outline.
    const double step = 62.0 * k / scallops;
    for (int i = 0; i < scallops; ++i) {
        const double x0 = cx + 31 * k - i * step, x1 = x0 - step;
        // The control points lie 6k below the hem, and the curve itself dips three quarters of
        // that, 4.5k. The gradient below is given the full 6k.
        cairo_curve_to(cr, x0 - step * 0.1, hem + 6 * k, x1 + step * 0.1, hem + 6 * k, x1, hem);
    }
    cairo_curve_to(cr, cx - 29 * k, hem - 8 * k, cx - 20 * k, waist + 8 * k, cx - 8 * k, waist);
    cairo_curve_to(cr, cx - 11 * k, waist - 4 * k, cx - 13 * k, top + 6 * k, cx - 11 * k, top);
    cairo_close_path(cr);
    fillOutlined(p, hex("F7A8C8"), hex("EE6FA3"), top, hem + 6 * k);
    // A gold sash at the waist and a bow; a fold down the skirt.
    roundRect(cr, cx - 10 * k, waist - 3 * k, 20 * k, 6 * k, 3 * k);
    fillOutlined(p, hex("FFE58A"), hex("FFC94D"), waist - 3 * k, waist + 3 * k, 2.5);
    cairo_arc(cr, cx, waist, 3.2 * k, 0, 2 * M_PI);
    fillFlat(p, hex("F29E38"), 0);
    // One fold for either side: s flips the horizontal offsets and leaves the heights alone. The
    // line is translucent, so the skirt's shading shows through it.
    for (int s = -1; s <= 1; s += 2) {
        cairo_move_to(cr, cx + s * 9 * k, waist + 6 * k);
        cairo_curve_to(cr, cx + s * 13 * k, waist + 14 * k, cx + s * 17 * k, hem - 8 * k,
                       cx + s * 18 * k, hem);
        stroke(p, hex("C94F86"), 2.2, 0.55);
    }
    shine(cr, cx - 5 * k, top + 6 * k, 3 * k, 4 * k, 0.55);
}

// Draws the emblem for station n around (cx, cy), with k scaling the shape. Numbers other than 1
// to 3 fall through to the gown, so a station added later shows that until it gets its own case.
void badgeIcon(Pic& p, int n, double cx, double cy, double k) {
    cairo_t* cr = p.cr;
    switch (n) {
        case 1:  // rescue: a heart with a plaster
            heartPath(cr, cx, cy + 4 * k, 54 * k);
            fillOutlined(p, hex("F7A8C8"), hex("EE6FA3"), cy - 24 * k, cy + 28 * k);
            cairo_save(cr);
            cairo_translate(cr, cx, cy);
            // y grows downwards, so a negative angle lifts the right-hand end, here by about 34
            // degrees. The plaster is given around (0, 0) so that it turns about the heart's
            // middle, and the restore below drops both transforms.
            cairo_rotate(cr, -0.6);
            roundRect(cr, -20 * k, -7 * k, 40 * k, 14 * k, 6 * k);
            fillFlat(p, hex("FFE3C8"), 2);
            cairo_restore(cr);
            break;
        case 2:  // spa: bubbles and a drop
            cairo_move_to(cr, cx, cy - 26 * k);
            cairo_curve_to(cr, cx + 22 * k, cy, cx + 18 * k, cy + 22 * k, cx, cy + 22 * k);
            cairo_curve_to(cr, cx - 18 * k, cy + 22 * k, cx - 22 * k, cy, cx, cy - 26 * k);
            fillOutlined(p, hex("BFE3FA"), hex("3C8FD0"), cy - 26 * k, cy + 22 * k);
            // The bubbles stand at -22k, 0 and 22k; i % 2 is 1 just for the middle one, which
            // therefore sits 8k higher.
            for (int i = 0; i < 3; ++i) {
                cairo_arc(cr, cx + (i - 1) * 22 * k, cy - 26 * k - (i % 2) * 8 * k, 7 * k, 0,
                          2 * M_PI);
                fillFlat(p, hex("FFFFFF"), 2);
            }
            break;
        case 3:  // makeup: a lipstick
            roundRect(cr, cx - 14 * k, cy, 28 * k, 28 * k, 4 * k);
            fillOutlined(p, hex("FFE58A"), hex("F29E38"), cy, cy + 28 * k);
            // The left edge ends at 18k and the right at 30k above the case, giving the slanted
            // cut of a lipstick.
            cairo_move_to(cr, cx - 11 * k, cy);
            cairo_line_to(cr, cx - 11 * k, cy - 18 * k);
            cairo_line_to(cr, cx + 11 * k, cy - 30 * k);
            cairo_line_to(cr, cx + 11 * k, cy);
            cairo_close_path(cr);
            fillOutlined(p, hex("F7A8C8"), hex("C94F86"), cy - 30 * k, cy);
            break;
        default:  // dress-up: a ball gown on a hanger
            gownOnHanger(p, cx, cy, k);
    }
}

void station(Pic& p) {
    cairo_t* cr = p.cr;
    static const char* cs[] = {"F7A8C8", "BFE3FA", "FFE58A", "CDB6F2"};
    // The ring colour wraps after four stations, whereas badgeIcon and the number receive p.n as
    // it is. Station 5 would have the first colour, the gown and the digit 5.
    Rgb c = hex(cs[(p.n - 1) % 4]);
    cairo_arc(cr, 75, 72, 66, 0, 2 * M_PI);
    fillOutlined(p, hex("FFFFFF"), c, 6, 138, 4);
    cairo_arc(cr, 75, 72, 54, 0, 2 * M_PI);
    fillOutlined(p, lighter(c, 0.5), c, 18, 126, 3);
    badgeIcon(p, p.n, 75, 64, 1.1);
    cairo_arc(cr, 118, 118, 22, 0, 2 * M_PI);
    fillOutlined(p, hex("FFE58A"), hex("F29E38"), 96, 140, 3);
    word(cr, std::to_string(p.n), 118, 118, 28, hex("FFFFFF"), hex("B06A10"));
    shine(cr, 52, 36, 14, 8, 0.5);
}

void stationLock(Pic& p) {
    cairo_t* cr = p.cr;
    // Same centre and radius as the outer ring in station, so laid over that picture at the same
    // place and size the grey veil covers the medal exactly. Keep the two in step.
    cairo_arc(cr, 75, 72, 66, 0, 2 * M_PI);
    setRgb(cr, hex("6A6478"), 0.55);
    cairo_fill(cr);
    // With y down, the angles from pi to 2 pi trace the upper half of the circle, the shackle's
    // bow. Its ends at y 58 disappear under the body, which starts at 56 and is drawn next.
    cairo_arc(cr, 75, 58, 20, M_PI, 2 * M_PI);
    stroke(p, hex("8A8498"), 10);
    roundRect(cr, 48, 56, 54, 44, 10);
    fillOutlined(p, hex("FFE58A"), hex("F29E38"), 56, 100);
    cairo_arc(cr, 75, 74, 6, 0, 2 * M_PI);
    setRgb(cr, hex("8A5A10"));
    cairo_fill(cr);
    // No colour is set in between, so the slot keeps the brown of the round keyhole above it.
    cairo_rectangle(cr, 72, 76, 6, 12);
    cairo_fill(cr);
}

// Draws a tree standing on y = base and close to h tall: the middle crown's centre is 0.55 h +
// 0.18 h up and its radius is 0.26 h, which puts the top at 0.99 h. For h = 100 the crowns are
// centred 55, 73 and 55 above the base.
void tree(Pic& p, double x, double base, double h, Rgb leaf) {
    cairo_t* cr = p.cr;
    roundRect(cr, x - h * 0.07, base - h * 0.4, h * 0.14, h * 0.4, 4);
    fillFlat(p, hex("A67C5B"), 3);
    for (int i = 0; i < 3; ++i) {
        // (i == 1) counts as 1 for the middle crown and 0 for its neighbours. The side crowns
        // reach down to 0.29 h, below the trunk's top at 0.4 h, so the trunk's end is hidden.
        cairo_arc(cr, x + (i - 1) * h * 0.18, base - h * 0.55 - (i == 1) * h * 0.18, h * 0.26, 0,
                  2 * M_PI);
        fillOutlined(p, lighter(leaf, 0.2), leaf, base - h, base - h * 0.3, 3);
    }
}

void decorCastle(Pic& p) {
    p.fit(230, 210);
    cairo_t* cr = p.cr;
    groundShadow(cr, 115, 200, 100, 10);
    for (int i = 0; i < 3; ++i) {
        // The towers start at x 30, 100 and 170 and are 50 wide. The middle one begins at y 40 and
        // the others at 80; the roof adds 40 above that, so the middle roof's peak touches y 0.
        double x = 30 + i * 70, top = i == 1 ? 40 : 80;
        roundRect(cr, x, top, 50, 200 - top, 6);
        fillOutlined(p, hex("FFF3F8"), hex("F7C8DC"), top, 200);
        cairo_move_to(cr, x - 8, top + 4);
        cairo_line_to(cr, x + 25, top - 40);
        cairo_line_to(cr, x + 58, top + 4);
        cairo_close_path(cr);
        fillOutlined(p, hex("CDB6F2"), hex("9C7FE0"), top - 40, top);
        roundRect(cr, x + 17, top + 30, 16, 22, 8);
        fillFlat(p, hex("FFE58A"), 2.5);
    }
    roundRect(cr, 92, 150, 46, 50, 22);
    fillFlat(p, hex("B98AD8"), 3);
    cairo_move_to(cr, 100, 0);
    cairo_line_to(cr, 100, 20);
    stroke(p, hex("9C7FE0"), 3);
    cairo_move_to(cr, 100, 2);
    cairo_line_to(cr, 122, 8);
    cairo_line_to(cr, 100, 14);
    fillFlat(p, hex("EE6FA3"), 2);
}

void decorWardrobe(Pic& p) {
    p.fit(150, 150);
    cairo_t* cr = p.cr;
    groundShadow(cr, 75, 142, 60, 7);
    roundRect(cr, 20, 14, 110, 126, 16);
    fillOutlined(p, hex("F7C8DC"), hex("E79BBE"), 14, 140);
    cairo_move_to(cr, 75, 22);
    cairo_line_to(cr, 75, 134);
    stroke(p, darker(hex("E79BBE")), 3);
    for (int s = -1; s <= 1; s += 2) {
        cairo_arc(cr, 75 + s * 10, 80, 4, 0, 2 * M_PI);
        fillFlat(p, hex("FFC94D"), 2);
    }
    heartPath(cr, 75, 6, 26);
    fillFlat(p, hex("EE6FA3"), 2.5);
}

void decorForest(Pic& p) {
    p.fit(220, 180);
    groundShadow(p.cr, 110, 172, 100, 8);
    tree(p, 50, 172, 130, hex("6CCB9A"));
    tree(p, 165, 172, 140, hex("3E9E6E"));
    // Painted last and with its base 4 lower than the others, so this tree stands in front of the
    // two behind it.
    tree(p, 108, 176, 170, hex("8FD98B"));
}

void decorPony(Pic& p) {
    p.fit(170, 150);
    cairo_t* cr = p.cr;
    Rgb c = hex("FFFFFF");
    groundShadow(cr, 85, 142, 60, 7);
    // The legs come before the body. They start at y 90, inside the body's span of 60 to 116, so
    // their rounded tops are hidden.
    for (int i = 0; i < 4; ++i)
        capsule(p, 50 + i * 24, 90, 48 + i * 24, 138, 14, c);
    ellipsePath(cr, 85, 88, 52, 28);
    fillOutlined(p, c, hex("EDE6F7"), 60, 116);
    capsule(p, 122, 76, 136, 40, 26, c);
    ellipsePath(cr, 144, 36, 22, 16);
    fillFlat(p, c);
    cairo_move_to(cr, 130, 18);
    cairo_curve_to(cr, 112, 30, 110, 60, 118, 80);
    stroke(p, hex("F7A8C8"), 10);
    cairo_move_to(cr, 36, 86);
    cairo_curve_to(cr, 12, 90, 12, 120, 24, 128);
    stroke(p, hex("CDB6F2"), 10);
    cairo_arc(cr, 148, 32, 3.5, 0, 2 * M_PI);
    setRgb(cr, hex("2A2030"));
    cairo_fill(cr);
    cairo_move_to(cr, 150, 20);
    cairo_line_to(cr, 160, 2);
    cairo_line_to(cr, 156, 22);
    fillFlat(p, hex("FFE58A"), 2);
}

// Draws a lumpy stone filling roughly rx by ry around its centre. The seed decides the outline, so
// stones that stand together are given different seeds.
void boulder(Pic& p, double cx, double cy, double rx, double ry, Rgb c, unsigned seed) {
    cairo_t* cr = p.cr;
    Dice d(std::to_string(seed));
    cairo_new_sub_path(cr);
    const int k = 9;
    double px[k], py[k];
    for (int i = 0; i < k; ++i) {
        // Nine corners 40 degrees apart, each pushed in or out to between 0.85 and 1.05 of the
        // radius.
        double a = i * 2 * M_PI / k, r = d.range(0.85, 1.05);
        px[i] = cx + rx * r * std::cos(a);
        // A positive sine means below the centre here, since y grows downwards. That half is
        // squeezed to 0.9, so the stone gets a flatter underside.
        py[i] = cy + ry * r * std::sin(a) * (std::sin(a) > 0 ? 0.9 : 1.0);
    }
    // The outline goes from the middle of one side to the middle of the next, so it has to begin
    // halfway between the last corner and the first.
    cairo_move_to(cr, (px[0] + px[k - 1]) / 2, (py[0] + py[k - 1]) / 2);
    for (int i = 0; i < k; ++i) {
        int j = (i + 1) % k;
        // The corner serves as both control points, so the curve is drawn about three quarters of
        // the way towards it and rounds it off. For i = 8 the next index wraps to 0, which ends
        // the outline at its starting point.
        cairo_curve_to(cr, px[i], py[i], px[i], py[i], (px[i] + px[j]) / 2, (py[i] + py[j]) / 2);
    }
    cairo_close_path(cr);
    fillOutlined(p, lighter(c, 0.2), darker(c, 0.1), cy - ry, cy + ry);
    shine(cr, cx - rx * 0.4, cy - ry * 0.45, rx * 0.22, ry * 0.14, 0.35);
    cairo_move_to(cr, cx + rx * 0.1, cy - ry * 0.2);
    cairo_line_to(cr, cx + rx * 0.25, cy + ry * 0.1);
    cairo_line_to(cr, cx + rx * 0.15, cy + ry * 0.35);
    stroke(p, darker(c, 0.3), 2.5);
}

void decorRocks(Pic& p) {
    p.fit(170, 130);
    groundShadow(p.cr, 85, 120, 80, 8);
    boulder(p, 60, 80, 50, 40, hex("B9AFA8"), 1);
    boulder(p, 120, 90, 40, 32, hex("A89C92"), 2);
    // The smallest stone is drawn last, so it rests on top where the two larger ones meet.
    boulder(p, 90, 50, 34, 28, hex("C8BEB6"), 3);
}

void decorSpa(Pic& p) {
    p.fit(170, 140);
    cairo_t* cr = p.cr;
    groundShadow(cr, 85, 132, 70, 7);
    // The foam comes before the tub. Bubble centres lie at y 58, 50 and 42 with radius 14, so the
    // lowest reach 72 and are cut off cleanly by the tub's rim at 62.
    for (int i = 0; i < 9; ++i) {
        cairo_arc(cr, 28 + i * 15, 58 - (i % 3) * 8, 14, 0, 2 * M_PI);
        fillFlat(p, hex("FFFFFF"), 2.5);
    }
    cairo_move_to(cr, 14, 62);
    cairo_line_to(cr, 156, 62);
    cairo_curve_to(cr, 152, 112, 120, 124, 85, 124);
    cairo_curve_to(cr, 50, 124, 18, 112, 14, 62);
    cairo_close_path(cr);
    fillOutlined(p, hex("BFE3FA"), hex("7CC2EE"), 62, 124);
    // s = 0 gives a foot from x 40 to 36 and s = 1 one from 130 to 134, so the two splay outwards
    // about the middle at 85.
    for (int s = 0; s < 2; ++s)
        capsule(p, 40 + s * 90, 122, 36 + s * 98, 134, 10, hex("FFC94D"));
    heartPath(cr, 85, 20, 26);
    fillFlat(p, hex("F7A8C8"), 2.5);
}

void decorSnow(Pic& p) {
    p.fit(200, 170);
    cairo_t* cr = p.cr;
    ellipsePath(cr, 100, 160, 96, 28);
    fillFlat(p, hex("FFFFFF"), 3);
    cairo_arc(cr, 70, 118, 32, 0, 2 * M_PI);
    fillOutlined(p, hex("FFFFFF"), hex("DDEEFA"), 86, 150);
    cairo_arc(cr, 70, 68, 23, 0, 2 * M_PI);
    fillOutlined(p, hex("FFFFFF"), hex("DDEEFA"), 45, 91);
    for (int s = -1; s <= 1; s += 2) {
        cairo_arc(cr, 70 + s * 8, 63, 3, 0, 2 * M_PI);
        setRgb(cr, hex("2A2030"));
        cairo_fill(cr);
    }
    cairo_move_to(cr, 70, 70);
    cairo_line_to(cr, 90, 74);
    cairo_line_to(cr, 70, 76);
    fillFlat(p, hex("F29E38"), 2);
    // The scarf spans y 84 to 94 and hides the joint where the head, ending at 91, overlaps the
    // body, starting at 86.
    roundRect(cr, 48, 84, 46, 10, 5);
    fillFlat(p, hex("7CC2EE"), 2);
    tree(p, 150, 160, 110, hex("BFE3FA"));
}

// ---- rocks, flies, bees, bushes ------------------------------------------------------------

void wound(Pic& p) {
    cairo_t* cr = p.cr;
    // Just the exact word "bruise" selects the purple colours; a missing or different kind gives
    // the red wound.
    bool bruise = p.e->str("kind") == "bruise";
    ellipsePath(cr, p.w / 2.0, p.h / 2.0, p.w * 0.42, p.h * 0.38);
    cairo_pattern_t* g =
        cairo_pattern_create_radial(p.w / 2.0, p.h / 2.0, 4, p.w / 2.0, p.h / 2.0, p.w * 0.42);
    Rgb c = bruise ? hex("B06A9A") : hex("E8506A");
    // The colour stays strong to 0.7 of the radius and then fades to nothing at 0.42 of the width,
    // so the wound blends into whatever skin lies beneath it.
    cairo_pattern_add_color_stop_rgba(g, 0, c.r, c.g, c.b, 0.95);
    cairo_pattern_add_color_stop_rgba(g, 0.7, c.r, c.g, c.b, 0.6);
    cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    for (int i = 0; i < 4; ++i) {
        // The upper ends are 10 apart and the lower ends 12, so the four marks fan out slightly
        // towards the bottom. These gaps are in pixels, while the starting points follow the
        // picture's size.
        cairo_move_to(cr, p.w * 0.3 + i * 10, p.h * 0.35);
        cairo_line_to(cr, p.w * 0.25 + i * 12, p.h * 0.65);
        stroke(p, bruise ? hex("7E3E6E") : hex("B8304A"), 3, 0.8);
    }
}

void sprayBottle(Pic& p) {
    cairo_t* cr = p.cr;
    // The nozzle points left out of the trigger head (about 48 px from the top).
    roundRect(cr, 34, 58, 66, 78, 18);
    fillOutlined(p, hex("B8EBD0"), hex("6CCB9A"), 58, 136);
    roundRect(cr, 44, 80, 46, 34, 8);
    fillFlat(p, hex("FFFFFF"), 2.5);
    heartPath(cr, 67, 96, 22);
    fillFlat(p, hex("F7A8C8"), 2);
    roundRect(cr, 52, 44, 32, 18, 4);
    fillFlat(p, hex("9C7FE0"), 3);
    // The trigger head is drawn after the collar and overlaps its upper part, so the bottle,
    // collar and head look joined.
    cairo_move_to(cr, 84, 46);
    cairo_line_to(cr, 84, 18);
    cairo_curve_to(cr, 84, 12, 78, 10, 72, 10);
    cairo_line_to(cr, 10, 36);
    cairo_line_to(cr, 10, 58);
    cairo_line_to(cr, 52, 52);
    cairo_close_path(cr);
    fillOutlined(p, hex("CDB6F2"), hex("9C7FE0"), 10, 58);
    // This tip is centred on (9, 47). Moving it away from the height named above would make the
    // spray start beside the drawn nozzle.
    roundRect(cr, 2, 40, 14, 14, 4);
    fillFlat(p, hex("6A4FB0"), 2.5);
    cairo_move_to(cr, 54, 56);
    cairo_curve_to(cr, 40, 66, 40, 84, 46, 92);
    stroke(p, hex("6A4FB0"), 7);
    shine(cr, 44, 72, 5, 12, 0.5);
}

void dimmer(Pic& p) {
    // Paint needs no path: it covers the whole picture with one translucent dark violet.
    cairo_set_source_rgba(p.cr, 0.15, 0.1, 0.25, 0.5);
    cairo_paint(p.cr);
}

// A round close-up of the arm or the leg, passing through the wound's place.
void closeup(Pic& p) {
    cairo_t* cr = p.cr;
    // The entry gives the wound's place with y counted from the bottom, and without one the centre
    // is used. The next line turns it over: in a picture 400 high, a stored y of 150 becomes 250.
    auto wpos = p.e->pair("wound", {p.w / 2.0, p.h / 2.0});
    double wx = wpos.first, wy = p.h - wpos.second;
    roundRect(cr, 6, 6, p.w - 12, p.h - 12, 60);
    fillOutlined(p, hex("FFF6FA"), hex("F7E0EC"), 6, p.h - 6, 5);
    // A clip can be narrowed but not widened, so the state is saved first and restored before the
    // magnifier. Without that the glass and its handle, which reach into the frame's corner, would
    // be cut.
    cairo_save(cr);
    roundRect(cr, 16, 16, p.w - 32, p.h - 32, 52);
    cairo_clip(cr);
    Rgb skin = hex("FBE0CF");
    bool leg = p.e->str("limb") == "leg";
    // In y-down terms -0.5 makes the leg rise to the right, and 0.9 makes the arm fall to the
    // right more steeply. len is the reach to either side of the wound, so the limb is 1400 long
    // and its ends are meant to lie outside the frame.
    double ang = leg ? -0.5 : 0.9, len = 700, width = leg ? 150 : 130;
    double dx = std::cos(ang) * len, dy = std::sin(ang) * len;
    // The wound's place is the middle of the bar, so the limb passes through it wherever the entry
    // puts it.
    capsule(p, wx - dx, wy - dy, wx + dx, wy + dy, width, skin);
    if (leg) {
        cairo_save(cr);
        cairo_translate(cr, wx + std::cos(ang) * 210, wy + std::sin(ang) * 210);
        cairo_rotate(cr, ang);
        // In the turned frame x runs along the leg. The cloth covers 190 to 320 past the wound,
        // and at 160 across it overhangs the 150 wide leg by 5 on either side.
        roundRect(cr, -20, -80, 130, 160, 50);
        fillOutlined(p, hex("F7A8C8"), hex("EE6FA3"), -80, 80, 4);
        cairo_restore(cr);
    } else {
        cairo_save(cr);
        cairo_translate(cr, wx - std::cos(ang) * 250, wy - std::sin(ang) * 250);
        cairo_rotate(cr, ang);
        // The sleeve lies on the other side of the wound, 290 to 450 before it along the arm, and
        // overhangs the 130 wide arm by 25 on either side.
        roundRect(cr, -200, -90, 160, 180, 60);
        fillOutlined(p, hex("F7A8C8"), hex("EE6FA3"), -90, 90, 4);
        cairo_restore(cr);
    }
    cairo_restore(cr);
    cairo_arc(cr, p.w - 50, 50, 26, 0, 2 * M_PI);
    fillOutlined(p, hex("BFE3FA"), hex("7CC2EE"), 24, 76, 3);
    cairo_move_to(cr, p.w - 66, 72);
    cairo_line_to(cr, p.w - 84, 92);
    stroke(p, hex("9C7FE0"), 8);
}

void rock(Pic& p) {
    // One number picks both colour and outline. The colour repeats after three, but the seed s * 7
    // goes on changing, so shade 4 has the colour of shade 1 and a different seed. Shades count
    // from 1.
    int s = static_cast<int>(p.e->num("shade", 1));
    static const char* cs[] = {"B9AFA8", "A89C92", "9E948E"};
    groundShadow(p.cr, p.w / 2.0, p.h * 0.88, p.w * 0.45, p.h * 0.1);
    boulder(p, p.w / 2.0, p.h * 0.5, p.w * 0.44, p.h * 0.4, hex(cs[(s - 1) % 3]),
            static_cast<unsigned>(s * 7));
}

// Draws a pair of see-through wings above (cx, cy). up is used as a yes or no: callers pass p.n ==
// 1, so frame 1 has the raised wings and the other frame the spread ones, which makes the flap.
void wings(Pic& p, double cx, double cy, double up, double size) {
    for (int s = -1; s <= 1; s += 2) {
        cairo_save(p.cr);
        cairo_translate(p.cr, cx + s * size * 0.35, cy - size * 0.2);
        // Each wing turns about its own root, since the ellipse is centred above the origin. -0.5
        // leans the right wing inwards and the s factor mirrors it, so raised wings close over the
        // back; 0.4 tips them outwards.
        cairo_rotate(p.cr, s * (up ? -0.5 : 0.4));
        ellipsePath(p.cr, 0, -size * 0.45, size * 0.32, size * 0.5);
        setRgb(p.cr, hex("E8F6FF"), 0.8);
        // Keeps the ellipse so that the stroke after it can draw the rim.
        cairo_fill_preserve(p.cr);
        stroke(p, hex("9FC8E8"), 2.5);
        cairo_restore(p.cr);
    }
}

void fly(Pic& p) {
    cairo_t* cr = p.cr;
    // Drawn facing left, then mirrored: an unflipped fly faces right, so the
    // flies the stone scene starts flipped face the way they first fly.
    cairo_save(cr);
    // Moving by the width and then scaling by -1 sends x to w - x, so x 20 in a picture 100 wide
    // lands on 80. The steps have to stay in this order, and the body below is still written as
    // facing left.
    cairo_translate(cr, p.w, 0);
    cairo_scale(cr, -1, 1);
    double cx = p.w / 2.0, cy = p.h * 0.62;
    // The wings go first so that the body covers their roots; bee does the same.
    wings(p, cx + 6, cy - 4, p.n == 1, 40);
    ellipsePath(cr, cx + 6, cy, 22, 17);
    fillOutlined(p, hex("7A7A9A"), hex("4A4A6A"), cy - 17, cy + 17);
    cairo_arc(cr, cx - 18, cy - 4, 14, 0, 2 * M_PI);
    fillFlat(p, hex("5A5A7A"));
    for (int s = 0; s < 2; ++s) {
        cairo_arc(cr, cx - 24 + s * 12, cy - 10, 7, 0, 2 * M_PI);
        fillFlat(p, hex("F06A8A"), 2);
        cairo_arc(cr, cx - 26 + s * 12, cy - 12, 2.5, 0, 2 * M_PI);
        setRgb(cr, {1, 1, 1});
        cairo_fill(cr);
    }
    for (int i = 0; i < 3; ++i) {
        cairo_move_to(cr, cx - 4 + i * 10, cy + 14);
        cairo_line_to(cr, cx - 8 + i * 10, cy + 24);
        stroke(p, hex("4A4A6A"), 3);
    }
    cairo_restore(cr);
}

void bee(Pic& p) {
    cairo_t* cr = p.cr;
    // Drawn facing left, then mirrored: an unflipped bee faces right, the way
    // the forest flies it first. facing=left keeps it as drawn, for the
    // castle's bee, whose first flight goes left.
    cairo_save(cr);
    // Just the mirroring is conditional. The save above and the restore at the end are not, so the
    // pair stays balanced for both directions.
    if (p.e->str("facing") != "left") {
        cairo_translate(cr, p.w, 0);
        cairo_scale(cr, -1, 1);
    }
    double cx = p.w / 2.0 + 4, cy = p.h * 0.6;
    wings(p, cx + 4, cy - 6, p.n == 1, 42);
    ellipsePath(cr, cx, cy, 30, 22);
    fillOutlined(p, hex("FFE58A"), hex("FFC94D"), cy - 22, cy + 22);
    // The ellipse is laid a second time to serve as the clip for the stripes, which are taller
    // than the body. The inner save and restore drop the clip again before the sting and head,
    // which lie outside it.
    cairo_save(cr);
    ellipsePath(cr, cx, cy, 30, 22);
    cairo_clip(cr);
    for (int i = 0; i < 2; ++i) {
        cairo_rectangle(cr, cx - 6 + i * 18, cy - 24, 9, 48);
        setRgb(cr, hex("4A3A3A"));
        cairo_fill(cr);
    }
    cairo_restore(cr);
    cairo_move_to(cr, cx + 30, cy);
    cairo_line_to(cr, cx + 40, cy + 3);
    cairo_line_to(cr, cx + 30, cy + 7);
    fillFlat(p, hex("4A3A3A"), 2);
    cairo_arc(cr, cx - 30, cy - 4, 16, 0, 2 * M_PI);
    fillOutlined(p, hex("FFE58A"), hex("FFC94D"), cy - 20, cy + 12);
    cairo_arc(cr, cx - 36, cy - 8, 4.5, 0, 2 * M_PI);
    setRgb(cr, hex("2A2030"));
    cairo_fill(cr);
    cairo_arc(cr, cx - 37.5, cy - 9.5, 1.6, 0, 2 * M_PI);
    setRgb(cr, {1, 1, 1});
    cairo_fill(cr);
    cairo_move_to(cr, cx - 40, cy + 2);
    cairo_curve_to(cr, cx - 36, cy + 6, cx - 30, cy + 6, cx - 27, cy + 2);
    stroke(p, hex("4A3A3A"), 2);
    for (int s = 0; s < 2; ++s) {
        cairo_move_to(cr, cx - 30 + s * 8, cy - 18);
        cairo_curve_to(cr, cx - 34 + s * 8, cy - 30, cx - 40 + s * 10, cy - 32, cx - 42 + s * 10,
                       cy - 34);
        stroke(p, hex("4A3A3A"), 2.5);
    }
    cairo_restore(cr);
}

void bush(Pic& p) {
    cairo_t* cr = p.cr;
    bool two = p.e->str("kind") == "2";
    Rgb leaf = two ? hex("5FB88A") : hex("6CCB9A");
    groundShadow(cr, p.w / 2.0, p.h * 0.9, p.w * 0.45, p.h * 0.08);
    // Seeding with the picture's own path lets two bushes of the same kind differ in their leaves
    // and flowers.
    Dice d(p.path);
    for (int i = 0; i < 9; ++i) {
        // i runs from 0 to 8, so the angle goes from pi to 2 pi in steps of 22.5 degrees. With y
        // down that is the upper half, and the nine crowns form a dome.
        double a = M_PI + i * M_PI / 8.0;
        double x = p.w / 2.0 + p.w * 0.33 * std::cos(a), y = p.h * 0.62 + p.h * 0.42 * std::sin(a);
        cairo_arc(cr, x, y, p.h * d.range(0.2, 0.27), 0, 2 * M_PI);
        fillOutlined(p, lighter(leaf, 0.25), leaf, y - p.h * 0.25, y + p.h * 0.25, 3.5);
    }
    // This broad ellipse covers the inner edges of the crowns, leaving their bumps visible just
    // along the outline.
    ellipsePath(cr, p.w / 2.0, p.h * 0.66, p.w * 0.42, p.h * 0.26);
    fillOutlined(p, lighter(leaf, 0.15), darker(leaf, 0.1), p.h * 0.4, p.h * 0.92, 3.5);
    // The places come from the same dice as the crown sizes above, so an extra draw earlier in the
    // function can shift all the berries and flowers.
    for (int i = 0; i < 8; ++i) {
        double x = d.range(p.w * 0.18, p.w * 0.82), y = d.range(p.h * 0.3, p.h * 0.8);
        if (two) {
            cairo_arc(cr, x, y, 8, 0, 2 * M_PI);
            fillFlat(p, hex("9C7FE0"), 2);
            shine(cr, x - 2, y - 2, 2, 2, 0.8);
        } else {
            for (int f = 0; f < 5; ++f) {
                double b = f * 2 * M_PI / 5;
                // Without a new sub-path cairo would join each petal to the previous one with a
                // straight line. Kept apart, the five are filled by one call.
                cairo_new_sub_path(cr);
                cairo_arc(cr, x + 7 * std::cos(b), y + 7 * std::sin(b), 6, 0, 2 * M_PI);
            }
            fillFlat(p, hex("F7A8C8"), 2);
            cairo_arc(cr, x, y, 4, 0, 2 * M_PI);
            fillFlat(p, hex("FFE58A"), 1.5);
        }
    }
}

// ---- trays and tools -----------------------------------------------------------------------

void tray(Pic& p) {
    cairo_t* cr = p.cr;
    panel(p, 4, 4, p.w - 8, p.h - 8, 30, hex("FFF3E6"), hex("F7D9C0"));
    // y is the tray's own centre and slots a comma-separated list of slot heights, both in the
    // game's coordinates, where y grows upwards.
    double yc = p.e->num("y", 0);
    std::string slots = p.e->str("slots");
    size_t pos = 0;
    // Cuts the list at its commas. An empty list draws just the panel, and a comma at the very end
    // adds no slot, because pos then equals the size.
    while (pos < slots.size()) {
        size_t comma = slots.find(',', pos);
        std::string one =
            slots.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        double sy = parseNumber(one);
        // Turns a game height into a picture row: the distance above the tray's centre is taken
        // away from the middle row. With p.h = 600, y = 100 and a slot at 200, the slot is centred
        // on row 200.
        double py = p.h / 2.0 - (sy - yc);
        roundRect(cr, p.w / 2.0 - 44, py - 44, 88, 88, 22);
        fillOutlined(p, hex("FFFFFF"), hex("FCEBF2"), py - 44, py + 44, 3);
        // Has to come before pos is moved on. npos + 1 wraps round to 0, and the loop would start
        // over from the first slot without end.
        if (comma == std::string::npos) break;
        pos = comma + 1;
    }
}

void strawberryShape(Pic& p, double cx, double cy, double k) {
    cairo_t* cr = p.cr;
    cairo_move_to(cr, cx, cy + 24 * k);
    cairo_curve_to(cr, cx - 26 * k, cy + 6 * k, cx - 22 * k, cy - 20 * k, cx, cy - 18 * k);
    cairo_curve_to(cr, cx + 22 * k, cy - 20 * k, cx + 26 * k, cy + 6 * k, cx, cy + 24 * k);
    cairo_close_path(cr);
    fillOutlined(p, hex("FF7A8A"), hex("E0405A"), cy - 20 * k, cy + 24 * k);
    // A fixed word as the seed, and not p.path, makes the seeds independent of which picture the
    // berry is drawn in.
    Dice d("seeds");
    for (int i = 0; i < 9; ++i) {
        ellipsePath(cr, cx + d.range(-12, 12) * k, cy + d.range(-10, 14) * k, 1.6 * k, 2.4 * k);
        setRgb(cr, hex("FFE58A"));
        cairo_fill(cr);
    }
    // Four leaves at 180, 240, 300 and 360 degrees fan out over the top. The second control point
    // equals the end point, so each leaf bends near its root and runs straight to the tip.
    for (int i = 0; i < 4; ++i) {
        double a = M_PI + i * M_PI / 3;
        cairo_move_to(cr, cx, cy - 18 * k);
        cairo_curve_to(cr, cx + 8 * k * std::cos(a - 0.4), cy - 18 * k + 8 * k * std::sin(a - 0.4),
                       cx + 14 * k * std::cos(a), cy - 18 * k + 10 * k * std::sin(a),
                       cx + 14 * k * std::cos(a), cy - 18 * k + 10 * k * std::sin(a));
        stroke(p, hex("3E9E6E"), 4);
    }
    shine(cr, cx - 8 * k, cy - 6 * k, 3 * k, 5 * k, 0.6);
}

void strawberry(Pic& p) {
    strawberryShape(p, p.w / 2.0, p.h / 2.0 + 4, 1.05);
}

void strawberryIcon(Pic& p) {
    strawberryShape(p, 30, 52, 0.9);
    strawberryShape(p, 58, 52, 0.9);
    // The upper berry is drawn last and lies over the inner edges of the two below.
    strawberryShape(p, 44, 36, 0.9);
}

void combShape(Pic& p, double x, double y, double w, double h, Rgb c) {
    cairo_t* cr = p.cr;
    // About one tooth for every 11 units, rounded down: a comb 76 wide gets 6. The teeth are then
    // spread over w - 12, here 10.7 apart. Below 11 the count is 0 and the loop, with its
    // division, does not run.
    int teeth = static_cast<int>(w / 11);
    for (int i = 0; i < teeth; ++i) {
        roundRect(cr, x + 6 + i * (w - 12) / teeth, y + h * 0.35, (w - 12) / teeth * 0.55, h * 0.65,
                  2.5);
        fillFlat(p, c, 2);
    }
    // The back reaches down to 0.42 h while the teeth start at 0.35 h, so it is drawn last to
    // cover their upper ends.
    roundRect(cr, x, y, w, h * 0.42, h * 0.2);
    fillOutlined(p, lighter(c, 0.3), c, y, y + h * 0.42);
    shine(cr, x + w * 0.3, y + h * 0.12, w * 0.2, h * 0.05, 0.6);
}

void combIcon(Pic& p) {
    cairo_save(p.cr);
    // The origin moves to the icon's centre and the comb is given as -38 to 38 by -18 to 18, so
    // the tilt turns it about its own middle.
    cairo_translate(p.cr, 44, 44);
    cairo_rotate(p.cr, -0.5);
    combShape(p, -38, -18, 76, 36, hex("F7A8C8"));
    cairo_restore(p.cr);
}

void comb(Pic& p) {
    combShape(p, 6, 6, p.w - 12, p.h - 12, hex("F7A8C8"));
}

// Draws a round flask with its bowl centred on (cx, cy), scaling with r; c is the liquid's colour.
// The order matters: neck, bowl, liquid, then the glass rim and the cork.
void flask(Pic& p, double cx, double cy, double r, Rgb c, bool cork) {
    cairo_t* cr = p.cr;
    // Neck up to about r * 1.9 above the bowl's centre.
    roundRect(cr, cx - r * 0.32, cy - r * 1.75, r * 0.64, r * 1.1, r * 0.12);
    // The neck spans 1.75 r to 0.65 r above the centre. Its lower end falls inside the bowl, which
    // is drawn next and hides it.
    fillOutlined(p, hex("F4FAFF"), hex("DDEEFA"), cy - r * 1.75, cy - r * 0.6);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    fillOutlined(p, hex("F4FAFF"), hex("DDEEFA"), cy - r, cy + r);
    cairo_save(cr);
    // The clip is a little smaller than the bowl, which keeps the liquid off the glass edge.
    cairo_arc(cr, cx, cy, r - p.lw(3), 0, 2 * M_PI);
    cairo_clip(cr);
    // A plain rectangle cut by the round clip: the liquid gets a level surface 0.2 r above the
    // centre and follows the bowl below.
    cairo_rectangle(cr, cx - r, cy - r * 0.2, 2 * r, 2 * r);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, cy - r * 0.2, 0, cy + r);
    Rgb li = lighter(c, 0.3);
    cairo_pattern_add_color_stop_rgb(g, 0, li.r, li.g, li.b);
    cairo_pattern_add_color_stop_rgb(g, 1, c.r, c.g, c.b);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    for (int i = 0; i < 3; ++i) {
        cairo_arc(cr, cx - r * 0.3 + i * r * 0.3, cy + r * 0.3 - (i % 2) * r * 0.3, r * 0.1, 0,
                  2 * M_PI);
        setRgb(cr, {1, 1, 1}, 0.7);
        cairo_fill(cr);
    }
    cairo_restore(cr);
    // The rim is stroked again once the clip is gone, so the glass edge lies over the liquid.
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    stroke(p, darker(hex("DDEEFA"), 0.3), 3.5);
    shine(cr, cx - r * 0.45, cy - r * 0.4, r * 0.14, r * 0.28, 0.8);
    if (cork) {
        // The cork spans 2.05 r to 1.55 r above the centre. It overlaps the neck's top by 0.2 r
        // and so looks pushed in.
        roundRect(cr, cx - r * 0.38, cy - r * 2.05, r * 0.76, r * 0.5, r * 0.12);
        fillOutlined(p, hex("D9A877"), hex("A67C5B"), cy - r * 2.05, cy - r * 1.55, 3);
    }
}

void potion(Pic& p) {
    // The neck's mouth sits near the top centre, where the cork and the glow go.
    double r = p.w * 0.38;
    // The bowl stands 6 above the bottom edge. Counting upwards, the neck ends 2.75 r + 6 above
    // the bottom and a cork 3.05 r + 6, so with a cork the picture has to be at least about 1.16
    // times its width plus 6 high.
    flask(p, p.w / 2.0, p.h - r - 6, r, param(p, "colour", "F0606A"), p.e->num("cork", 0) != 0);
}

void potionIcon(Pic& p) {
    flask(p, 44, 56, 26, param(p, "colour", "5FD36A"), true);
}

void cork(Pic& p) {
    roundRect(p.cr, 4, 3, p.w - 8, p.h - 6, 6);
    fillOutlined(p, hex("D9A877"), hex("A67C5B"), 3, p.h - 3, 3);
    for (int i = 0; i < 3; ++i) {
        cairo_arc(p.cr, 10 + i * 7, 10 + (i % 2) * 8, 1.5, 0, 2 * M_PI);
        setRgb(p.cr, hex("8A6040"));
        cairo_fill(p.cr);
    }
}

// Hair brush lying diagonally: bristles top-left, handle bottom-right.
void brushShape(Pic& p, double w0, double h0, Rgb c) {
    // The numbers below belong to a layout 300 wide, and k scales them to w0. Both brushes pass
    // 300 by 420, so k is 1 for them.
    p.fit(w0, h0);
    cairo_t* cr = p.cr;
    double k = w0 / 300.0;
    // The handle goes first, and the brush head covers the end where they meet.
    capsule(p, 140 * k, 250 * k, 260 * k, 390 * k, 56 * k, c);
    cairo_save(cr);
    cairo_translate(cr, 90 * k, 150 * k);
    cairo_rotate(cr, -0.75);
    ellipsePath(cr, 0, 0, 80 * k, 112 * k);
    fillOutlined(p, lighter(c, 0.3), c, -112 * k, 112 * k, 4);
    ellipsePath(cr, 0, 0, 62 * k, 92 * k);
    fillFlat(p, hex("FFF3F8"), 3);
    for (int i = -3; i <= 3; ++i)
        for (int j = -4; j <= 4; ++j) {
            double x = i * 16 * k, y = j * 19 * k;
            // Drops the grid points outside an ellipse of 55 by 85, so the 7 by 9 grid follows the
            // pad. At i = 3, j = 4 the sum is 0.76 + 0.80, which is skipped; at i = 3, j = 0 it is
            // 0.76, which stays. k cancels out, so the pattern is the same at any size.
            if ((x * x) / (55 * 55 * k * k) + (y * y) / (85 * 85 * k * k) > 1) continue;
            cairo_arc(cr, x, y, 4.5 * k, 0, 2 * M_PI);
            setRgb(cr, hex("9C7FE0"));
            cairo_fill(cr);
        }
    cairo_restore(cr);
    shine(cr, 230 * k, 340 * k, 10 * k, 22 * k, 0.4);
}

void hairBrush(Pic& p) {
    brushShape(p, 300, 420, hex("F7A8C8"));
}
void smallBrush(Pic& p) {
    brushShape(p, 300, 420, hex("7CC2EE"));
}

void chain(Pic& p) {
    cairo_t* cr = p.cr;
    // links divides the length below, so it has to be at least 1.
    int links = static_cast<int>(p.e->num("links", 7));
    bool post = p.e->num("post", 0) != 0;
    // A post takes 60 off the length for the links, and without one just 10 is kept free, 5 at
    // either end.
    double usable = post ? p.w - 60 : p.w - 10;
    double lw = usable / links;
    for (int i = 0; i < links; ++i) {
        double x = 5 + i * lw + lw / 2, y = p.h / 2.0;
        // Every second link is half as high, as if seen from its edge. The half width of 0.62 is
        // more than half a pitch, so neighbours interlock: at a pitch of 50 each link is 62 wide
        // and overlaps the next by 12.
        ellipsePath(cr, x, y, lw * 0.62, i % 2 ? p.h * 0.16 : p.h * 0.32);
        cairo_set_line_width(cr, 9);
        setRgb(cr, hex("6A7488"));
        cairo_stroke_preserve(cr);
        // A light line of 5 over the dark one of 9 leaves 2 of dark on both sides, so the link
        // looks like a round wire. Its middle stays open.
        cairo_set_line_width(cr, 5);
        setRgb(cr, hex("B8C4D8"));
        cairo_stroke(cr);
    }
    if (post) {
        roundRect(cr, p.w - 52, 4, 40, p.h - 8, 10);
        fillOutlined(p, hex("A8B4C8"), hex("6A7488"), 4, p.h - 4);
        cairo_arc(cr, p.w - 32, p.h / 2.0, 7, 0, 2 * M_PI);
        fillFlat(p, hex("DDE6EE"), 2);
    }
}

void snowPile(Pic& p) {
    cairo_t* cr = p.cr;
    Dice d(p.path);
    cairo_move_to(cr, 8, p.h - 12);
    double x = 8;
    // Odd picture numbers get five bumps and even ones four; the heights come from dice seeded
    // with the picture's path.
    int bumps = 4 + p.n % 2;
    for (int i = 0; i < bumps; ++i) {
        double x1 = 8 + (i + 1) * (p.w - 16) / bumps;
        // The first and last bumps start 30 further down, so the heap slopes off at its ends.
        double top = d.range(10, 40) + (i == 0 || i == bumps - 1 ? 30 : 0);
        // Both control points sit at the bump's top, and the curve ends 30 below it, but never
        // lower than the ground line at p.h - 12. In a picture 90 high, a top of 70 would end at
        // 100 and is held at 78.
        cairo_curve_to(cr, x, top, x1, top, x1, top + 30 > p.h - 12 ? p.h - 12 : top + 30);
        x = x1;
    }
    cairo_line_to(cr, p.w - 8, p.h - 12);
    // The underside goes back to the left through points 10 lower, so the heap bulges gently
    // instead of ending in a ruled line.
    cairo_curve_to(cr, p.w * 0.7, p.h - 2, p.w * 0.3, p.h - 2, 8, p.h - 12);
    cairo_close_path(cr);
    fillOutlined(p, hex("FFFFFF"), hex("CFE6F7"), 10, p.h);
    for (int i = 0; i < 4; ++i) {
        starPath(cr, d.range(30, p.w - 30), d.range(45, p.h - 30), 6, 2.2, 4);
        setRgb(cr, hex("9FD3F5"));
        cairo_fill(cr);
    }
}

void dryerShape(Pic& p, double k, double ox, double oy) {
    cairo_t* cr = p.cr;
    // Nozzle towards the top left, handle down to the right.
    capsule(p, ox + 130 * k, oy + 90 * k, ox + 165 * k, oy + 160 * k, 40 * k, hex("9C7FE0"));
    cairo_save(cr);
    // The barrel is drawn around its own centre and then tilted. The nozzle's outer end, 95k to
    // the left in that frame, lands near (22k, 16k) from the shape's corner, which is the point to
    // watch if the angle or centre changes.
    cairo_translate(cr, ox + 100 * k, oy + 70 * k);
    cairo_rotate(cr, 0.6);  // y grows downwards here: the nozzle's end lies up and to the left
    roundRect(cr, -95 * k, -22 * k, 70 * k, 44 * k, 10 * k);
    fillOutlined(p, hex("CDB6F2"), hex("9C7FE0"), -22 * k, 22 * k);
    // Covers the inner end of the nozzle and, having come after it, the top of the handle.
    cairo_arc(cr, 0, 0, 52 * k, 0, 2 * M_PI);
    fillOutlined(p, hex("F7A8C8"), hex("EE6FA3"), -52 * k, 52 * k);
    cairo_arc(cr, 18 * k, 0, 22 * k, 0, 2 * M_PI);
    fillFlat(p, hex("FFFFFF"), 3);
    for (int i = 0; i < 3; ++i) {
        cairo_move_to(cr, 8 * k, (i - 1) * 10 * k);
        cairo_line_to(cr, 28 * k, (i - 1) * 10 * k);
        stroke(p, hex("CDB6F2"), 3);
    }
    cairo_restore(cr);
    shine(cr, ox + 80 * k, oy + 44 * k, 12 * k, 7 * k, 0.5);
}

void hairDryer(Pic& p) {
    dryerShape(p, p.w / 200.0, 0, 0);
}
void dryerIcon(Pic& p) {
    // The same shape at 0.44 of its layout size, moved down by 6 to sit in the icon.
    dryerShape(p, 0.44, 0, 6);
}

void cutterShape(Pic& p, double k, bool open) {
    cairo_t* cr = p.cr;
    // Blade tips at the top left, handles at the bottom right.
    double px = 140 * k, py = 110 * k, spread = open ? 0.28 : 0.04;
    // Each pass draws one blade and one handle about the pivot. The blades point up and to the
    // left at -2.45 radians plus or minus the spread: open, they stand 0.56 radians apart, about
    // 32 degrees; closed, 0.08, so they nearly touch.
    for (int s = -1; s <= 1; s += 2) {
        cairo_save(cr);
        cairo_translate(cr, px, py);
        cairo_rotate(cr, -2.45 + s * spread);
        cairo_move_to(cr, 0, -9 * k);
        cairo_line_to(cr, 150 * k, -3 * k);
        // The blade's length of 168k places the closed tips near (11k, 3k), close to the picture's
        // corner. A longer blade would run out of the picture.
        cairo_line_to(cr, 168 * k, 0);
        cairo_line_to(cr, 150 * k, 6 * k);
        cairo_line_to(cr, 0, 9 * k);
        cairo_close_path(cr);
        fillOutlined(p, hex("F4F8FC"), hex("A8B4C8"), -9 * k, 9 * k);
        cairo_restore(cr);
        cairo_save(cr);
        cairo_translate(cr, px, py);
        cairo_rotate(cr, 0.65 - s * spread);
        capsule(p, 0, 0, 100 * k, 0, 20 * k, hex("EE6FA3"));
        // The finger ring is stroked with a width that scales by k, unlike the outlines, so it
        // keeps its proportion in the small icon.
        cairo_arc(cr, 112 * k, 0, 18 * k, 0, 2 * M_PI);
        cairo_set_line_width(cr, 10 * k);
        setRgb(cr, hex("EE6FA3"));
        cairo_stroke(cr);
        cairo_restore(cr);
    }
    // The pivot screw comes last, over the inner ends of both blades and handles.
    cairo_arc(cr, px, py, 9 * k, 0, 2 * M_PI);
    fillFlat(p, hex("FFC94D"), 2.5);
}

void cutter(Pic& p) {
    // The option is a number, and anything but 0 counts as open, which is also the default.
    cutterShape(p, p.w / 260.0, p.e->num("open", 1) != 0);
}
void cutterIcon(Pic& p) {
    cairo_translate(p.cr, 4, 4);
    cutterShape(p, 0.32, true);
}

// ---- spa ----------------------------------------------------------------------------------

void faceSilhouette(Pic& p) {
    ellipsePath(p.cr, p.w / 2.0, p.h / 2.0, p.w * 0.45, p.h * 0.45);
    fillFlat(p, hex("FBE0CF"), 3);
}

void spaTable(Pic& p) {
    cairo_t* cr = p.cr;
    // The table top runs from its back edge near the top down to the screen's bottom.
    roundRect(cr, -20, 40, p.w + 40, p.h, 30);
    // The table top is wider than the picture by 20 on both sides and runs 40 past the bottom, so
    // its side edges and lower corners fall outside and just the back edge shows.
    fillOutlined(p, hex("FFF6F0"), hex("F2DCCB"), 40, p.h, 4);
    cairo_rectangle(cr, 0, 58, p.w, 14);
    setRgb(cr, hex("F7C8DC"));
    cairo_fill(cr);
    for (int x = 10; x < p.w; x += 40) {
        // With y down, the angles from 0 to pi trace the lower half of the circle, so the scallops
        // hang from the band's lower edge at y 72.
        cairo_arc(cr, x, 72, 10, 0, M_PI);
        setRgb(cr, hex("F7C8DC"));
        cairo_fill(cr);
    }
    for (int i = 0; i < 6; ++i) {
        cairo_move_to(cr, i * 150 - 40, 110);
        cairo_curve_to(cr, i * 150 + 20, 160, i * 150 + 10, 240, i * 150 + 70, p.h);
        stroke(p, hex("EAD2C2"), 3, 0.7);
    }
}

void plate(Pic& p) {
    ellipsePath(p.cr, p.w / 2.0, p.h / 2.0 + 4, p.w * 0.48, p.h * 0.4);
    fillOutlined(p, hex("FFFFFF"), hex("E8E4F0"), 0, p.h, 3);
    ellipsePath(p.cr, p.w / 2.0, p.h / 2.0 + 2, p.w * 0.34, p.h * 0.26);
    stroke(p, hex("CDB6F2"), 3);
}

void toolBox(Pic& p) {
    cairo_t* cr = p.cr;
    bool open = p.e->num("open", 0) != 0;
    Rgb c = hex("F7A8C8"), c2 = hex("EE6FA3");
    // The raised lid is drawn before the box, whose front then covers the lid's lower edge.
    if (open) {
        cairo_move_to(cr, 20, 80);
        cairo_line_to(cr, 190, 80);
        cairo_line_to(cr, 170, 10);
        cairo_line_to(cr, 40, 10);
        cairo_close_path(cr);
        fillOutlined(p, lighter(c, 0.3), c, 10, 80);
        // The glow is centred on the box's opening. Its lower half is hidden by the front drawn
        // next, so light seems to rise out of the box.
        radialDot(cr, 105, 80, 80, hex("FFF3B0"), 0.9, 0);
    }
    roundRect(cr, 14, 80, 182, 110, 18);
    fillOutlined(p, c, c2, 80, 190);
    if (!open) {
        // The closed lid does the opposite of the open one: it is drawn over the box, covering y
        // 60 to 100 while the front starts at 80, and the ribbon then runs across both.
        roundRect(cr, 8, 60, 194, 40, 14);
        fillOutlined(p, lighter(c, 0.3), c, 60, 100);
        roundRect(cr, 92, 60, 26, 130, 6);
        fillFlat(p, hex("FFE58A"), 3);
        for (int s = -1; s <= 1; s += 2) {
            ellipsePath(cr, 105 + s * 28, 48, 28, 16);
            fillFlat(p, hex("FFE58A"), 3);
        }
        cairo_arc(cr, 105, 54, 10, 0, 2 * M_PI);
        fillFlat(p, hex("F29E38"), 3);
    } else {
        for (int i = 0; i < 5; ++i) {
            starPath(cr, 40 + i * 32, 40 - (i % 2) * 16, 9, 4, 4);
            fillFlat(p, hex("FFFFFF"), 2);
        }
    }
    heartPath(cr, 105, 146, 40);
    fillFlat(p, hex("FFFFFF"), 3);
}

void stepArrow(Pic& p) {
    cairo_t* cr = p.cr;
    cairo_move_to(cr, 6, 22);
    cairo_line_to(cr, 30, 22);
    cairo_line_to(cr, 30, 6);
    cairo_line_to(cr, 56, 45);
    cairo_line_to(cr, 30, 84);
    cairo_line_to(cr, 30, 68);
    cairo_line_to(cr, 6, 68);
    cairo_close_path(cr);
    fillOutlined(p, hex("FFE58A"), hex("F29E38"), 6, 84);
    shine(cr, 20, 30, 8, 4, 0.6);
}

void showerHead(Pic& p, double cx, double cy, double r) {
    cairo_t* cr = p.cr;
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    fillOutlined(p, hex("DDE6EE"), hex("A8B4C8"), cy - r, cy + r);
    cairo_arc(cr, cx, cy, r * 0.72, 0, 2 * M_PI);
    fillFlat(p, hex("F4F8FC"), 2.5);
    for (int i = 0; i < 7; ++i) {
        // The last hole gets radius 0 and sits in the middle of the head.
        double a = i * 2 * M_PI / 7, rr = i == 6 ? 0 : r * 0.42;
        cairo_arc(cr, cx + rr * std::cos(a), cy + rr * std::sin(a), r * 0.09, 0, 2 * M_PI);
        setRgb(cr, hex("7CC2EE"));
        cairo_fill(cr);
    }
    shine(cr, cx - r * 0.4, cy - r * 0.45, r * 0.2, r * 0.12, 0.7);
}

void handShower(Pic& p) {
    cairo_t* cr = p.cr;
    // Head about 900 px above the bottom on the left, the hose hanging down to the bottom.
    cairo_move_to(cr, 150, 420);
    // The hose ends 20 below the picture, so its rounded end is never seen.
    cairo_curve_to(cr, 170, 700, 40, 850, 90, p.h + 20);
    stroke(p, hex("8A94A8"), 20);
    // stroke has cleared the path, so the same curve is laid again for the lighter, narrower core.
    // The two curves have to stay identical, or the dark rim becomes uneven.
    cairo_move_to(cr, 150, 420);
    cairo_curve_to(cr, 170, 700, 40, 850, 90, p.h + 20);
    stroke(p, hex("C8D2E0"), 12);
    capsule(p, 84, 312, 150, 420, 34, hex("F7A8C8"));
    // The head is placed from the top, at y 302, so the height above the bottom named earlier
    // holds for a picture about 1200 high. It is drawn last, over the end of the handle.
    showerHead(p, 52, 302, 42);
}

void tableShower(Pic& p) {
    cairo_t* cr = p.cr;
    cairo_arc(cr, 90, 96, 34, 0, 2 * M_PI);
    stroke(p, hex("A8B4C8"), 10);
    cairo_arc(cr, 90, 96, 22, 0, 2 * M_PI);
    stroke(p, hex("C8D2E0"), 8);
    capsule(p, 56, 64, 118, 124, 26, hex("F7A8C8"));
    showerHead(p, 44, 48, 34);
}

// Draws one of two unrelated shapes. The hanging towel has fixed coordinates for a picture about
// 200 wide, while the folded stack follows p.w, so that one also fits into the tool icon.
void towelShape(Pic& p, bool hanging) {
    cairo_t* cr = p.cr;
    Rgb c = hex("FFFFFF"), s = hex("F7A8C8");
    if (hanging) {
        cairo_move_to(cr, 30, 20);
        cairo_curve_to(cr, 80, 6, 120, 6, 170, 20);
        cairo_curve_to(cr, 180, 80, 176, 120, 182, 150);
        cairo_curve_to(cr, 130, 140, 70, 140, 18, 150);
        cairo_curve_to(cr, 24, 120, 20, 80, 30, 20);
        cairo_close_path(cr);
        fillOutlined(p, c, hex("FCEBF2"), 6, 150);
        for (int i = 0; i < 3; ++i) {
            cairo_move_to(cr, 24, 110 + i * 12);
            cairo_curve_to(cr, 80, 100 + i * 12, 120, 100 + i * 12, 178, 110 + i * 12);
            stroke(p, s, 4);
        }
        for (int i = 0; i < 3; ++i) {
            cairo_move_to(cr, 60 + i * 40, 24);
            cairo_curve_to(cr, 56 + i * 40, 60, 64 + i * 40, 80, 58 + i * 40, 100);
            stroke(p, hex("F2DCE6"), 3);
        }
    } else {
        for (int i = 0; i < 3; ++i) {
            // Three layers, each 34 high at a pitch of 28. Every lower one overlaps the one above
            // by 6, so the stack has no gaps.
            roundRect(cr, 10, 14 + i * 28, p.w - 20, 34, 14);
            fillOutlined(p, i % 2 ? hex("FFFFFF") : hex("FFE3EE"),
                         i % 2 ? hex("F4EEF8") : hex("F7C8DC"), 14 + i * 28, 48 + i * 28, 3);
        }
        cairo_move_to(cr, 20, 40);
        cairo_line_to(cr, p.w - 20, 40);
        stroke(p, s, 4);
    }
}

void towel(Pic& p) {
    towelShape(p, p.e->num("open", 0) != 0);
}

// Fits a bottle into the box x, y, w, h. The body starts at 22 % of the height, and the space
// above is kept for the collar and pump even when pump is false, so both kinds have a body of the
// same size.
void bottleShape(Pic& p, double x, double y, double w, double h, Rgb c, const std::string& label,
                 bool pump) {
    cairo_t* cr = p.cr;
    if (pump) {
        roundRect(cr, x + w * 0.4, y, w * 0.2, h * 0.18, 4);
        fillFlat(p, hex("FFFFFF"), 3);
        roundRect(cr, x + w * 0.15, y, w * 0.5, h * 0.06, 4);
        fillFlat(p, hex("FFFFFF"), 3);
    }
    roundRect(cr, x + w * 0.3, y + h * 0.14, w * 0.4, h * 0.1, 4);
    fillFlat(p, darker(c, 0.1), 3);
    roundRect(cr, x, y + h * 0.22, w, h * 0.78, w * 0.3);
    fillOutlined(p, lighter(c, 0.3), c, y + h * 0.22, y + h);
    roundRect(cr, x + w * 0.15, y + h * 0.45, w * 0.7, h * 0.3, 10);
    fillFlat(p, hex("FFFFFF"), 2.5);
    // The label "S" stands for bubbles, and any other text, an empty one included, gives the
    // heart.
    if (label == "S") {
        for (int i = 0; i < 3; ++i) {
            cairo_arc(cr, x + w * (0.35 + i * 0.15), y + h * (0.6 - (i % 2) * 0.05), w * 0.08, 0,
                      2 * M_PI);
            stroke(p, hex("7CC2EE"), 3);
        }
    } else {
        heartPath(cr, x + w / 2, y + h * 0.6, w * 0.35);
        fillFlat(p, hex("9C7FE0"), 2);
    }
    shine(cr, x + w * 0.2, y + h * 0.4, w * 0.06, h * 0.08, 0.5);
}

void bottle(Pic& p) {
    bottleShape(p, 10, 6, p.w - 20, p.h - 12, param(p, "colour", "F7A8C8"), p.e->str("label"),
                true);
}

void pourBottle(Pic& p) {
    // Upside down over the head, squeezing out a drop.
    cairo_save(p.cr);
    cairo_translate(p.cr, p.w / 2.0, p.h / 2.0);
    // A turn of about 166 degrees, not quite upside down. The box is given as -50 to 50 by -80 to
    // 80 so that it turns about its middle; the collar lands some 14 right of and 56 below the
    // picture's centre.
    cairo_rotate(p.cr, M_PI * 0.92);
    bottleShape(p, -50, -80, 100, 160, param(p, "colour", "F7A8C8"), p.e->str("label"), false);
    cairo_restore(p.cr);
    // The drop is drawn after the restore, in the picture's own upright coordinates, so turning
    // the bottle further does not move it along.
    cairo_arc(p.cr, p.w / 2.0 + 8, p.h - 12, 8, 0, 2 * M_PI);
    fillFlat(p, hex("FFFFFF"), 2);
}

void foam(Pic& p) {
    Rgb c = param(p, "colour", "FFFFFF");
    Dice d(p.path);
    for (int i = 0; i < 8; ++i) {
        // Centres stay within the middle of the picture and radii between 12 and 20, so the
        // bubbles overlap into one clump. Each is painted with its rim over the earlier ones.
        double x = d.range(p.w * 0.25, p.w * 0.75), y = d.range(p.h * 0.3, p.h * 0.7),
               r = d.range(12, 20);
        cairo_arc(p.cr, x, y, r, 0, 2 * M_PI);
        fillOutlined(p, hex("FFFFFF"), c, y - r, y + r, 2.5);
        shine(p.cr, x - r * 0.35, y - r * 0.35, r * 0.25, r * 0.18, 0.9);
    }
}

void fruitSlice(Pic& p) {
    cairo_t* cr = p.cr;
    double cx = p.w / 2.0, cy = p.h / 2.0;
    // Just the exact word "cucumber" gives the round slice; other values fall to the cut
    // strawberry.
    if (p.e->str("kind") == "cucumber") {
        cairo_arc(cr, cx, cy, 44, 0, 2 * M_PI);
        fillFlat(p, hex("3E9E6E"), 3);
        cairo_arc(cr, cx, cy, 38, 0, 2 * M_PI);
        fillOutlined(p, hex("E6F8D8"), hex("B8EBA0"), cy - 38, cy + 38, 0);
        for (int i = 0; i < 8; ++i) {
            double a = i * M_PI / 4;
            ellipsePath(cr, cx + 18 * std::cos(a), cy + 18 * std::sin(a), 3, 5);
            setRgb(cr, hex("F4FFF0"));
            cairo_fill(cr);
        }
    } else {
        cairo_move_to(cr, cx, cy + 44);
        cairo_curve_to(cr, cx - 50, cy + 10, cx - 44, cy - 44, cx, cy - 36);
        cairo_curve_to(cr, cx + 44, cy - 44, cx + 50, cy + 10, cx, cy + 44);
        fillOutlined(p, hex("FF8A9A"), hex("E0405A"), cy - 40, cy + 44);
        cairo_move_to(cr, cx, cy + 30);
        cairo_curve_to(cr, cx - 28, cy + 6, cx - 24, cy - 26, cx, cy - 20);
        cairo_curve_to(cr, cx + 24, cy - 26, cx + 28, cy + 6, cx, cy + 30);
        setRgb(cr, hex("FFC8D0"));
        cairo_fill(cr);
        for (int i = 0; i < 10; ++i) {
            double a = i * 2 * M_PI / 10;
            ellipsePath(cr, cx + 30 * std::cos(a), cy + 30 * std::sin(a), 2, 3);
            setRgb(cr, hex("FFE58A"));
            cairo_fill(cr);
        }
    }
    shine(cr, cx - 16, cy - 16, 6, 4, 0.6);
}

void eyePad(Pic& p) {
    cairo_t* cr = p.cr;
    bool flip = p.e->num("flip", 0) != 0;
    // Mirrors the whole picture about its middle, x to w - x, for the pad under the other eye. It
    // is not undone, so the highlight at the end is mirrored as well.
    if (flip) {
        cairo_translate(cr, p.w, 0);
        cairo_scale(cr, -1, 1);
    }
    cairo_move_to(cr, 8, 16);
    cairo_curve_to(cr, 30, 36, 80, 36, 102, 12);
    cairo_curve_to(cr, 100, 50, 70, 64, 50, 62);
    cairo_curve_to(cr, 24, 60, 8, 40, 8, 16);
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 12, 0, 64);
    // Both stops have an opacity of 0.95, so a trace of the skin beneath shows through the pad.
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 0.85, 0.92, 0.95);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.97, 0.66, 0.78, 0.95);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    stroke(p, hex("E07AA0"), 3);
    shine(cr, 40, 42, 10, 4, 0.6);
}

void pimple(Pic& p) {
    // A faint red halo of twice the spot's radius is laid first, so the spot sits on irritated
    // skin and not on a hard edge.
    radialDot(p.cr, p.w / 2.0, p.h / 2.0, 12, hex("F06A7A"), 0.6, 0);
    cairo_arc(p.cr, p.w / 2.0, p.h / 2.0, 6, 0, 2 * M_PI);
    fillOutlined(p, hex("FF9AA8"), hex("E8506A"), p.h / 2.0 - 6, p.h / 2.0 + 6, 2);
    shine(p.cr, p.w / 2.0 - 2, p.h / 2.0 - 2, 1.6, 1.2, 0.9);
}

void strayHair(Pic& p) {
    // The root is the picture's centre: the hair grows up out of the brow.
    double cx = p.w / 2.0, cy = p.h / 2.0;
    cairo_move_to(p.cr, cx, cy);
    // Odd numbers lean the tip 3 to the right and even ones 3 to the left. The tip ends 20 above
    // the root, so the picture's lower half stays empty on purpose of the root's place.
    cairo_curve_to(p.cr, cx + 5, cy - 8, cx - 5, cy - 14, cx + (p.n % 2 ? 3 : -3), cy - 20);
    stroke(p, hex("4A3428"), 2.6);
}

// Draws a white pot with c showing as the cream's surface. (cx, cy) lies inside the pot, not at
// its middle: the shape runs from 22k above it to 36k below.
void potIcon(Pic& p, double cx, double cy, double k, Rgb c) {
    cairo_t* cr = p.cr;
    roundRect(cr, cx - 40 * k, cy - 10 * k, 80 * k, 46 * k, 14 * k);
    fillOutlined(p, hex("FFFFFF"), hex("EDE6F7"), cy - 10 * k, cy + 36 * k);
    ellipsePath(cr, cx, cy - 10 * k, 40 * k, 12 * k);
    fillOutlined(p, lighter(c, 0.3), c, cy - 22 * k, cy + 2 * k, 3);
    shine(cr, cx - 14 * k, cy - 13 * k, 10 * k, 3 * k, 0.6);
}

void creamPot(Pic& p) {
    cairo_t* cr = p.cr;
    Rgb c = param(p, "colour", "8FD98B");
    // The dab of cream is drawn first, so the pot lies in front where the two come close.
    ellipsePath(cr, 30, 28, 24, 12);
    fillOutlined(p, lighter(c, 0.35), c, 16, 40, 3);
    potIcon(p, p.w / 2.0 + 6, p.h * 0.55, 1.05, c);
}

void soapShape(Pic& p, double x, double y, double w, double h) {
    roundRect(p.cr, x, y, w, h, h * 0.4);
    fillOutlined(p, hex("FFD0E4"), hex("F7A8C8"), y, y + h);
    for (int i = 0; i < 3; ++i) {
        // The bubbles sit along the soap's upper edge and rise above y, the middle one 8 higher,
        // so a caller has to leave room above the box.
        cairo_arc(p.cr, x + w * (0.3 + i * 0.2), y - 4 - (i % 2) * 8, 7, 0, 2 * M_PI);
        fillFlat(p, hex("FFFFFF"), 2);
    }
    shine(p.cr, x + w * 0.3, y + h * 0.3, w * 0.15, h * 0.1, 0.6);
}

void soap(Pic& p) {
    soapShape(p, 12, 24, p.w - 24, p.h - 32);
}

void soapDish(Pic& p) {
    ellipsePath(p.cr, p.w / 2.0, p.h / 2.0, p.w * 0.47, p.h * 0.4);
    fillOutlined(p, hex("BFE3FA"), hex("7CC2EE"), 0, p.h, 3);
    ellipsePath(p.cr, p.w / 2.0, p.h / 2.0 - 4, p.w * 0.36, p.h * 0.22);
    fillFlat(p, hex("DDF0FC"), 2);
}

void creamBrush(Pic& p) {
    // The same three colours, in the same order, as the pots 6, 7 and 8 in spaToolIcon. Change
    // them together, or a brush no longer matches its pot.
    static const char* cs[] = {"8FD98B", "FFC28A", "F7A8C8"};
    Rgb c = hex(cs[(p.n - 1) % 3]);
    cairo_t* cr = p.cr;
    // In the file the bristle tip is at (30, 164); the game shows it flipped upside down.
    capsule(p, 128, 16, 70, 118, 22, hex("9C7FE0"));
    capsule(p, 72, 114, 60, 134, 26, hex("DDE6EE"));
    // The bristles start at y 126, above the metal ring's end, and are drawn last so that they
    // cover the joint.
    cairo_move_to(cr, 48, 126);
    cairo_curve_to(cr, 30, 140, 22, 160, 30, 170);
    cairo_curve_to(cr, 46, 168, 66, 156, 74, 140);
    cairo_close_path(cr);
    fillOutlined(p, lighter(c, 0.3), c, 126, 170, 3);
}

void steamer(Pic& p) {
    cairo_t* cr = p.cr;
    // Base at the bottom, the spout up at the top right (160, 20) where the steam comes out.
    ellipsePath(cr, 90, 196, 70, 18);
    fillOutlined(p, hex("CDB6F2"), hex("9C7FE0"), 178, 214);
    roundRect(cr, 40, 110, 100, 86, 26);
    fillOutlined(p, hex("FFFFFF"), hex("EDE6F7"), 110, 196);
    cairo_arc(cr, 90, 150, 22, 0, 2 * M_PI);
    fillFlat(p, hex("BFE3FA"), 3);
    capsule(p, 90, 110, 120, 50, 22, hex("F7A8C8"));
    cairo_move_to(cr, 110, 60);
    cairo_line_to(cr, 180, 12);
    cairo_line_to(cr, 190, 40);
    cairo_line_to(cr, 126, 70);
    cairo_close_path(cr);
    fillOutlined(p, hex("FFFFFF"), hex("F7C8DC"), 12, 70);
}

void pimpleRemover(Pic& p) {
    cairo_t* cr = p.cr;
    // The loop tip is at the left, 43 px from the top.
    cairo_arc(cr, 14, 43, 10, 0, 2 * M_PI);
    stroke(p, hex("A8B4C8"), 6);
    capsule(p, 24, 45, 80, 52, 10, hex("DDE6EE"));
    capsule(p, 80, 52, 170, 62, 26, hex("7CC2EE"));
    for (int i = 0; i < 3; ++i) {
        cairo_move_to(cr, 110 + i * 16, 52);
        cairo_line_to(cr, 108 + i * 16, 70);
        stroke(p, hex("FFFFFF"), 3, 0.7);
    }
}

void tweezers(Pic& p) {
    cairo_t* cr = p.cr;
    // Tips at the left edge, 50 px from the top; frame 2 pinches them shut.
    double spread = p.n == 1 ? 16 : 2;
    for (int s = -1; s <= 1; s += 2) {
        // Each arm runs from the shared hinge on the right through a bow at x 60 to the tip at x
        // 4. In frame 1 the tips stand 4.8 above and below the middle line, in the other frame
        // just 0.6, and the bow narrows from 26 to 12.
        cairo_move_to(cr, 190, 50 + s * 4);
        cairo_line_to(cr, 60, 50 + s * (spread + 10));
        cairo_line_to(cr, 4, 50 + s * spread * 0.3);
        stroke(p, darker(hex("DDE6EE"), 0.35), 12);
        // The arm is laid again because stroke consumed the path; the narrower light line over the
        // dark one leaves the rim.
        cairo_move_to(cr, 190, 50 + s * 4);
        cairo_line_to(cr, 60, 50 + s * (spread + 10));
        cairo_line_to(cr, 4, 50 + s * spread * 0.3);
        stroke(p, hex("EEF2F8"), 7);
    }
    roundRect(cr, 120, 38, 50, 24, 8);
    fillFlat(p, hex("F7A8C8"), 3);
}

void spaToolIcon(Pic& p) {
    cairo_t* cr = p.cr;
    cairo_arc(cr, 80, 80, 74, 0, 2 * M_PI);
    fillOutlined(p, hex("FFFFFF"), hex("F4EEF8"), 6, 154, 3);
    // Tool numbers 1 to 11 have their own case, and 12 as well as any other number gives the
    // steamer. Some cases leave the context moved or scaled, so nothing that relies on plain
    // coordinates may follow the switch.
    switch (p.n) {
        case 1:
            bottleShape(p, 50, 24, 60, 110, hex("F7A8C8"), "S", true);
            break;
        case 2:
            bottleShape(p, 50, 24, 60, 110, hex("CDB6F2"), "C", true);
            break;
        case 3:
            capsule(p, 70, 70, 120, 120, 20, hex("F7A8C8"));
            showerHead(p, 60, 60, 32);
            break;
        case 4:
            cairo_translate(cr, -5, 30);
            towelShape(p, false);
            break;
        case 5:
            soapShape(p, 36, 60, 88, 50);
            break;
        case 6:
            potIcon(p, 80, 80, 1.0, hex("8FD98B"));
            break;
        case 7:
            potIcon(p, 80, 80, 1.0, hex("FFC28A"));
            break;
        case 8:
            potIcon(p, 80, 80, 1.0, hex("F7A8C8"));
            break;
        case 9: {
            cairo_translate(cr, 30, 30);
            // q shares the cairo context with p: the circles are laid through cr and filled
            // through q.
            Pic q = p;
            cairo_arc(cr, 50, 50, 40, 0, 2 * M_PI);
            fillFlat(q, hex("3E9E6E"), 3);
            cairo_arc(cr, 50, 50, 34, 0, 2 * M_PI);
            fillFlat(q, hex("E6F8D8"), 0);
            break;
        }
        case 10:
            strawberryShape(p, 80, 84, 1.8);
            break;
        case 11:
            cairo_translate(cr, -20, 30);
            cairo_scale(cr, 0.9, 1);
            // tweezers reads p.n for its frame. Here that is 11, not 1, so the icon shows the
            // tweezers pinched shut.
            tweezers(p);
            break;
        default:
            cairo_translate(cr, 0, -20);
            cairo_scale(cr, 0.8, 0.8);
            // Together the three steps send x to 0.8 x + 8 and y to 0.8 y - 4, which puts the
            // steamer's 12 to 214 of height at about 6 to 167.
            cairo_translate(cr, 10, 20);
            steamer(p);
            break;
    }
}

// ---- makeup ---------------------------------------------------------------------------------

Rgb itemColour(const char* kind, int n);

void makeupTray(Pic& p) {
    cairo_t* cr = p.cr;
    roundRect(cr, -20, 20, p.w + 40, p.h + 20, 30);
    fillOutlined(p, hex("FFF3F8"), hex("F7D6E4"), 20, p.h, 4);
    for (int x = 0; x < p.w; x += 36) {
        // Angles from pi to 2 pi give the upper half of each circle, a lace edge along the tray's
        // back. The path is kept after the fill so that the same arcs get their rim.
        cairo_arc(cr, x + 18, 22, 14, M_PI, 2 * M_PI);
        setRgb(cr, hex("FFFFFF"));
        cairo_fill_preserve(cr);
        stroke(p, hex("F7C8DC"), 2.5);
    }
    cairo_rectangle(cr, 0, 34, p.w, 10);
    setRgb(cr, hex("F7A8C8"));
    cairo_fill(cr);
}

void makeupCategory(Pic& p) {
    cairo_t* cr = p.cr;
    static const char* cs[] = {"F7A8C8", "CDB6F2", "FFD0C0", "BFE3FA", "FFE58A"};
    Rgb c = hex(cs[(p.n - 1) % 5]);
    cairo_arc(cr, 65, 65, 58, 0, 2 * M_PI);
    fillOutlined(p, lighter(c, 0.4), c, 7, 123);
    // The ring colour wraps after five, but the pictures do not: every number outside 1 to 4 gets
    // the crown.
    switch (p.n) {
        case 1:  // lipstick
            roundRect(cr, 50, 64, 30, 40, 5);
            fillOutlined(p, hex("FFE58A"), hex("F29E38"), 64, 104);
            cairo_move_to(cr, 53, 64);
            cairo_line_to(cr, 53, 40);
            cairo_line_to(cr, 77, 26);
            cairo_line_to(cr, 77, 64);
            cairo_close_path(cr);
            fillOutlined(p, hex("F06292"), hex("C2185B"), 26, 64);
            break;
        case 2: {  // an eye with lashes and shadow
            ellipsePath(cr, 65, 66, 40, 24);
            fillFlat(p, hex("FFFFFF"), 3);
            cairo_arc(cr, 65, 66, 15, 0, 2 * M_PI);
            fillFlat(p, hex("3C8FD0"), 2);
            cairo_arc(cr, 65, 66, 7, 0, 2 * M_PI);
            setRgb(cr, hex("2A2030"));
            cairo_fill(cr);
            cairo_move_to(cr, 25, 62);
            cairo_curve_to(cr, 45, 30, 85, 30, 105, 62);
            stroke(p, hex("9C7FE0"), 8);
            for (int i = 0; i < 4; ++i) {
                // i % 3 is 0 for the first and last lash, which start 4 lower than the middle two
                // and so follow the lid's arch. The upper ends are 19 apart against 17 at the
                // roots, which fans them out.
                cairo_move_to(cr, 40 + i * 17, 42 - (i % 3 == 0 ? 0 : 4));
                cairo_line_to(cr, 36 + i * 19, 28);
                stroke(p, hex("3A2530"), 3.5);
            }
            break;
        }
        case 3:  // blush compact with a fluffy brush
            cairo_arc(cr, 58, 72, 32, 0, 2 * M_PI);
            fillOutlined(p, hex("FFE58A"), hex("F29E38"), 40, 104);
            cairo_arc(cr, 58, 72, 24, 0, 2 * M_PI);
            fillFlat(p, hex("F48FB1"), 2);
            capsule(p, 84, 60, 104, 30, 10, hex("9C7FE0"));
            cairo_arc(cr, 82, 62, 12, 0, 2 * M_PI);
            fillFlat(p, hex("FFD0E0"), 2);
            break;
        case 4: {
            Pic q = p;
            // The earrings get a copy of the Pic, so a field changed in there does not reach p.
            // The scale is negative, as in earringBox; keep the sign when changing the size.
            drawEarringIcon(q, 1, 48, 30, -1.4);
            drawEarringIcon(q, 2, 84, 30, -1.4);
            break;
        }
        default:
            cairo_move_to(cr, 28, 90);
            cairo_line_to(cr, 32, 40);
            cairo_line_to(cr, 50, 62);
            cairo_line_to(cr, 65, 30);
            cairo_line_to(cr, 80, 62);
            cairo_line_to(cr, 98, 40);
            cairo_line_to(cr, 102, 90);
            cairo_close_path(cr);
            fillOutlined(p, hex("FFF3B0"), hex("F29E38"), 30, 90);
            cairo_arc(cr, 65, 76, 8, 0, 2 * M_PI);
            fillFlat(p, hex("EE6FA3"), 2);
    }
    shine(cr, 42, 28, 14, 7, 0.45);
}

// The one place that ties an item number to its colour. The compact, tube and palette ask it, and
// so do the brush and the lipstick tool, so a tool matches the item with the same number.
Rgb itemColour(const char* kind, int n) {
    static const char* cheek[] = {"F48FB1", "F77F9A", "FF9E80", "F8A5C2", "E57399",
                                  "FFB199", "F06292", "FFAB91", "CE93D8", "F3A0B5",
                                  "FF8A80", "EC8FB0", "FFA8A8", "E6A0C4", "FF99B6"};
    static const char* lips[] = {"E4576E", "F06292", "D81B60", "FF7043", "C2185B", "F48FB1",
                                 "AD1457", "FF8A65", "E91E63", "BA68C8", "FF5252", "EC407A",
                                 "C62828", "F8BBD0", "FFAB91", "9C27B0", "FF80AB", "D84315"};
    static const char* eye[] = {"9C7FE0", "7CC2EE", "6CCB9A", "F7A8C8", "FFC94D",
                                "CDB6F2", "3C8FD0", "EE6FA3", "B39DDB", "80CBC4",
                                "FFB74D", "90CAF9", "CE93D8", "A5D6A7", "F48FB1"};
    // Numbers count from 1, and 0 or less is held at the first colour, so no index is negative.
    int i = std::max(0, n - 1);
    // Turned into a string so that the comparisons look at the text and not at the pointer.
    std::string k(kind);
    // The divisors 15, 18 and 15 are the lengths of the three tables and have to change with them.
    // An unknown kind ends in the eye colours.
    if (k == "cheek") return hex(cheek[i % 15]);
    if (k == "lips") return hex(lips[i % 18]);
    return hex(eye[i % 15]);
}

void blushCompact(Pic& p) {
    cairo_t* cr = p.cr;
    Rgb c = itemColour("cheek", p.n);
    ellipsePath(cr, 43, 30, 36, 26);
    fillOutlined(p, hex("FFF3B0"), hex("FFC94D"), 4, 56, 3);
    ellipsePath(cr, 43, 30, 28, 19);
    fillOutlined(p, hex("EAF6FF"), hex("BFE3FA"), 11, 49, 2);
    // The pan spans y 38 to 110 and the lid above it 4 to 56, so the pan is drawn later and covers
    // the lid's lower edge as an opened compact would.
    cairo_arc(cr, 43, 74, 36, 0, 2 * M_PI);
    fillOutlined(p, hex("FFF3B0"), hex("FFC94D"), 38, 110, 3);
    cairo_arc(cr, 43, 74, 28, 0, 2 * M_PI);
    fillOutlined(p, lighter(c, 0.3), c, 46, 102, 2);
    shine(cr, 34, 66, 8, 5, 0.6);
}

void lipstickTube(Pic& p) {
    cairo_t* cr = p.cr;
    Rgb c = itemColour("lips", p.n);
    roundRect(cr, 12, 66, 46, 60, 8);
    fillOutlined(p, hex("FFE58A"), hex("F29E38"), 66, 126);
    roundRect(cr, 16, 52, 38, 18, 4);
    fillFlat(p, hex("FFF3B0"), 2.5);
    cairo_move_to(cr, 19, 54);
    cairo_line_to(cr, 19, 24);
    cairo_curve_to(cr, 26, 10, 44, 4, 51, 10);
    cairo_line_to(cr, 51, 54);
    cairo_close_path(cr);
    fillOutlined(p, lighter(c, 0.25), c, 6, 54);
    shine(cr, 26, 34, 3, 10, 0.5);
}

void eyeshadowPalette(Pic& p) {
    cairo_t* cr = p.cr;
    Rgb c = itemColour("eye", p.n);
    roundRect(cr, 6, 10, 98, 82, 16);
    fillOutlined(p, hex("FFFFFF"), hex("EDE6F7"), 10, 92, 3);
    for (int i = 0; i < 4; ++i) {
        // The first pan has the pure item colour; the other three mix it with white, violet and
        // gold, so the palette stays recognisable by its colour.
        Rgb cc = i == 0 ? c
                        : mix(c,
                              i == 1   ? hex("FFFFFF")
                              : i == 2 ? hex("9C7FE0")
                                       : hex("FFC94D"),
                              0.4);
        cairo_arc(cr, 32 + (i % 2) * 46, 32 + (i / 2) * 38, 16, 0, 2 * M_PI);
        fillOutlined(p, lighter(cc, 0.25), cc, 16 + (i / 2) * 38, 48 + (i / 2) * 38, 2);
    }
}

void earringBox(Pic& p) {
    cairo_t* cr = p.cr;
    roundRect(cr, 10, 4, 110, 40, 12);
    fillOutlined(p, hex("CDB6F2"), hex("9C7FE0"), 4, 44, 3);
    roundRect(cr, 8, 50, 114, 64, 14);
    fillOutlined(p, hex("CDB6F2"), hex("9C7FE0"), 50, 114, 3);
    roundRect(cr, 16, 56, 98, 50, 10);
    fillFlat(p, hex("FFF3F8"), 2);
    Pic q = p;
    drawEarringIcon(q, p.n, 44, 62, -1.1);
    drawEarringIcon(q, p.n, 86, 62, -1.1);
}

// Draws crown design n standing on baseY, w wide and h high. The band is 4 wider on both sides and
// reaches 0.06 h below baseY, so a caller needs a little room there.
void crownShape(Pic& p, int n, double cx, double baseY, double w, double h) {
    cairo_t* cr = p.cr;
    static const char* metals[] = {"FFC94D", "DDE6EE", "F7A8C8", "FFE58A", "CDB6F2"};
    static const char* gems[] = {"EE6FA3", "7CC2EE", "9C7FE0", "6CCB9A", "3C8FD0", "F29E38"};
    // Metal, gem and number of points wrap after 5, 6 and 3, so the whole combination first
    // repeats after 30 designs. n has to be at least 1.
    Rgb metal = hex(metals[(n - 1) % 5]), gem = hex(gems[(n - 1) % 6]);
    int points = 3 + (n - 1) % 3;
    double top = baseY - h;
    cairo_move_to(cr, cx - w / 2, baseY);
    // Even k are the tips and odd k the valleys between them. Both ends are tips, so points = 3
    // gives k from 0 to 6 and four tips. Every second tip is 0.1 h lower.
    for (int k = 0; k <= points * 2; ++k) {
        double x = cx - w / 2 + k * w / (points * 2);
        double y = k % 2 ? top + h * 0.45 : top + ((k / 2) % 2 ? h * 0.1 : 0);
        cairo_line_to(cr, x, y);
    }
    cairo_line_to(cr, cx + w / 2, baseY);
    cairo_close_path(cr);
    fillOutlined(p, lighter(metal, 0.45), metal, top, baseY);
    roundRect(cr, cx - w / 2 - 4, baseY - h * 0.2, w + 8, h * 0.26, h * 0.1);
    fillOutlined(p, lighter(metal, 0.3), darker(metal, 0.05), baseY - h * 0.2, baseY + h * 0.06, 3);
    // Walks over the even k again with the same formulas as the outline, so each bead sits on its
    // tip. A change to the outline's x or y has to be repeated here.
    for (int k = 0; k <= points * 2; k += 2) {
        double x = cx - w / 2 + k * w / (points * 2);
        double y = top + ((k / 2) % 2 ? h * 0.1 : 0);
        cairo_arc(cr, x, y, h * 0.07, 0, 2 * M_PI);
        // k % 4 is 0 for the taller tips, which get white beads; the lower tips get the gem's
        // colour.
        fillFlat(p, k % 4 ? gem : hex("FFFFFF"), 2);
    }
    for (int k = 0; k < 3; ++k) {
        cairo_arc(cr, cx + (k - 1) * w * 0.28, baseY - h * 0.07, h * 0.07, 0, 2 * M_PI);
        fillFlat(p, k == 1 ? gem : lighter(gem, 0.4), 2);
    }
    shine(cr, cx - w * 0.25, top + h * 0.55, w * 0.05, h * 0.1, 0.6);
}

void crown(Pic& p) {
    // The crown fills the upper part; its band sits low enough to rest on the hair.
    bool worn = p.e->num("worn", 0) != 0;
    double baseY = worn ? p.h * 0.52 : p.h * 0.5;
    // A height of baseY - 6 puts the tallest tips at y 6. In a picture 200 high the worn crown
    // stands on 104 and is 98 high.
    crownShape(p, p.n, p.w / 2.0, baseY, p.w * 0.8, baseY - 6);
}

void makeupBrush(Pic& p) {
    bool cheek = p.e->str("kind") == "cheek";
    Rgb c = itemColour(cheek ? "cheek" : "eye", p.n);
    cairo_t* cr = p.cr;
    // The brush tip is the anchor: 30 % / 20 % across, 20 % down.
    double tx = p.w * (cheek ? 0.3 : 0.2), ty = p.h * 0.2;
    // The handle starts a quarter of the width and height away from the tip and the metal ring
    // joins it to the bristles, so handle, ring and bristles all follow tx and ty except for the
    // handle's far end.
    capsule(p, tx + p.w * 0.25, ty + p.h * 0.25, p.w * 0.85, p.h * 0.94, cheek ? 18 : 12,
            hex("9C7FE0"));
    capsule(p, tx + p.w * 0.12, ty + p.h * 0.11, tx + p.w * 0.25, ty + p.h * 0.25, cheek ? 22 : 14,
            hex("DDE6EE"));
    if (cheek) {
        ellipsePath(cr, tx + 4, ty + 2, 24, 20);
        fillOutlined(p, lighter(c, 0.4), c, ty - 18, ty + 22, 3);
    } else {
        cairo_save(cr);
        cairo_translate(cr, tx + 6, ty + 6);
        // The flat eye brush is turned to lie roughly along the handle. The box reaches both sides
        // of the origin, so it turns about a point near the tip.
        cairo_rotate(cr, 0.8);
        roundRect(cr, -10, -16, 20, 30, 6);
        fillOutlined(p, lighter(c, 0.3), c, -16, 14, 2.5);
        cairo_restore(cr);
    }
}

void lipstickTool(Pic& p) {
    Rgb c = itemColour("lips", p.n);
    cairo_t* cr = p.cr;
    // Tip at (15, 62): 50 left of and 70 above the anchor (50 %, 40 % from the bottom).
    cairo_save(cr);
    cairo_translate(cr, 15, 62);
    // Turns the x axis from the tip at (15, 62) towards (110, 200), about 55 degrees. Below, x is
    // the distance from the tip: colour from 0 to 46, collar from 44 and case from 60 to 160.
    cairo_rotate(cr, std::atan2(200 - 62, 110 - 15));
    roundRect(cr, 60, -22, 100, 44, 8);
    fillOutlined(p, hex("FFE58A"), hex("F29E38"), -22, 22);
    roundRect(cr, 44, -18, 20, 36, 4);
    fillFlat(p, hex("FFF3B0"), 2.5);
    cairo_move_to(cr, 46, -15);
    cairo_line_to(cr, 6, -15);
    // The end is cut on a slant and its foremost point is at x 0, which is the tip that has to
    // stay on the point named above.
    cairo_line_to(cr, 0, 6);
    cairo_line_to(cr, 46, 15);
    cairo_close_path(cr);
    fillOutlined(p, lighter(c, 0.25), c, -15, 15);
    cairo_restore(cr);
}

void categoryFrame(Pic& p) {
    panel(p, 4, 4, p.w - 8, p.h - 8, 30, hex("F4EEF8"), hex("CDB6F2"));
}

void itemPanel(Pic& p) {
    panel(p, 4, 4, p.w - 8, p.h - 8, 34, hex("FFF3F8"), hex("F7C8DC"));
    for (int i = 0; i < 5; ++i) {
        starPath(p.cr, p.w / 2.0, 30 + i * 175, 8, 3.5, 5);
        setRgb(p.cr, hex("FFFFFF"), 0.8);
        cairo_fill(p.cr);
    }
}

void itemTile(Pic& p, Rgb c) {
    roundRect(p.cr, 3, 3, p.w - 6, p.h - 6, 18);
    fillOutlined(p, hex("FFFFFF"), c, 3, p.h - 3, 3);
}

void gownTile(Pic& p) {
    itemTile(p, hex("F4EEF8"));
    cairo_save(p.cr);
    cairo_translate(p.cr, p.w / 2.0, 24);
    // The gown is drawn in units where y grows upwards, from -110 at the top to -570 at the
    // bottom. This scale fits those 460 units between row 24 and row p.h - 10.
    double k = (p.h - 34) / 460.0;
    cairo_scale(p.cr, k, -k);
    // Comes after the flip, so it works in the gown's own units and brings its y of -110 to row
    // 24.
    cairo_translate(p.cr, 0, 110);
    // The context now enlarges by k, so px is divided by k and their product stays as it was
    // before the scaling.
    p.px /= k;
    drawGownIcon(p, p.n);
    cairo_restore(p.cr);
}

void hairTile(Pic& p) {
    itemTile(p, hex("FCEBF2"));
    cairo_save(p.cr);
    double k = 0.27;
    cairo_translate(p.cr, p.w / 2.0, 50);
    // Flips y as in gownTile, but with a fixed scale: the hair's origin sits at row 50 in the
    // middle, whatever the tile's height.
    cairo_scale(p.cr, k, -k);
    p.px /= k;
    drawHairIcon(p, p.n);
    cairo_restore(p.cr);
}

void crownTile(Pic& p) {
    itemTile(p, hex("FFF3D0"));
    static const char* metals[] = {"FFC94D", "DDE6EE", "F7A8C8", "FFC94D",
                                   "CDB6F2", "DDE6EE", "FFC94D"};
    (void)metals;
    // The tiles start at design 6: tile 1 shows what crown draws for picture number 6. Both have
    // to keep this offset of 5 to show the same crown.
    crownShape(p, p.n + 5, p.w / 2.0, p.h * 0.7, p.w * 0.78, p.h * 0.45);
}

void dressCategory(Pic& p) {
    cairo_t* cr = p.cr;
    static const char* cs[] = {"FFE58A", "F7A8C8", "CDB6F2"};
    Rgb c = hex(cs[(p.n - 1) % 3]);
    cairo_arc(cr, 48, 48, 44, 0, 2 * M_PI);
    fillOutlined(p, lighter(c, 0.4), c, 4, 92);
    if (p.n == 1) {
        crownShape(p, 1, 48, 66, 56, 36);
    } else if (p.n == 2) {
        cairo_save(cr);
        cairo_translate(cr, 48, 52);
        cairo_scale(cr, 0.2, -0.2);
        // px is a field of Pic, which cairo_save and cairo_restore do not cover, so it is scaled
        // here by hand and set back by hand after the icon.
        p.px /= 0.2;
        drawHairIcon(p, 3);
        p.px *= 0.2;
        cairo_restore(cr);
    } else {
        gownOnHanger(p, 48, 50, 1.0);
    }
}

}  // namespace

// Fills the shared table that maps a recipe name to its drawing function. The functions are local
// to this unit, so an entry here is the only way to reach one from outside, and it has to be made
// before a name is looked up.
void registerThings() {
    // Taken by reference, so the entries land in the shared table and not in a copy. Assigning to
    // a name that is already there replaces its function.
    auto& r = recipes();
    r["hand"] = hand;
    r["next_button"] = nextButton;
    r["bar_cover"] = barCover;
    r["bar_fill"] = barFill;
    r["sparkle_probe"] = sparkleProbe;
    r["soft_dot"] = softDot;
    r["soft_rect"] = softRect;
    r["word_button"] = wordButton;
    r["icon_word_button"] = iconWordButton;
    r["go_on_button"] = goOnButton;
    r["consent_popup"] = consentPopup;
    r["quit_dialog"] = quitDialog;
    r["privacy_badge"] = privacyBadge;
    r["title_text"] = titleText;
    r["praise"] = praise;
    r["confetti"] = confetti;
    // The key is what counts for the lookup and need not follow the function's name, as here and
    // on the next line.
    r["heart"] = heartTex;
    r["star"] = starTex;
    r["mist"] = mist;
    r["glow_dot"] = glowDot;
    r["droplet"] = droplet;
    r["puff"] = puff;
    r["snowflake"] = snowflake;
    r["station"] = station;
    r["station_lock"] = stationLock;
    r["decor_castle"] = decorCastle;
    r["decor_wardrobe"] = decorWardrobe;
    r["decor_forest"] = decorForest;
    r["decor_pony"] = decorPony;
    r["decor_rocks"] = decorRocks;
    r["decor_spa"] = decorSpa;
    r["decor_snow"] = decorSnow;
    r["wound"] = wound;
    r["spray_bottle"] = sprayBottle;
    r["dimmer"] = dimmer;
    r["closeup"] = closeup;
    r["rock"] = rock;
    r["fly"] = fly;
    r["bee"] = bee;
    r["bush"] = bush;
    r["tray"] = tray;
    r["strawberry"] = strawberry;
    r["strawberry_icon"] = strawberryIcon;
    r["comb_icon"] = combIcon;
    r["comb"] = comb;
    r["potion"] = potion;
    r["potion_icon"] = potionIcon;
    r["cork"] = cork;
    r["hair_brush"] = hairBrush;
    r["small_brush"] = smallBrush;
    r["chain"] = chain;
    r["snow_pile"] = snowPile;
    r["hair_dryer"] = hairDryer;
    r["dryer_icon"] = dryerIcon;
    r["cutter"] = cutter;
    r["cutter_icon"] = cutterIcon;
    r["face_silhouette"] = faceSilhouette;
    r["spa_table"] = spaTable;
    r["plate"] = plate;
    r["tool_box"] = toolBox;
    r["step_arrow"] = stepArrow;
    r["hand_shower"] = handShower;
    r["table_shower"] = tableShower;
    r["towel"] = towel;
    r["bottle"] = bottle;
    r["pour_bottle"] = pourBottle;
    r["foam"] = foam;
    r["fruit_slice"] = fruitSlice;
    r["eye_pad"] = eyePad;
    r["pimple"] = pimple;
    r["stray_hair"] = strayHair;
    r["cream_pot"] = creamPot;
    r["soap"] = soap;
    r["soap_dish"] = soapDish;
    r["cream_brush"] = creamBrush;
    r["steamer"] = steamer;
    r["pimple_remover"] = pimpleRemover;
    r["tweezers"] = tweezers;
    r["spa_tool_icon"] = spaToolIcon;
    r["makeup_tray"] = makeupTray;
    r["makeup_category"] = makeupCategory;
    r["blush_compact"] = blushCompact;
    r["lipstick_tube"] = lipstickTube;
    r["eyeshadow_palette"] = eyeshadowPalette;
    r["earring_box"] = earringBox;
    r["crown"] = crown;
    r["makeup_brush"] = makeupBrush;
    r["lipstick_tool"] = lipstickTool;
    r["category_frame"] = categoryFrame;
    r["item_panel"] = itemPanel;
    r["gown_tile"] = gownTile;
    r["hair_tile"] = hairTile;
    r["crown_tile"] = crownTile;
    r["dress_category"] = dressCategory;
}

}  // namespace assetgen

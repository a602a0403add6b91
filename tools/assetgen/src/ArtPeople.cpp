// The three princesses, their overlays (hair, eyes, lips, tears, masks, make-up, dresses)
// and the pets. Everything here draws in a character model: head centre at the origin,
// y up, head radius about 100, so a base picture and its overlays share one geometry.
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "Art.h"

namespace assetgen {

namespace {

// ---- looks ------------------------------------------------------------------------------

struct Look {
    // dress colours the upper parts and the top of the skirt's gradient, dress2 its bottom, the
    // sleeves and the shoes. trim is used for stars, hem line and belt.
    Rgb skin, hair, eye, dress, dress2, trim;
    // Name of a hair style that backHair() and frontHair() understand. standingBody() also seeds
    // the scatter of skirt stars with it, so renaming a style moves the stars.
    std::string style;
};

// Any number outside 1 to 3 gives a neutral look. Drawings that belong to no princess, such as the
// shared torso, the gowns and the hair icons, ask for it on purpose with 0.
Look lookOf(int princess) {
    switch (princess) {
        case 1:
            return {hex("FBE0CF"), hex("F6C659"), hex("3C8FD0"), hex("F7A8C8"),
                    hex("EE6FA3"), hex("FFC94D"), "waves"};
        case 2:
            return {hex("EFC3A0"), hex("B5532E"), hex("3E9E6E"), hex("B8EBD0"),
                    hex("6CCB9A"), hex("FFFFFF"), "bun"};
        case 3:
            return {hex("B9825F"), hex("4A2E22"), hex("7A4A2A"), hex("BFE3FA"),
                    hex("7CC2EE"), hex("DDE6EE"), "straight"};
        default:
            return {hex("F3D0B4"), hex("8A6A50"), hex("6B8FC0"), hex("FFFFFF"),
                    hex("EDE6F7"), hex("CDB6F2"), "straight"};
    }
}

// The eight hair styles of the dress-up room; 1, 3 and 7 are the three princesses' own.
void dressHair(int n, Rgb& colour, std::string& style) {
    static const char* colours[] = {"4A2E22", "E8A06A", "F6C659", "F49AC1",
                                    "2E2A38", "D9D3F0", "B5532E", "7CC2EE"};
    static const char* styles[] = {"straight", "ponytail", "waves", "braids",
                                   "straight", "waves",    "bun",   "ponytail"};
    // n counts from 1 and wraps after 8: 1 picks entry 0, 8 picks entry 7 and 9 is entry 0 again.
    // Callers must not pass less than 1, and both tables must keep eight entries.
    int i = (n - 1) % 8;
    colour = hex(colours[i]);
    style = styles[i];
}

// Where one character stands and how she is built: x, y is the head centre in the group's design
// space and k the design units per model unit. len stretches the body below the neck, and hem is
// half the width of the skirt at its bottom.
struct Model {
    double x = 0, y = 0, k = 1, len = 1, hem = 160;
    int princess = 1;
};

// Reads the character's placement from the picture's group, so a base picture and its overlays get
// the same numbers. A missing or unknown group, or a model without three numbers, throws with the
// picture's path in the message.
Model modelOf(const Pic& p) {
    Model md;
    const Entry* g = p.e->has("group") ? p.m->group(p.e->str("group")) : nullptr;
    if (!g) throw std::runtime_error(p.path + ": needs a group");
    std::string s = g->str("model");
    if (std::sscanf(s.c_str(), "%lf,%lf,%lf", &md.x, &md.y, &md.k) != 3)
        throw std::runtime_error(p.path + ": bad model");
    // The picture's own value wins over the group's, and 1 is the last resort. princess below
    // follows the same order.
    md.len = p.e->num("len", g->num("len", 1.0));
    // The hem comes from the group alone. Its default grows with the body: len 1 gives 160 and len
    // 0.5 gives 145.
    md.hem = g->num("hem", 130 + 30 * md.len);
    md.princess = static_cast<int>(p.e->num("princess", g->num("princess", 1)));
    return md;
}

// Enters the picture's group and then the character model.
Model enter(Pic& p) {
    // The group's transform has to come first, since the model is placed in design units. After
    // this call the recipe works in model units with y up, and the returned Model holds the sizes
    // that the transform does not carry.
    Model md = modelOf(p);
    p.enterGroup();
    p.enterModel(md.x, md.y, md.k);
    return md;
}

const Rgb kLash = hex("3A2530");

// Only appends the outline, leaving the caller to fill or clear it. s scales about the head
// centre: at 1 the head spans 100 up and down and 92 to each side, at 1.1 it is the hair cap and
// at 0.95 a face mask.
void headPath(cairo_t* cr, double s = 1.0) {
    cairo_new_sub_path(cr);
    cairo_move_to(cr, 0, 100 * s);
    cairo_curve_to(cr, 56 * s, 100 * s, 92 * s, 62 * s, 92 * s, 8 * s);
    cairo_curve_to(cr, 92 * s, -48 * s, 55 * s, -100 * s, 0, -100 * s);
    cairo_curve_to(cr, -55 * s, -100 * s, -92 * s, -48 * s, -92 * s, 8 * s);
    cairo_curve_to(cr, -92 * s, 62 * s, -56 * s, 100 * s, 0, 100 * s);
    cairo_close_path(cr);
}

// Starts at -70, well inside the head, so a head drawn afterwards hides the joint. Cut-outs in
// hair pass a lower bottom than the drawn neck, so that no hair is left across the throat.
void neckPath(cairo_t* cr, double bottom = -135) {
    cairo_new_sub_path(cr);
    cairo_move_to(cr, -24, -70);
    cairo_line_to(cr, -27, bottom);
    cairo_line_to(cr, 27, bottom);
    cairo_line_to(cr, 24, -70);
    cairo_close_path(cr);
}

// ---- face parts ---------------------------------------------------------------------------

const double kEyeX = 38, kEyeY = -4;

// Draws each eye from the back to the front: white, iris, pupil, highlights, lashes. s is -1 for
// the left and 1 for the right eye; offsets multiplied by s are mirrored, while the highlights use
// plain offsets so that the light falls from the same side on both.
void eyesOpen(Pic& p, const Look& l) {
    cairo_t* cr = p.cr;
    for (int s = -1; s <= 1; s += 2) {
        double x = s * kEyeX;
        ellipsePath(cr, x, kEyeY, 17, 19);
        setRgb(cr, {1, 1, 1});
        cairo_fill_preserve(cr);
        setRgb(cr, darker(l.skin, 0.45));
        // p.lw() turns picture pixels into model units, so outlines keep their width on the
        // picture whatever the scale of the model.
        cairo_set_line_width(cr, p.lw(1.5));
        cairo_stroke(cr);
        cairo_pattern_t* g = cairo_pattern_create_radial(x - 4, kEyeY + 2, 2, x, kEyeY - 2, 15);
        Rgb li = lighter(l.eye, 0.45), dk = darker(l.eye, 0.3);
        cairo_pattern_add_color_stop_rgb(g, 0, li.r, li.g, li.b);
        cairo_pattern_add_color_stop_rgb(g, 0.7, l.eye.r, l.eye.g, l.eye.b);
        cairo_pattern_add_color_stop_rgb(g, 1, dk.r, dk.g, dk.b);
        // The clip to the white lasts until the restore below. Highlights and lashes come after it
        // because the lashes reach outside the white.
        cairo_save(cr);
        ellipsePath(cr, x, kEyeY, 17, 19);
        cairo_clip(cr);
        cairo_arc(cr, x, kEyeY - 2, 14, 0, 2 * M_PI);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        // The context took its own reference in cairo_set_source, so this one can be given up at
        // once.
        cairo_pattern_destroy(g);
        cairo_arc(cr, x, kEyeY - 2, 6.5, 0, 2 * M_PI);
        setRgb(cr, hex("2A2030"));
        cairo_fill(cr);
        cairo_restore(cr);
        cairo_arc(cr, x - 5, kEyeY + 3, 4.5, 0, 2 * M_PI);
        setRgb(cr, {1, 1, 1});
        cairo_fill(cr);
        cairo_arc(cr, x + 4, kEyeY - 8, 2, 0, 2 * M_PI);
        cairo_fill(cr);
        // Upper lash line with a flick at the outer corner.
        cairo_save(cr);
        cairo_translate(cr, x, kEyeY);
        cairo_scale(cr, 18, 20);
        // 0.15 to 0.85 pi is 27 to 153 degrees, the upper side of the eye because y points up
        // here.
        cairo_arc(cr, 0, 0, 1, 0.15 * M_PI, 0.85 * M_PI);
        // The path survives the restore but the 18 x 20 scale does not, so the line is stroked
        // with an even width instead of a stretched one.
        cairo_restore(cr);
        setRgb(cr, kLash);
        cairo_set_line_width(cr, p.lw(4.5));
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
        // Multiplying by s sends the flick outwards on both sides: on the left eye, centred at
        // -38, it runs from -53 to -61.
        cairo_move_to(cr, x + s * 15, kEyeY + 10);
        cairo_line_to(cr, x + s * 23, kEyeY + 16);
        cairo_stroke(cr);
    }
}

// Meant to lie over open eyes drawn at the same place: the lid's 20 x 21.5 ellipse is larger than
// the 17 x 19 white, so no white shows around it. The lid colour should be close to the skin of
// the picture below.
void eyesShut(Pic& p, Rgb lid) {
    cairo_t* cr = p.cr;
    for (int s = -1; s <= 1; s += 2) {
        double x = s * kEyeX;
        ellipsePath(cr, x, kEyeY, 20, 21.5);
        setRgb(cr, lid);
        cairo_fill(cr);
        cairo_move_to(cr, x - 16, kEyeY + 2);
        cairo_curve_to(cr, x - 8, kEyeY - 9, x + 8, kEyeY - 9, x + 16, kEyeY + 2);
        setRgb(cr, kLash);
        cairo_set_line_width(cr, p.lw(4));
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
        for (int k = -1; k <= 1; ++k) {
            // Three lashes, shifted 3 units outwards and fanned a little. On the right eye they
            // start at 33, 41 and 49 and end at 33, 43 and 53.
            double lx = x + k * 8 + s * 3;
            cairo_move_to(cr, lx, kEyeY - 6);
            cairo_line_to(cr, lx + k * 2 + s * 2, kEyeY - 12);
            cairo_stroke(cr);
        }
    }
}

// Takes the hair colour and darkens it, so the brows follow the look without a colour of their
// own.
void brows(Pic& p, Rgb hair) {
    cairo_t* cr = p.cr;
    for (int s = -1; s <= 1; s += 2) {
        cairo_move_to(cr, s * 18, 24);
        cairo_curve_to(cr, s * 30, 28, s * 44, 25, s * 55, 15);
        setRgb(cr, darker(hair, 0.3));
        cairo_set_line_width(cr, p.lw(4));
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    }
}

void nose(Pic& p, Rgb skin) {
    cairo_move_to(p.cr, -5, -29);
    cairo_curve_to(p.cr, -2, -34, 2, -34, 5, -29);
    setRgb(p.cr, darker(skin, 0.25));
    cairo_set_line_width(p.cr, p.lw(2.5));
    cairo_set_line_cap(p.cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(p.cr);
}

void cheeks(Pic& p, double a = 0.35) {
    for (int s = -1; s <= 1; s += 2) {
        ellipsePath(p.cr, s * 52, -40, 15, 9);
        setRgb(p.cr, hex("F48FB1"), a);
        cairo_fill(p.cr);
    }
}

// Appends closed lips with the corners at (-w, -58) and (w, -58). up and down set the fullness of
// each lip. With the defaults the middle of the upper lip is at -54.15, below the control points
// at -51 and -50.3 on either side, which makes the dip. The spa face cuts its mouth opening with
// this same shape, so painted lips and opening line up.
void lipsShape(cairo_t* cr, double w = 17, double up = 7, double down = 9) {
    cairo_new_sub_path(cr);
    cairo_move_to(cr, -w, -58);
    cairo_curve_to(cr, -w * 0.6, -58 + up, -w * 0.25, -58 + up * 1.1, 0, -58 + up * 0.55);
    cairo_curve_to(cr, w * 0.25, -58 + up * 1.1, w * 0.6, -58 + up, w, -58);
    cairo_curve_to(cr, w * 0.6, -58 - down * 1.25, -w * 0.6, -58 - down * 1.25, -w, -58);
    cairo_close_path(cr);
}

// Every mood is drawn around y -58 so that one can replace another. colour affects "ouch" and the
// closed lips, while "sad", "smile" and "grin" have fixed colours. A mood that matches no name
// falls through to the plain closed lips, and "none" draws nothing.
void mouth(Pic& p, const std::string& mood, Rgb colour = hex("E4728E")) {
    cairo_t* cr = p.cr;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    if (mood == "none") return;
    if (mood == "sad") {
        // The corners lie at -63 and the control points higher, at -53, so the line arches upwards
        // and the corners hang.
        cairo_move_to(cr, -13, -63);
        cairo_curve_to(cr, -6, -53, 6, -53, 13, -63);
        setRgb(cr, hex("B8506A"));
        cairo_set_line_width(cr, p.lw(4));
        cairo_stroke(cr);
        return;
    }
    if (mood == "ouch") {
        ellipsePath(cr, 0, -60, 15, 13);
        fillFlat(p, colour, 2.5);
        ellipsePath(cr, 0, -60, 8.5, 8);
        setRgb(cr, hex("7A2B3E"));
        cairo_fill(cr);
        ellipsePath(cr, 0, -64, 5, 3);
        setRgb(cr, hex("F08AA0"));
        cairo_fill(cr);
        return;
    }
    if (mood == "smile" || mood == "grin") {
        // w is half the width and d the depth of the open mouth. The grin is the same drawing with
        // larger numbers, plus teeth.
        double w = mood == "grin" ? 20 : 16, d = mood == "grin" ? 17 : 13;
        cairo_move_to(cr, -w, -54);
        cairo_curve_to(cr, -w * 0.4, -52, w * 0.4, -52, w, -54);
        cairo_curve_to(cr, w * 0.7, -54 - d, -w * 0.7, -54 - d, -w, -54);
        cairo_close_path(cr);
        setRgb(cr, hex("8E2F48"));
        cairo_fill_preserve(cr);
        setRgb(cr, hex("B8506A"));
        cairo_set_line_width(cr, p.lw(2.5));
        cairo_stroke(cr);
        ellipsePath(cr, 0, -54 - d * 0.62, w * 0.45, d * 0.28);
        setRgb(cr, hex("F08AA0"));
        cairo_fill(cr);
        if (mood == "grin") {
            // With y up the rectangle grows from -58 to -54, so the teeth hang from the line of
            // the mouth corners.
            cairo_rectangle(cr, -w * 0.6, -58, w * 1.2, 4);
            setRgb(cr, {1, 1, 1});
            cairo_fill(cr);
        }
        return;
    }
    // "happy" and "plain": closed lips, smiling a little when happy.
    lipsShape(cr, mood == "happy" ? 18 : 16);
    fillOutlined(p, lighter(colour, 0.15), darker(colour, 0.1), -50, -68, 2.5);
    // The line between the lips sags by three quarters of its control offset: to -61 when happy,
    // and to about -59.1 otherwise, which reads as nearly straight.
    cairo_move_to(cr, -15, -58);
    cairo_curve_to(cr, -6, mood == "happy" ? -62 : -59.5, 6, mood == "happy" ? -62 : -59.5, 15,
                   -58);
    setRgb(cr, darker(colour, 0.35));
    cairo_set_line_width(cr, p.lw(2));
    cairo_stroke(cr);
    shine(cr, -5, -63, 4, 1.8, 0.5);
}

// ---- hair ---------------------------------------------------------------------------------

void fillHair(Pic& p, Rgb c, double top, double bottom) {
    // Fills and outlines whatever path is current and leaves none behind, so each lock of hair
    // needs a path of its own. top and bottom should match the lock's own extent, or its gradient
    // will not run from end to end.
    fillOutlined(p, lighter(c, 0.25), darker(c, 0.12), top, bottom, 3);
}

void hairShineStrokes(Pic& p, double y) {
    cairo_t* cr = p.cr;
    for (int s = -1; s <= 1; s += 2) {
        cairo_move_to(cr, s * 30, y);
        cairo_curve_to(cr, s * 50, y - 4, s * 66, y - 16, s * 74, y - 32);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
        cairo_set_line_width(cr, p.lw(5));
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    }
}

// The part of the hair that lies behind the head, so it must be drawn before the face. An unknown
// style gets the bare cap and nothing more.
void backHair(Pic& p, const std::string& style, Rgb c) {
    cairo_t* cr = p.cr;
    // Drops any path left over by the caller, which would otherwise be filled along with the hair.
    cairo_new_path(cr);
    if (style == "waves") {
        cairo_move_to(cr, 0, 128);
        cairo_curve_to(cr, -70, 128, -118, 90, -124, 20);
        // y is carried through all three loops. It goes down four waves of 70 from 20 to -260,
        // stays there for the bottom edge, and climbs back to 20 on the right, where the closing
        // curve expects it.
        double y = 20;
        for (int i = 0; i < 4; ++i) {
            cairo_curve_to(cr, -138, y - 25, -108, y - 45, -124, y - 70);
            y -= 70;
        }
        for (int i = 0; i < 6; ++i) {
            // Six scallops of 41.3 cover the 248 units from -124 to 124. Another count needs
            // another width, or the right side will start with a jump.
            double x0 = -124 + i * 41.3;
            cairo_curve_to(cr, x0 + 5, y - 22, x0 + 36, y - 22, x0 + 41.3, y);
        }
        for (int i = 0; i < 4; ++i) {
            cairo_curve_to(cr, 108, y + 25, 138, y + 45, 124, y + 70);
            y += 70;
        }
        cairo_curve_to(cr, 118, 90, 70, 128, 0, 128);
        cairo_close_path(cr);
        fillHair(p, c, 128, -260);
    } else if (style == "straight") {
        cairo_move_to(cr, 0, 124);
        cairo_curve_to(cr, -72, 124, -114, 80, -114, 10);
        cairo_line_to(cr, -118, -270);
        cairo_curve_to(cr, -118, -288, -100, -290, -80, -284);
        cairo_line_to(cr, 80, -284);
        cairo_curve_to(cr, 100, -290, 118, -288, 118, -270);
        cairo_line_to(cr, 114, 10);
        cairo_curve_to(cr, 114, 80, 72, 124, 0, 124);
        cairo_close_path(cr);
        fillHair(p, c, 124, -285);
    } else {
        // Bun, ponytail and braids all start from a cap that hugs the head.
        headPath(cr, 1.1);
        // The 1.1 cap reaches 110, hence the start of the gradient. The bun, ponytail or braids
        // are separate shapes on top, each with its own outline.
        fillHair(p, c, 110, -60);
        if (style == "bun") {
            // Centre 150 and radius 48 give the extent 198 to 102 that the gradient below is told
            // about.
            cairo_arc(cr, 0, 150, 48, 0, 2 * M_PI);
            fillHair(p, c, 198, 102);
            cairo_arc(cr, 0, 150, 30, 0.8 * M_PI, 1.6 * M_PI);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.3);
            cairo_set_line_width(cr, p.lw(4));
            cairo_stroke(cr);
            roundRect(cr, -34, 98, 68, 14, 7);
            fillFlat(p, hex("6CCB9A"), 2.5);
        } else if (style == "ponytail") {
            cairo_move_to(cr, 60, 80);
            // A single tail on the right side. The tie drawn after it covers the place where it
            // leaves the cap.
            cairo_curve_to(cr, 150, 70, 150, -60, 120, -200);
            cairo_curve_to(cr, 110, -150, 90, -60, 70, 20);
            cairo_close_path(cr);
            fillHair(p, c, 80, -200);
            ellipsePath(cr, 70, 70, 14, 14);
            fillFlat(p, hex("F7A8C8"), 2.5);
        } else if (style == "braids") {
            for (int s = -1; s <= 1; s += 2) {
                for (int k = 0; k < 6; ++k) {
                    // Six beads, 40 apart and 48 high, so neighbours overlap by 8 and each lower
                    // one lies over the one above. They narrow from 20 to 15 and drift outwards
                    // from 88 to 98 towards the tie at 100.
                    double y = -20 - k * 40;
                    ellipsePath(cr, s * (88 + k * 2), y, 20 - k, 24);
                    fillHair(p, c, y + 24, y - 24);
                }
                ellipsePath(cr, s * 100, -265, 12, 9);
                fillFlat(p, hex("CDB6F2"), 2.5);
            }
        }
    }
}

// The part of the hair that lies over the forehead and beside the face, so it comes after the
// face. It must be given the same style and colour as backHair(). Names other than "waves" and
// "straight" share one swept-back front.
void frontHair(Pic& p, const std::string& style, Rgb c) {
    cairo_t* cr = p.cr;
    cairo_new_path(cr);
    if (style == "waves") {
        cairo_move_to(cr, -100, 10);
        cairo_curve_to(cr, -104, 80, -60, 118, 0, 118);
        cairo_curve_to(cr, 60, 118, 104, 80, 100, 10);
        cairo_curve_to(cr, 80, 40, 60, 50, 40, 44);
        cairo_curve_to(cr, 20, 62, -5, 60, -15, 42);
        cairo_curve_to(cr, -35, 60, -70, 45, -100, 10);
        cairo_close_path(cr);
        fillHair(p, c, 118, 10);
        // The side locks are drawn after the fringe and start beneath its lower edge line, so
        // their upper ends lie on it rather than on bare skin.
        for (int s = -1; s <= 1; s += 2) {
            cairo_move_to(cr, s * 84, 40);
            cairo_curve_to(cr, s * 112, 0, s * 92, -60, s * 112, -120);
            cairo_curve_to(cr, s * 122, -160, s * 100, -190, s * 112, -215);
            cairo_curve_to(cr, s * 88, -200, s * 86, -170, s * 90, -130);
            cairo_curve_to(cr, s * 80, -70, s * 96, -10, s * 76, 30);
            cairo_close_path(cr);
            fillHair(p, c, 40, -215);
        }
        hairShineStrokes(p, 100);
    } else if (style == "straight") {
        cairo_move_to(cr, -98, 0);
        cairo_curve_to(cr, -100, 80, -58, 116, 0, 116);
        cairo_curve_to(cr, 58, 116, 100, 80, 98, 0);
        cairo_line_to(cr, 84, 46);
        cairo_curve_to(cr, 40, 52, -40, 52, -84, 46);
        cairo_close_path(cr);
        fillHair(p, c, 116, 0);
        for (int s = -1; s <= 1; s += 2) {
            cairo_move_to(cr, s * 82, 44);
            cairo_line_to(cr, s * 106, 10);
            cairo_line_to(cr, s * 110, -230);
            cairo_curve_to(cr, s * 100, -240, s * 90, -238, s * 86, -228);
            cairo_line_to(cr, s * 84, -20);
            cairo_close_path(cr);
            fillHair(p, c, 44, -235);
        }
        hairShineStrokes(p, 98);
    } else {
        // Swept-back front for the cap styles, with a side fringe and loose strands.
        cairo_move_to(cr, -98, 10);
        cairo_curve_to(cr, -100, 82, -58, 114, 0, 114);
        cairo_curve_to(cr, 58, 114, 100, 82, 98, 10);
        cairo_curve_to(cr, 84, 60, 40, 78, 0, 70);
        cairo_curve_to(cr, -30, 58, -60, 40, -98, 10);
        cairo_close_path(cr);
        fillHair(p, c, 114, 10);
        // Of the styles that share this front only the bun gets loose strands. They are plain
        // strokes, without the outline that filled locks have.
        if (style == "bun") {
            for (int s = -1; s <= 1; s += 2) {
                cairo_move_to(cr, s * 86, 30);
                cairo_curve_to(cr, s * 104, -10, s * 84, -50, s * 100, -90);
                cairo_curve_to(cr, s * 108, -110, s * 96, -130, s * 104, -140);
                setRgb(cr, darker(c, 0.05));
                cairo_set_line_width(cr, p.lw(9));
                cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                cairo_stroke(cr);
            }
        }
        hairShineStrokes(p, 96);
    }
}

// Whole hair as one overlay: the back hair, the face and neck cut out of it, the front on top.
void hairOverlay(Pic& p, const std::string& style, Rgb c) {
    cairo_t* cr = p.cr;
    // The hair is built on a temporary layer. The clear operator below would otherwise also erase
    // whatever the picture already holds.
    cairo_push_group(cr);
    backHair(p, style, c);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    // The cut is the head at its natural size, so a cap drawn at 1.1 keeps a rim around it. The
    // neck is cut to -170, lower than its drawn end at -135.
    headPath(cr, 1.0);
    cairo_fill(cr);
    neckPath(cr, -170);
    cairo_fill(cr);
    // Back to normal drawing before the front hair, which has to cover the forehead that was just
    // cleared.
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    frontHair(p, style, c);
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
}

// Scatters curls around the head, then optional leaves or frost stars, and clears the face at the
// end. If both flags are set the leaves win.
void tangles(Pic& p, Rgb c, bool leaves, bool frost) {
    cairo_t* cr = p.cr;
    // Seeded with the path, so the same picture comes out the same each time. The numbers are
    // taken in sequence: one more or one fewer range() call moves everything drawn after it.
    Dice d(p.path);
    cairo_push_group(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < 46; ++i) {
        // Curls 0 to 30 sit on a flattened arc over the crown, from -27 to 207 degrees, 95 to 130
        // units out.
        double a = d.range(-0.15, 1.15) * M_PI, r = d.range(95, 130);
        double x = r * std::cos(a), y = 20 + r * std::sin(a) * 0.85;
        // The last 15 curls hang beside the face instead. Their first two rolls are discarded but
        // still advance the generator.
        if (i > 30) {
            x = d.range(-125, 125);
            y = d.range(-150, 10);
            // Pushes a curl away from the middle: x 80 becomes 105. One that still overlaps the
            // face is cut by the clearing step below.
            if (std::fabs(x) < 95) x = x < 0 ? x - 25 : x + 25;
        }
        double rr = d.range(9, 18);
        cairo_new_sub_path(cr);
        for (int k = 0; k <= 24; ++k) {
            // A spiral of 1.3 turns in 24 steps, growing from half of rr to all of it and
            // flattened to 0.8 in height.
            double t = k / 24.0 * 2.6 * M_PI, q = rr * (0.5 + 0.5 * k / 24.0);
            double px = x + q * std::cos(t), py = y + q * std::sin(t) * 0.8;
            if (k == 0)
                cairo_move_to(cr, px, py);
            else
                cairo_line_to(cr, px, py);
        }
        // One curl in three is lighter than the hair, the others darker, so that they stand out on
        // hair of the same colour.
        setRgb(cr, i % 3 ? darker(c, 0.2) : lighter(c, 0.2));
        cairo_set_line_width(cr, p.lw(d.range(3, 5)));
        cairo_stroke(cr);
    }
    for (int i = 0; i < 10; ++i) {
        double a = d.range(0.05, 0.95) * M_PI;
        double x = 112 * std::cos(a), y = 30 + 105 * std::sin(a);
        if (leaves) {
            cairo_save(cr);
            cairo_translate(cr, x, y);
            cairo_rotate(cr, d.range(0, 2 * M_PI));
            cairo_move_to(cr, -12, 0);
            cairo_curve_to(cr, -4, 9, 6, 9, 13, 0);
            cairo_curve_to(cr, 6, -9, -4, -9, -12, 0);
            cairo_close_path(cr);
            fillFlat(p, i % 2 ? hex("6CCB9A") : hex("9BC96B"), 2.5);
            cairo_restore(cr);
        } else if (frost) {
            starPath(cr, x, y, 9, 3.5, 6);
            fillFlat(p, hex("E8F6FF"), 2);
        }
    }
    // Keep the face clear.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_save(cr);
    // The cleared head is smaller than the real one, about 86 by 90 instead of 92 by 100, so curls
    // may still overlap the edge of the face.
    cairo_scale(cr, 0.93, 0.9);
    headPath(cr, 1.0);
    cairo_restore(cr);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
}

// ---- bodies -------------------------------------------------------------------------------

void tiara(Pic& p, Rgb metal, Rgb gem) {
    // The band sits at 104, just over the top of the head at 100, with its tallest point at 142.
    // It is drawn last on a princess so that the front hair does not cover it.
    cairo_t* cr = p.cr;
    cairo_move_to(cr, -42, 104);
    cairo_line_to(cr, -36, 130);
    cairo_line_to(cr, -18, 114);
    cairo_line_to(cr, 0, 142);
    cairo_line_to(cr, 18, 114);
    cairo_line_to(cr, 36, 130);
    cairo_line_to(cr, 42, 104);
    cairo_curve_to(cr, 20, 112, -20, 112, -42, 104);
    cairo_close_path(cr);
    fillOutlined(p, lighter(metal, 0.4), metal, 142, 104, 2.5);
    cairo_arc(cr, 0, 118, 6, 0, 2 * M_PI);
    fillFlat(p, gem, 2);
    shine(cr, -2, 120, 2, 1.5, 0.8);
}

// Draws everything below the neck, from the back to the front: shoes, arms, skirt, bodice,
// sleeves. slip gives the plain undergarment: white, with straps, and without stars, hem line,
// sleeves or belt. hemW is half the skirt's width at the hem.
void standingBody(Pic& p, const Look& l, double len, bool slip, double hemW) {
    cairo_t* cr = p.cr;
    // len moves waist and hem together: 1 puts them at -230 and -440, 0.5 at -175 and -280.
    // gownShape() repeats these two formulas, and both must change together for a gown to fit over
    // the slip.
    double waist = -120 - 110 * len, hem = -120 - 320 * len;
    Rgb d1 = slip ? hex("FFFFFF") : l.dress, d2 = slip ? hex("EDE6F7") : l.dress2;
    // Shoes peeking out under the skirt.
    for (int s = -1; s <= 1; s += 2) {
        ellipsePath(cr, s * 24, hem - 6, 20, 10);
        fillFlat(p, slip ? hex("CDB6F2") : d2, 2.5);
    }
    // Arms hang beside the skirt.
    for (int s = -1; s <= 1; s += 2) {
        cairo_move_to(cr, s * 62, -128);
        cairo_curve_to(cr, s * 84, -170, s * 92, -230, s * 84, -292);
        setRgb(cr, darker(l.skin, 0.25));
        // An outlined arm is one path stroked twice: first wide and dark, then narrower in skin
        // colour, which leaves a 3-pixel edge on each side. The 27 is in model units, so the arm
        // scales with the figure while its edge does not.
        cairo_set_line_width(cr, 27);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke_preserve(cr);
        setRgb(cr, l.skin);
        cairo_set_line_width(cr, 27 - 2 * p.lw(3));
        cairo_stroke(cr);
    }
    // Skirt.
    cairo_move_to(cr, -52, waist);
    cairo_curve_to(cr, -90, waist - 80, -hemW, hem + 80, -hemW, hem);
    int bumps = 7;
    for (int i = 0; i < bumps; ++i) {
        // Seven scallops split the hem evenly, about 45.7 units each when hemW is 160. The last
        // one ends at hemW, where the right side of the skirt goes on.
        double x0 = -hemW + i * 2 * hemW / bumps, x1 = x0 + 2 * hemW / bumps;
        cairo_curve_to(cr, x0 + 4, hem - 18, x1 - 4, hem - 18, x1, hem);
    }
    cairo_curve_to(cr, hemW, hem + 80, 90, waist - 80, 52, waist);
    cairo_close_path(cr);
    fillOutlined(p, d1, d2, waist, hem);
    if (!slip) {
        // Seeded with the style and not with the path, so the stars fall alike in each picture
        // where this look has the same body sizes.
        Dice dd(l.style);
        for (int i = 0; i < 14; ++i) {
            double t = dd.range(0.15, 0.95), y = waist + (hem - waist) * t;
            // Half the skirt's width at this height, taken as a straight line from 52 at the waist
            // to hemW, less a margin of 18 for the star. Halfway down a 160 hem that is 52 + 54 -
            // 18 = 88.
            double half = 52 + (hemW - 52) * t - 18;
            double x = dd.range(-half, half);
            starPath(cr, x, y, 8, 3.5, 5, dd.range(0, 1));
            setRgb(cr, l.trim, 0.9);
            cairo_fill(cr);
        }
        // The trim repeats the scallops of the hem, 8 units further in and 14 higher, so it needs
        // the same number of bumps.
        cairo_move_to(cr, -hemW + 8, hem + 14);
        for (int i = 0; i < bumps; ++i) {
            double x0 = -hemW + 8 + i * 2 * (hemW - 8) / bumps, x1 = x0 + 2 * (hemW - 8) / bumps;
            cairo_curve_to(cr, x0 + 4, hem - 4, x1 - 4, hem - 4, x1, hem + 14);
        }
        setRgb(cr, l.trim);
        cairo_set_line_width(cr, p.lw(4));
        cairo_stroke(cr);
    }
    // Bodice, sleeves and belt.
    cairo_move_to(cr, -62, -122);
    cairo_curve_to(cr, -60, -170, -50, waist + 30, -48, waist);
    cairo_line_to(cr, 48, waist);
    cairo_curve_to(cr, 50, waist + 30, 60, -170, 62, -122);
    cairo_curve_to(cr, 30, -136, -30, -136, -62, -122);
    cairo_close_path(cr);
    fillOutlined(p, lighter(d1, 0.2), d1, -120, waist);
    if (!slip) {
        for (int s = -1; s <= 1; s += 2) {
            // The round sleeves come after arms and bodice because they hide the joint at each
            // shoulder.
            cairo_arc(cr, s * 64, -132, 24, 0, 2 * M_PI);
            fillOutlined(p, lighter(d1, 0.3), d2, -108, -156);
        }
        roundRect(cr, -52, waist - 6, 104, 14, 7);
        fillFlat(p, l.trim, 2.5);
        cairo_arc(cr, 0, waist + 1, 8, 0, 2 * M_PI);
        fillFlat(p, l.dress2, 2.5);
    } else {
        for (int s = -1; s <= 1; s += 2) {
            cairo_move_to(cr, s * 40, -124);
            cairo_line_to(cr, s * 30, -100);
            setRgb(cr, hex("EDE6F7"));
            cairo_set_line_width(cr, p.lw(4));
            cairo_stroke(cr);
        }
    }
}

// Neck and ears come first so that the head covers their inner parts. Hair is left to the caller,
// who draws backHair() before this and frontHair() after it.
void headAndFace(Pic& p, const Look& l, const std::string& mood, bool blush = true) {
    cairo_t* cr = p.cr;
    neckPath(cr);
    fillFlat(p, l.skin, 3);
    for (int s = -1; s <= 1; s += 2) {
        ellipsePath(cr, s * 90, -8, 13, 19);
        fillFlat(p, l.skin, 3);
    }
    headPath(cr);
    fillOutlined(p, lighter(l.skin, 0.15), l.skin, 100, -100);
    eyesOpen(p, l);
    brows(p, l.hair);
    nose(p, l.skin);
    if (blush) cheeks(p);
    mouth(p, mood);
}

// Draws a complete standing princess in the model.
void wholePrincess(Pic& p, const Model& md, bool withHair, const std::string& mood, bool slip,
                   bool crown) {
    Look l = lookOf(md.princess);
    // The order is what makes the figure: back hair, body, face, front hair, crown. Each step
    // covers the edge of the one before. Without hair both halves are left out, which leaves a
    // bare head for a hair overlay.
    if (withHair) backHair(p, l.style, l.hair);
    standingBody(p, l, md.len, slip, md.hem);
    headAndFace(p, l, mood);
    if (withHair) frontHair(p, l.style, l.hair);
    if (crown)
        tiara(p, md.princess == 1 ? hex("FFC94D") : hex("E4ECF4"),
              md.princess == 2   ? hex("6CCB9A")
              : md.princess == 3 ? hex("7CC2EE")
                                 : hex("EE6FA3"));
}

void princessFull(Pic& p) {
    Model md = enter(p);
    // Hair is on unless the manifest says hair=0. The mouth is "happy" by default, and mouth=none
    // leaves room for a separate lips picture.
    bool hair = p.e->num("hair", 1) != 0;
    bool inScene =
        p.e->str("group").rfind("sel", 0) == 0 || p.e->str("group").rfind("title", 0) == 0;
    // The last flag is the tiara. It is given to groups whose name starts with "sel" or "title";
    // rfind with position 0 tests for just that prefix.
    wholePrincess(p, md, hair, p.e->str("mouth", "happy"), p.e->num("slip", 0) != 0, inScene);
}

// The princess of the rock rescue sits on the ground, legs stretched to the right; her arm
// and shin pass through the two points the rocks cover.
void princessStone(Pic& p) {
    Model md = modelOf(p);
    // This scene always shows princess 1, whatever the manifest's princess value is.
    Look l = lookOf(1);
    cairo_t* cr = p.cr;
    auto arm = p.e->pair("arm", {0, 0}), leg = p.e->pair("leg", {0, 0});
    // The two steps of enter() are done by hand here because the arm and leg points are given in
    // scene units and must be brought into the model first.
    p.enterGroup();  // scene space
    auto toModel = [&](std::pair<double, double> q) {
        // Undoes the model's placement: with md.x 400 and md.k 0.5, a scene x of 450 becomes 100.
        // If the model moves, arm and leg still meet the same points of the scene.
        return std::pair<double, double>{(q.first - md.x) / md.k, (q.second - md.y) / md.k};
    };
    auto a = toModel(arm), g = toModel(leg);
    p.enterModel(md.x, md.y, md.k);
    backHair(p, l.style, l.hair);
    // Legs: from the hip down and to the right, through the leg point, feet beyond it.
    double hipX = 30, hipY = -420;
    // Two legs from one formula. off shifts the second by up to 46 units and it is drawn over the
    // first. The skirt comes later and hides where both begin.
    for (int s = 0; s < 2; ++s) {
        double off = s * 46;
        cairo_move_to(cr, hipX + off * 0.3, hipY + off * 0.2);
        cairo_curve_to(cr, g.first - 140 + off, g.second + 90, g.first - 40 + off * 0.5,
                       g.second + 10 + off * 0.4, g.first + 40 + off * 0.2,
                       g.second - 10 + off * 0.5);
        setRgb(cr, darker(l.skin, 0.25));
        cairo_set_line_width(cr, 44);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke_preserve(cr);
        setRgb(cr, l.skin);
        cairo_set_line_width(cr, 44 - 2 * p.lw(3));
        cairo_stroke(cr);
        ellipsePath(cr, g.first + 62 + off * 0.2, g.second - 8 + off * 0.5, 28, 17);
        fillFlat(p, l.dress2, 3);
    }
    // Skirt spread on the ground.
    cairo_move_to(cr, -60, -250);
    cairo_curve_to(cr, -170, -320, -210, -470, -150, -520);
    cairo_curve_to(cr, -60, -560, 120, -560, 200, -500);
    cairo_curve_to(cr, 230, -440, 160, -330, 70, -250);
    cairo_close_path(cr);
    fillOutlined(p, l.dress, l.dress2, -250, -560);
    for (int i = 0; i < 9; ++i) {
        // A fixed pattern instead of a random one: x steps by 34 from -120 to 152, and y cycles
        // through -480, -440 and -400.
        starPath(cr, -120 + i * 34, -480 + (i % 3) * 40, 9, 4, 5, i * 0.3);
        setRgb(cr, l.trim, 0.9);
        cairo_fill(cr);
    }
    // Bodice.
    cairo_move_to(cr, -62, -122);
    cairo_curve_to(cr, -64, -180, -58, -230, -52, -270);
    cairo_line_to(cr, 56, -270);
    cairo_curve_to(cr, 60, -230, 64, -180, 62, -122);
    cairo_curve_to(cr, 30, -136, -30, -136, -62, -122);
    cairo_close_path(cr);
    fillOutlined(p, lighter(l.dress, 0.2), l.dress, -120, -270);
    roundRect(cr, -56, -276, 112, 14, 7);
    fillFlat(p, l.trim, 2.5);
    // Arms: the left one reaches down through the arm point.
    cairo_move_to(cr, -64, -130);
    cairo_curve_to(cr, -100, -200, a.first - 10, a.second + 80, a.first, a.second);
    // The curve ends exactly on the arm point and this line carries on past it, so a rock laid on
    // that point has arm on both sides of it.
    cairo_line_to(cr, a.first + 10, a.second - 50);
    setRgb(cr, darker(l.skin, 0.25));
    cairo_set_line_width(cr, 30);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke_preserve(cr);
    setRgb(cr, l.skin);
    cairo_set_line_width(cr, 30 - 2 * p.lw(3));
    cairo_stroke(cr);
    cairo_move_to(cr, 64, -130);
    cairo_curve_to(cr, 100, -200, 110, -250, 80, -300);
    setRgb(cr, darker(l.skin, 0.25));
    cairo_set_line_width(cr, 30);
    cairo_stroke_preserve(cr);
    setRgb(cr, l.skin);
    cairo_set_line_width(cr, 30 - 2 * p.lw(3));
    cairo_stroke(cr);
    for (int s = -1; s <= 1; s += 2) {
        cairo_arc(cr, s * 64, -132, 24, 0, 2 * M_PI);
        fillOutlined(p, lighter(l.dress, 0.3), l.dress2, -108, -156);
    }
    // "none" leaves the mouth out, so that a separate lips picture can supply it.
    headAndFace(p, l, "none");
}

// ---- overlays -----------------------------------------------------------------------------

void hairOverlayRecipe(Pic& p) {
    // Settles colour and style in steps, each overriding the last: the princess's own, then the
    // numbered set in the "dress" group, then an explicit style. The tint is mixed into whichever
    // colour came out, so it has to stay the last step.
    Model md = enter(p);
    Look l = lookOf(md.princess);
    Rgb c = l.hair;
    std::string style = l.style;
    if (p.e->str("group") == "dress") dressHair(p.n, c, style);
    if (p.e->has("style")) style = p.e->str("style");
    if (p.e->has("tint")) c = mix(c, hex(p.e->str("tint").c_str()), p.e->num("tintmix", 0.45));
    hairOverlay(p, style, c);
    // After the hair, so the curls lie on top, and with the tinted colour so that they match it.
    if (p.e->num("messy", 0) != 0) tangles(p, c, false, false);
    if (p.e->has("tint")) {
        // The new look sparkles a little.
        Dice d(p.path);
        for (int i = 0; i < 9; ++i) {
            double a = d.range(0.1, 0.9) * M_PI;
            starPath(p.cr, 110 * std::cos(a), 40 + 100 * std::sin(a), 9, 3.5, 4);
            fillFlat(p, hex("FFFFFF"), 2);
        }
    }
}

// Uses the same tint rule as hairOverlayRecipe(), so that loose tangles match the hair they lie
// on. Princess 2 gets leaves in them, princess 3 frost, and the others plain curls.
void tanglesRecipe(Pic& p) {
    Model md = enter(p);
    Look l = lookOf(md.princess);
    Rgb c = l.hair;
    if (p.e->has("tint")) c = mix(c, hex(p.e->str("tint").c_str()), p.e->num("tintmix", 0.45));
    tangles(p, c, md.princess == 2, md.princess == 3);
}

void eyesClosedRecipe(Pic& p) {
    Model md = enter(p);
    // The lid is a touch darker than the face so that it can be told from the skin around it.
    eyesShut(p, darker(lookOf(md.princess).skin, 0.06));
}

void lipsRecipe(Pic& p) {
    Model md = enter(p);
    (void)md;
    // Only the transform of the model matters here: the colour is the default of mouth(), the same
    // for each princess.
    mouth(p, p.e->str("mood", "happy"));
}

void tearsRecipe(Pic& p) {
    enter(p);
    cairo_t* cr = p.cr;
    for (int s = -1; s <= 1; s += 2) {
        // Each stream starts at the lower part of an eye, 2 units further out than its centre, and
        // ends at -118. Two drops hang on it at -70 and -110.
        double x = s * (kEyeX + 2);
        cairo_move_to(cr, x - 6, kEyeY - 16);
        cairo_curve_to(cr, x - 9, -50, x - 4, -90, x, -118);
        cairo_curve_to(cr, x + 4, -90, x + 9, -50, x + 6, kEyeY - 16);
        cairo_close_path(cr);
        fillOutlined(p, hex("D8F0FF"), hex("7CC2EE"), kEyeY - 16, -118, 2);
        for (int k = 0; k < 2; ++k) {
            double y = -70 - k * 40;
            cairo_move_to(cr, x, y + 12);
            cairo_curve_to(cr, x - 9, y - 2, x - 6, y - 10, x, y - 10);
            cairo_curve_to(cr, x + 6, y - 10, x + 9, y - 2, x, y + 12);
            fillOutlined(p, hex("E8F6FF"), hex("7CC2EE"), y + 12, y - 10, 2);
        }
    }
}

// A face to lay over the shared torso and the make-up pictures. It is painted solid, then thinned
// at cheeks and lids and opened at the mouth, and only then gets its eyes, brows and nose, so
// these stay opaque.
void spaFace(Pic& p) {
    Model md = enter(p);
    Look l = lookOf(md.princess);
    cairo_t* cr = p.cr;
    neckPath(cr, -128);
    fillFlat(p, l.skin, 3);
    for (int s = -1; s <= 1; s += 2) {
        ellipsePath(cr, s * 90, -8, 13, 19);
        fillFlat(p, l.skin, 3);
    }
    headPath(cr);
    fillOutlined(p, lighter(l.skin, 0.15), l.skin, 100, -100);
    // Cheeks and upper lids let the make-up painted beneath them show; the mouth is open to
    // the lips picture under it.
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
    // Thins an elliptical patch. Under DEST_OUT only the alpha of the source counts: a is what is
    // taken away at the centre, 0.8 of it at 0.6 of the radius, and nothing at the rim. With 0.55
    // the centre keeps 45 percent of its opacity.
    auto spot = [&](double x, double y, double rx, double ry, double a) {
        cairo_save(cr);
        cairo_translate(cr, x, y);
        // The gradient is a unit circle; this scale stretches both it and the filled arc into the
        // same ellipse.
        cairo_scale(cr, rx, ry);
        cairo_pattern_t* g = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
        cairo_pattern_add_color_stop_rgba(g, 0, 0, 0, 0, a);
        cairo_pattern_add_color_stop_rgba(g, 0.6, 0, 0, 0, a * 0.8);
        cairo_pattern_add_color_stop_rgba(g, 1, 0, 0, 0, 0);
        cairo_set_source(cr, g);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        cairo_restore(cr);
    };
    for (int s = -1; s <= 1; s += 2) {
        // The centres match those in paintCheeks(), and 30 x 24 is larger than the 26 x 19 blush,
        // so all of the blush lies under thinned skin.
        spot(s * 46, -44, 30, 24, 0.55);
        spot(s * kEyeX, 12, 30, 17, 0.55);
    }
    lipsShape(cr, 15.5, 6.5, 8.5);
    // Full alpha removes the face completely here. The opening is narrower than the lips that
    // mouth() and paintLips() draw, so the outer edges of those stay under the skin.
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    eyesOpen(p, l);
    brows(p, l.hair);
    nose(p, l.skin);
}

void sharedTorso(Pic& p) {
    enter(p);
    cairo_t* cr = p.cr;
    // The neutral look, because one torso serves all the princesses.
    Look l = lookOf(0);
    // Under the face: a rosy head (shows softly through cheeks and lids) and the lips' bed.
    headPath(cr, 1.04);
    setRgb(cr, hex("EBA9A2"));
    cairo_fill(cr);
    // At 18 units to each side it is wider than the 15.5 of the mouth opening in spaFace(), so the
    // opening has colour behind it even when no lips picture is there.
    ellipsePath(cr, 0, -58, 18, 9);
    setRgb(cr, hex("C96A7A"));
    cairo_fill(cr);
    neckPath(cr, -150);
    // Zero outline width, so no line is drawn where the neck runs into the shoulders below.
    fillFlat(p, l.skin, 0);
    cairo_move_to(cr, -30, -118);
    cairo_curve_to(cr, -90, -120, -110, -140, -112, -200);
    cairo_line_to(cr, -104, -300);
    cairo_line_to(cr, 104, -300);
    cairo_line_to(cr, 112, -200);
    cairo_curve_to(cr, 110, -140, 90, -120, 30, -118);
    cairo_close_path(cr);
    fillOutlined(p, l.skin, darker(l.skin, 0.08), -118, -300);
}

// Covers the shoulders of the shared torso and leaves a V-shaped neckline down to -160. The collar
// folds meet at that same point, so all three shapes have to move together.
void spaRobe(Pic& p) {
    enter(p);
    cairo_t* cr = p.cr;
    Rgb c = hex("FFF0F6"), c2 = hex("F7C8DC");
    cairo_move_to(cr, -40, -116);
    cairo_curve_to(cr, -100, -116, -124, -140, -126, -190);
    cairo_line_to(cr, -122, -260);
    cairo_line_to(cr, 130, -260);
    cairo_line_to(cr, 128, -190);
    cairo_curve_to(cr, 126, -140, 100, -116, 40, -116);
    cairo_line_to(cr, 0, -160);
    cairo_close_path(cr);
    fillOutlined(p, c, c2, -116, -260);
    // Collar folds and a towel tuck.
    for (int s = -1; s <= 1; s += 2) {
        cairo_move_to(cr, s * 40, -116);
        cairo_line_to(cr, 0, -160);
        cairo_line_to(cr, s * 60, -200);
        cairo_curve_to(cr, s * 80, -170, s * 70, -130, s * 40, -116);
        fillOutlined(p, hex("FFFFFF"), hex("F7A8C8"), -116, -200, 3);
    }
    for (int i = 0; i < 3; ++i) {
        cairo_move_to(cr, -110, -210 - i * 16);
        cairo_line_to(cr, 115, -210 - i * 16);
        setRgb(cr, hex("CDB6F2"), 0.7);
        cairo_set_line_width(cr, p.lw(3));
        cairo_stroke(cr);
    }
}

// Wet hair is straight for each princess, whatever her own style, and a darker shade of her
// colour. It is built on a temporary layer like hairOverlay(), so that the cuts touch only the
// hair.
void wetHair(Pic& p) {
    Model md = enter(p);
    Look l = lookOf(md.princess);
    Rgb c = darker(l.hair, 0.22);
    cairo_t* cr = p.cr;
    cairo_push_group(cr);
    backHair(p, "straight", c);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_save(cr);
    // The face is cut 6 units lower than it is drawn, so the hair keeps a strip across the top of
    // the forehead.
    cairo_translate(cr, 0, -6);
    headPath(cr, 1.0);
    cairo_restore(cr);
    cairo_fill(cr);
    neckPath(cr, -170);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    // Slicked hairline.
    cairo_move_to(cr, -96, 30);
    cairo_curve_to(cr, -96, 92, -54, 116, 0, 116);
    cairo_curve_to(cr, 54, 116, 96, 92, 96, 30);
    cairo_curve_to(cr, 70, 80, -70, 80, -96, 30);
    cairo_close_path(cr);
    fillHair(p, c, 116, 30);
    for (int i = -3; i <= 3; ++i) {
        // Seven comb lines that spread from 14 units apart at the crown to 30 at the hairline.
        cairo_move_to(cr, i * 14, 112);
        cairo_curve_to(cr, i * 20, 100, i * 26, 90, i * 30, 76);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.3);
        cairo_set_line_width(cr, p.lw(3));
        cairo_stroke(cr);
    }
    Dice d(p.path);
    for (int i = 0; i < 12; ++i) {
        double x = d.range(-110, 110), y = d.range(-250, 100);
        // A drop that would fall on the face is skipped and not rolled again, so twelve is the
        // most there can be.
        if (std::fabs(x) < 92 && y > -100) continue;
        cairo_move_to(cr, x, y + 9);
        cairo_curve_to(cr, x - 6, y, x - 4, y - 6, x, y - 6);
        cairo_curve_to(cr, x + 4, y - 6, x + 6, y, x, y + 9);
        fillFlat(p, hex("BFE3FA"), 2);
    }
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
}

void headTowel(Pic& p) {
    enter(p);
    cairo_t* cr = p.cr;
    cairo_move_to(cr, -112, 40);
    // Reaches from the forehead at 40 up to about 178, enough to cover hair that is gathered close
    // to the head. The folds and the knot are drawn on top of the wrap.
    cairo_curve_to(cr, -130, 120, -70, 175, 0, 178);
    cairo_curve_to(cr, 80, 180, 136, 120, 112, 40);
    cairo_curve_to(cr, 70, 70, -70, 70, -112, 40);
    cairo_close_path(cr);
    fillOutlined(p, hex("FFFFFF"), hex("F7C8DC"), 178, 40);
    for (int i = 0; i < 3; ++i) {
        cairo_move_to(cr, -100 + i * 10, 70 + i * 30);
        cairo_curve_to(cr, -40, 100 + i * 30, 40, 110 + i * 26, 104 - i * 14, 80 + i * 32);
        setRgb(cr, hex("E7A6C6"));
        cairo_set_line_width(cr, p.lw(3.5));
        cairo_stroke(cr);
    }
    cairo_arc(cr, 70, 150, 26, 0, 2 * M_PI);
    fillOutlined(p, hex("FFFFFF"), hex("F7C8DC"), 176, 124);
}

void waterDrops(Pic& p) {
    enter(p);
    Dice d(p.path);
    cairo_t* cr = p.cr;
    int placed = 0;
    // Rolls positions until 16 are accepted, and gives up after 80 attempts so that the loop is
    // bound to end.
    for (int i = 0; i < 80 && placed < 16; ++i) {
        double x = d.range(-80, 80), y = d.range(-95, 75);
        // Taking the absolute value of x tests both eyes at once: x -50 is 12 from the eye centre
        // at 38 and is turned down if y is within 26 of the eye too. The mouth has a box of its
        // own.
        bool onEye = std::fabs(std::fabs(x) - kEyeX) < 26 && std::fabs(y - kEyeY) < 26;
        bool onMouth = std::fabs(x) < 26 && std::fabs(y + 58) < 16;
        if (onEye || onMouth) continue;
        double s = d.range(6, 10);
        cairo_move_to(cr, x, y + s * 1.4);
        cairo_curve_to(cr, x - s, y, x - s * 0.8, y - s, x, y - s);
        cairo_curve_to(cr, x + s * 0.8, y - s, x + s, y, x, y + s * 1.4);
        cairo_close_path(cr);
        fillOutlined(p, hex("E8F6FF"), hex("9FD3F5"), y + s, y - s, 2);
        shine(cr, x - s * 0.3, y - s * 0.1, s * 0.25, s * 0.35, 0.9);
        ++placed;
    }
}

// Paints a mask over the face with eyes and mouth left open. kind picks both the colour and the
// pattern; a name other than the three listed gets pink with hearts.
void faceMask(Pic& p) {
    enter(p);
    cairo_t* cr = p.cr;
    std::string kind = p.e->str("kind");
    Rgb c = kind == "soap"      ? hex("FFFFFF")
            : kind == "green"   ? hex("A8E6A0")
            : kind == "apricot" ? hex("FFC891")
                                : hex("F9B6D2");
    // A temporary layer, so that the holes cleared below go through the mask alone.
    cairo_push_group(cr);
    headPath(cr, 0.95);
    setRgb(cr, c, 0.93);
    cairo_fill(cr);
    Dice d(p.path);
    for (int i = 0; i < 60; ++i) {
        double x = d.range(-85, 85), y = d.range(-95, 95);
        if (kind == "soap") {
            double r = d.range(5, 12);
            cairo_arc(cr, x, y, r, 0, 2 * M_PI);
            setRgb(cr, hex("DDEFFF"), 0.9);
            cairo_set_line_width(cr, p.lw(2));
            cairo_stroke(cr);
            shine(cr, x - r * 0.3, y + r * 0.3, r * 0.25, r * 0.2, 0.9);
        } else if (kind == "green") {
            cairo_arc(cr, x, y, d.range(2, 4), 0, 2 * M_PI);
            setRgb(cr, hex("5BB56A"), 0.8);
            cairo_fill(cr);
        } else if (kind == "apricot") {
            cairo_arc(cr, x, y, d.range(1.5, 3), 0, 2 * M_PI);
            setRgb(cr, hex("E8934A"), 0.7);
            cairo_fill(cr);
        } else if (i % 3 == 0) {
            cairo_save(cr);
            // heartPath() expects y down. Flipping the axis and passing -y puts the heart upright
            // at (x, y). The path outlives the restore and is filled after it.
            cairo_scale(cr, 1, -1);
            heartPath(cr, x, -y, 9);
            cairo_restore(cr);
            setRgb(cr, hex("F27BA8"), 0.8);
            cairo_fill(cr);
        }
    }
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    for (int s = -1; s <= 1; s += 2) {
        // The holes are 22 x 23 where the eye whites are 17 x 19, which leaves a rim of skin
        // around each eye.
        ellipsePath(cr, s * kEyeX, kEyeY, 22, 23);
        cairo_fill(cr);
    }
    ellipsePath(cr, 0, -58, 21, 12);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
}

void darkCircle(Pic& p) {
    Model md = modelOf(p);
    p.enterGroup();
    // Looks up the picture's own entry to learn its place. The result is used unchecked, so the
    // path has to be an image that the manifest knows.
    const Asset* self = p.m->findImage(p.path);
    auto at = resolvedPosition(*p.m, *self);
    // One recipe serves both eyes: a picture centred left of the head gets the left one. Both
    // positions are in design units, so this is settled without the model's transform. With the
    // head at 384, a picture at 340 gives x -38.
    double side = at.first < md.x ? -1 : 1;
    p.enterModel(md.x, md.y, md.k);
    cairo_t* cr = p.cr;
    double x = side * kEyeX, y = kEyeY - 22;
    cairo_move_to(cr, x - 20, y + 4);
    // Out along a deep curve and back along a shallow one between the same two corners, which
    // leaves a crescent below the eye.
    cairo_curve_to(cr, x - 10, y - 8, x + 10, y - 8, x + 20, y + 4);
    cairo_curve_to(cr, x + 10, y - 2, x - 10, y - 2, x - 20, y + 4);
    cairo_close_path(cr);
    setRgb(cr, hex("7E5C8E"), 0.85);
    cairo_fill(cr);
}

// Picks a colour from the palette of its kind. Numbers count from 1, 0 is treated like 1, and
// larger ones wrap: cheek 16 is cheek 1 again, as lips 19 is lips 1. The divisors below are the
// lengths of the tables and have to follow them. A kind other than "cheek" or "lips" reads the eye
// palette.
Rgb paintColour(const std::string& kind, int n) {
    static const char* cheek[] = {"F48FB1", "F77F9A", "FF9E80", "F8A5C2", "E57399",
                                  "FFB199", "F06292", "FFAB91", "CE93D8", "F3A0B5",
                                  "FF8A80", "EC8FB0", "FFA8A8", "E6A0C4", "FF99B6"};
    static const char* lips[] = {"E4576E", "F06292", "D81B60", "FF7043", "C2185B", "F48FB1",
                                 "AD1457", "FF8A65", "E91E63", "BA68C8", "FF5252", "EC407A",
                                 "C62828", "F8BBD0", "FFAB91", "9C27B0", "FF80AB", "D84315"};
    static const char* eye[] = {"9C7FE0", "7CC2EE", "6CCB9A", "F7A8C8", "FFC94D",
                                "CDB6F2", "3C8FD0", "EE6FA3", "B39DDB", "80CBC4",
                                "FFB74D", "90CAF9", "CE93D8", "A5D6A7", "F48FB1"};
    int i = std::max(0, n - 1);
    if (kind == "cheek") return hex(cheek[i % 15]);
    if (kind == "lips") return hex(lips[i % 18]);
    return hex(eye[i % 15]);
}

void paintCheeks(Pic& p) {
    enter(p);
    Rgb c = paintColour("cheek", p.n);
    for (int s = -1; s <= 1; s += 2) {
        cairo_save(p.cr);
        // The same centre as the thinned patches in spaFace(), through which this blush is seen.
        cairo_translate(p.cr, s * 46, -44);
        cairo_scale(p.cr, 26, 19);
        cairo_pattern_t* g = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
        // The colour stays the same from centre to rim and only its alpha falls, from 0.95 over
        // 0.7 to 0, so the blush has no visible edge.
        cairo_pattern_add_color_stop_rgba(g, 0, c.r, c.g, c.b, 0.95);
        cairo_pattern_add_color_stop_rgba(g, 0.7, c.r, c.g, c.b, 0.7);
        cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0);
        cairo_arc(p.cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_set_source(p.cr, g);
        cairo_fill(p.cr);
        cairo_pattern_destroy(g);
        cairo_restore(p.cr);
    }
}

void paintLips(Pic& p) {
    enter(p);
    Rgb c = paintColour("lips", p.n);
    cairo_t* cr = p.cr;
    bool dress = p.e->str("group") == "dress";
    // In the dress-up room the tint sits over any of the three mouths, so it is a ring.
    cairo_push_group(cr);
    lipsShape(cr, 19, 8, 10);
    setRgb(cr, c, dress ? 0.8 : 0.95);
    cairo_fill(cr);
    if (dress) {
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        // Opens the middle of the tint, 24 wide and 7 high, so that the mouth underneath stays
        // visible.
        ellipsePath(cr, 0, -58.5, 12, 3.5);
        cairo_fill(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    } else {
        cairo_move_to(cr, -16, -58);
        cairo_curve_to(cr, -6, -61, 6, -61, 16, -58);
        setRgb(cr, darker(c, 0.3));
        cairo_set_line_width(cr, p.lw(2));
        cairo_stroke(cr);
    }
    shine(cr, -5, -63, 4, 1.8, 0.6);
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
}

// Paints a full ellipse around each eye and then clears the eye itself and everything below its
// centre. What is left is a band over the upper lid.
void paintEyeshade(Pic& p) {
    enter(p);
    Rgb c = paintColour("eye", p.n);
    cairo_t* cr = p.cr;
    cairo_push_group(cr);
    for (int s = -1; s <= 1; s += 2) {
        double x = s * kEyeX;
        ellipsePath(cr, x, kEyeY + 6, 25, 22);
        setRgb(cr, c, 0.8);
        cairo_fill(cr);
        for (int k = 0; k < 3; ++k) {
            // Three small sparkles that follow the lid outwards and down: for the right eye at x
            // 32, 40 and 48, y 16, 14 and 12.
            starPath(cr, x + s * (k * 8 - 6), kEyeY + 20 - k * 2, 2.5, 1, 4);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
            cairo_fill(cr);
        }
    }
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    for (int s = -1; s <= 1; s += 2) {
        ellipsePath(cr, s * kEyeX, kEyeY, 17, 19);
        cairo_fill(cr);
        // With y up this rectangle spans -44 to -4, the level of the eye centre. Its 60 units are
        // wider than the 50 of the ellipse, so no colour remains at the sides.
        cairo_rectangle(cr, s * kEyeX - 30, kEyeY - 40, 60, 40);
        cairo_fill(cr);
    }
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
}

// Ear jewellery: sixteen designs hanging from both ear lobes.
void earringShape(Pic& p, int n, double x, double y, double k) {
    cairo_t* cr = p.cr;
    static const char* gems[] = {"EE6FA3", "7CC2EE", "6CCB9A", "9C7FE0",
                                 "FFC94D", "F7A8C8", "3C8FD0", "FFFFFF"};
    // Gem, metal and shape repeat after 8, 2 and 6 numbers, so a combination comes back only after
    // 24 and the sixteen designs all differ. Number 10, for instance, takes gem entry 1, the
    // second metal and the heart.
    Rgb gem = hex(gems[(n - 1) % 8]);
    Rgb metal = n % 2 ? hex("FFC94D") : hex("DDE6EE");
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x, y - 12 * k);
    setRgb(cr, darker(metal, 0.3));
    cairo_set_line_width(cr, p.lw(3));
    cairo_stroke(cr);
    // (x, y) is where the jewel hangs from. The wire takes 12 units and the centre of the shape
    // lies 14 below its end, all times k: from -22 at size 1 that is -48.
    double cy = y - 12 * k - 14 * k;
    switch ((n - 1) % 6) {
        case 0:  // drop
            cairo_move_to(cr, x, cy + 14 * k);
            cairo_curve_to(cr, x - 14 * k, cy - 4 * k, x - 8 * k, cy - 16 * k, x, cy - 16 * k);
            cairo_curve_to(cr, x + 8 * k, cy - 16 * k, x + 14 * k, cy - 4 * k, x, cy + 14 * k);
            break;
        case 1:
            starPath(cr, x, cy, 16 * k, 7 * k, 5);
            break;
        case 2:  // hoop
            cairo_arc(cr, x, cy, 15 * k, 0, 2 * M_PI);
            // The inner circle runs the other way round, so under the winding rule it becomes the
            // hole of the hoop.
            cairo_arc_negative(cr, x, cy, 10 * k, 2 * M_PI, 0);
            break;
        case 3:
            cairo_save(cr);
            cairo_scale(cr, 1, -1);
            heartPath(cr, x, -cy, 18 * k);
            cairo_restore(cr);
            break;
        case 4:
            cairo_arc(cr, x, cy, 12 * k, 0, 2 * M_PI);
            break;  // pearl
        default:
            for (int i = 0; i < 5; ++i) {
                double a = i * 2 * M_PI / 5;
                // Without a new sub-path a line would join each petal to the next.
                cairo_new_sub_path(cr);
                cairo_arc(cr, x + 9 * k * std::cos(a), cy + 9 * k * std::sin(a), 7 * k, 0,
                          2 * M_PI);
            }
    }
    // The petals overlap and all turn the same way. The winding rule fills them as one flower,
    // where the even-odd rule would leave gaps at the overlaps.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    fillOutlined(p, lighter(gem, 0.4), gem, cy + 16 * k, cy - 16 * k, 2.5);
    shine(cr, x - 4 * k, cy + 4 * k, 3.5 * k, 2.5 * k, 0.85);
}

void wornEarrings(Pic& p) {
    enter(p);
    // The ears are centred at 90 to each side and end at -27, so a wire that starts at (92, -22)
    // leaves the lobe just above its lower edge.
    for (int s = -1; s <= 1; s += 2)
        earringShape(p, p.n, s * 92, -22, 1.0);
}

void makeupDress(Pic& p) {
    Model md = enter(p);
    Look l = lookOf(static_cast<int>(p.e->num("princess", md.princess)));
    cairo_t* cr = p.cr;
    // Only the top of a dress, cut off straight at -320. It does not depend on the body length,
    // unlike the skirts of standingBody() and gownShape().
    cairo_move_to(cr, -70, -118);
    cairo_curve_to(cr, -30, -140, 30, -140, 70, -118);
    cairo_curve_to(cr, 100, -130, 110, -170, 104, -320);
    cairo_line_to(cr, -104, -320);
    cairo_curve_to(cr, -110, -170, -100, -130, -70, -118);
    cairo_close_path(cr);
    fillOutlined(p, lighter(l.dress, 0.2), l.dress2, -118, -320);
    cairo_move_to(cr, -70, -118);
    cairo_curve_to(cr, -30, -150, 30, -150, 70, -118);
    setRgb(cr, l.trim);
    cairo_set_line_width(cr, p.lw(6));
    cairo_stroke(cr);
    for (int s = -1; s <= 1; s += 2) {
        cairo_arc(cr, s * 100, -142, 34, 0, 2 * M_PI);
        fillOutlined(p, lighter(l.dress, 0.3), l.dress2, -108, -176);
    }
    for (int i = 0; i < 5; ++i) {
        cairo_arc(cr, -48 + i * 24, -160 - (i % 2) * 6, 5, 0, 2 * M_PI);
        fillFlat(p, l.trim, 2);
    }
}

// Declared ahead for gown(); drawGownIcon() at the end draws through it as well, so worn gown and
// icon cannot drift apart.
void gownShape(Pic& p, int n, double len);

void gown(Pic& p) {
    Model md = enter(p);
    gownShape(p, p.n, md.len);
}

void gownShape(Pic& p, int n, double len) {
    static const char* d1[] = {"BFE3FA", "F7A8C8", "B8EBD0", "CDB6F2", "FFE58A", "F9A0A8"};
    static const char* d2[] = {"7CC2EE", "EE6FA3", "6CCB9A", "9C7FE0", "F29E38", "E0506A"};
    static const char* tr[] = {"E4ECF4", "FFC94D", "FFFFFF", "FFE58A", "FFFFFF", "FFD6E0"};
    // Six colour sets for any number of gowns: 7 has the colours of 1. i also chooses the motif
    // below.
    int i = (n - 1) % 6;
    Look l = lookOf(0);
    l.dress = hex(d1[i]);
    l.dress2 = hex(d2[i]);
    l.trim = hex(tr[i]);
    // Serves as the seed of the pattern. It holds n and not i, so gowns 1 and 7 share colours and
    // motif but scatter it differently.
    l.style = std::string("gown") + std::to_string(n);
    cairo_t* cr = p.cr;
    // Waist and hem must agree with standingBody(). The hem is wider than the default slip, 200
    // against 160 to each side at len 1, so that the slip stays hidden.
    double waist = -120 - 110 * len, hem = -120 - 320 * len, hemW = 180 + 20 * len;
    cairo_move_to(cr, -56, waist);
    cairo_curve_to(cr, -110, waist - 120, -hemW, hem + 140, -hemW, hem);
    for (int k = 0; k < 8; ++k) {
        double x0 = -hemW + k * 2 * hemW / 8, x1 = x0 + 2 * hemW / 8;
        cairo_curve_to(cr, x0 + 5, hem - 22, x1 - 5, hem - 22, x1, hem);
    }
    cairo_curve_to(cr, hemW, hem + 140, 110, waist - 120, 56, waist);
    cairo_close_path(cr);
    fillOutlined(p, lighter(l.dress, 0.2), l.dress2, waist, hem);
    // Folds and a pattern of its own for each gown.
    for (int k = -2; k <= 2; ++k) {
        cairo_move_to(cr, k * 20, waist - 20);
        // Five folds that fan out from at most 40 units off centre at the waist to 170 at the hem.
        cairo_curve_to(cr, k * 40, waist - 200, k * 70, hem + 200, k * 85, hem + 10);
        setRgb(cr, darker(l.dress, 0.12), 0.6);
        cairo_set_line_width(cr, p.lw(3));
        cairo_stroke(cr);
    }
    Dice d(l.style);
    for (int k = 0; k < 22; ++k) {
        double t = d.range(0.1, 0.95), y = waist + (hem - waist) * t;
        // Keeps each motif inside the skirt, as the stars of standingBody() are: halfway down a
        // 200 hem the limit is 56 + 72 - 24 = 104.
        double half = 56 + (hemW - 56) * t - 24, x = d.range(-half, half);
        // Colour sets 0 and 3 get stars, 1 and 5 hearts, 2 and 4 five-petalled flowers.
        if (i == 3 || i == 0)
            starPath(cr, x, y, 11, 4.5, 5, d.range(0, 1));
        else if (i == 5 || i == 1) {
            cairo_save(cr);
            cairo_scale(cr, 1, -1);
            heartPath(cr, x, -y, 18);
            cairo_restore(cr);
        } else {
            for (int f = 0; f < 5; ++f) {
                double a = f * 2 * M_PI / 5;
                cairo_new_sub_path(cr);
                cairo_arc(cr, x + 6 * std::cos(a), y + 6 * std::sin(a), 5, 0, 2 * M_PI);
            }
        }
        setRgb(cr, l.trim, 0.85);
        cairo_fill(cr);
    }
    cairo_move_to(cr, -hemW + 10, hem + 20);
    for (int k = 0; k < 8; ++k) {
        double x0 = -hemW + 10 + k * 2 * (hemW - 10) / 8, x1 = x0 + 2 * (hemW - 10) / 8;
        cairo_curve_to(cr, x0 + 5, hem - 2, x1 - 5, hem - 2, x1, hem + 20);
    }
    setRgb(cr, l.trim);
    cairo_set_line_width(cr, p.lw(5));
    cairo_stroke(cr);
    // Bodice with puff sleeves, wide enough to hide the slip beneath.
    cairo_move_to(cr, -66, -116);
    cairo_curve_to(cr, -66, -180, -56, waist + 30, -54, waist - 4);
    cairo_line_to(cr, 54, waist - 4);
    cairo_curve_to(cr, 56, waist + 30, 66, -180, 66, -116);
    cairo_curve_to(cr, 30, -134, -30, -134, -66, -116);
    cairo_close_path(cr);
    fillOutlined(p, lighter(l.dress, 0.3), l.dress, -116, waist);
    for (int s = -1; s <= 1; s += 2) {
        cairo_arc(cr, s * 66, -134, 28, 0, 2 * M_PI);
        fillOutlined(p, lighter(l.dress, 0.35), l.dress2, -106, -162);
    }
    // The belt lies across the seam where bodice and skirt meet, so it has to come after both.
    roundRect(cr, -58, waist - 8, 116, 16, 8);
    fillFlat(p, l.trim, 2.5);
    cairo_arc(cr, 0, waist, 10, 0, 2 * M_PI);
    fillFlat(p, l.dress2, 2.5);
    cairo_move_to(cr, -40, -124);
    cairo_curve_to(cr, -20, -140, 20, -140, 40, -124);
    setRgb(cr, l.trim);
    cairo_set_line_width(cr, p.lw(5));
    cairo_stroke(cr);
}

// The taller crowns of the dress-up room stand behind the hair, above the head.
void tallCrown(Pic& p) {
    enter(p);
    cairo_t* cr = p.cr;
    static const char* metals[] = {"FFC94D", "DDE6EE", "F7A8C8", "FFC94D",
                                   "CDB6F2", "DDE6EE", "FFC94D"};
    static const char* gems[] = {"EE6FA3", "7CC2EE", "9C7FE0", "6CCB9A",
                                 "EE6FA3", "3C8FD0", "F29E38"};
    int i = (p.n - 1) % 7;
    Rgb metal = hex(metals[i]), gem = hex(gems[i]);
    // 3, 4 or 5 points by number, and the crown gets 12 units taller with each.
    int points = 3 + i % 3;
    double base = 104, top = 200 + (i % 3) * 12, w = 86;
    cairo_move_to(cr, -w, base);
    for (int k = 0; k <= points * 2; ++k) {
        double x = -w + k * w / points;
        // Odd steps are valleys, even ones peaks, and the two ends stay 30 lower. With 3 points
        // and top 200 the heights run 170, 160, 200, 160, 200, 160, 170.
        double y = k % 2 ? top - 40 : (k == 0 || k == points * 2 ? top - 30 : top);
        cairo_line_to(cr, x, y);
    }
    cairo_line_to(cr, w, base);
    cairo_curve_to(cr, 40, base + 12, -40, base + 12, -w, base);
    cairo_close_path(cr);
    fillOutlined(p, lighter(metal, 0.45), darker(metal, 0.05), top, base);
    for (int k = 0; k <= points * 2; k += 2) {
        // Repeats the formula of the outline for its even steps, so that a ball sits on each tip.
        // Change one and the other has to follow.
        double x = -w + k * w / points, y = k == 0 || k == points * 2 ? top - 30 : top;
        cairo_arc(cr, x, y + 6, 7, 0, 2 * M_PI);
        fillFlat(p, k / 2 % 2 ? gem : hex("FFFFFF"), 2);
    }
    cairo_arc(cr, 0, base + 36, 13, 0, 2 * M_PI);
    fillOutlined(p, lighter(gem, 0.4), gem, base + 49, base + 23, 2.5);
    shine(cr, -4, base + 40, 4, 3, 0.85);
}

// ---- pets -----------------------------------------------------------------------------------

void furBlob(Pic& p, double cx, double cy, double rx, double ry, Rgb c, int bumps) {
    cairo_t* cr = p.cr;
    cairo_new_sub_path(cr);
    for (int i = 0; i <= bumps; ++i) {
        double a0 = i * 2 * M_PI / bumps, a1 = (i + 1) * 2 * M_PI / bumps, am = (a0 + a1) / 2;
        double x0 = cx + rx * std::cos(a0), y0 = cy + ry * std::sin(a0);
        double x1 = cx + rx * std::cos(a1), y1 = cy + ry * std::sin(a1);
        double xm = cx + rx * 1.12 * std::cos(am), ym = cy + ry * 1.12 * std::sin(am);
        if (i == 0) cairo_move_to(cr, x0, y0);
        // The loop has one step more than there are bumps; that last step adds nothing and the
        // path is closed after it.
        if (i < bumps) cairo_curve_to(cr, xm, ym, xm, ym, x1, y1);
    }
    cairo_close_path(cr);
    fillOutlined(p, lighter(c, 0.2), darker(c, 0.08), cy + ry, cy - ry, 3.5);
}

void petEye(Pic& p, double x, double y, double r) {
    cairo_arc(p.cr, x, y, r, 0, 2 * M_PI);
    setRgb(p.cr, hex("2A2030"));
    cairo_fill(p.cr);
    // The highlight sits up and to the left for each eye, so pairs are lit from the same side.
    cairo_arc(p.cr, x - r * 0.35, y + r * 0.35, r * 0.35, 0, 2 * M_PI);
    setRgb(p.cr, {1, 1, 1});
    cairo_fill(p.cr);
}

// The puppy of the rock rescue, lying down and facing left. Model origin: the picture's
// place in the scene; the head is at (-95, 45) and the mouth at (-123, 36).
void puppyBody(Pic& p, Rgb fur, Rgb ear, bool hearts) {
    cairo_t* cr = p.cr;
    // Drawn from the back to the front: shadow, tail, body, paws, head, ears, muzzle. Tail and
    // paws rely on later or earlier shapes to hide their joints. The overlays of the puppy repeat
    // positions from here, so the head cannot be moved alone.
    groundShadow(cr, 10, -125, 170, 22);
    cairo_move_to(cr, 120, -40);
    cairo_curve_to(cr, 175, -20, 190, 40, 168, 70);
    setRgb(cr, darker(fur, 0.3));
    cairo_set_line_width(cr, 20);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke_preserve(cr);
    setRgb(cr, fur);
    cairo_set_line_width(cr, 20 - 2 * p.lw(3));
    cairo_stroke(cr);
    furBlob(p, 30, -50, 130, 70, fur, 14);
    for (int i = 0; i < 2; ++i) {
        ellipsePath(cr, -80 + i * 60, -112, 32, 16);
        fillFlat(p, lighter(fur, 0.15), 3);
    }
    ellipsePath(cr, 120, -110, 34, 16);
    fillFlat(p, lighter(fur, 0.15), 3);
    furBlob(p, -95, 45, 72, 64, fur, 12);
    // Floppy ears.
    for (int s = -1; s <= 1; s += 2) {
        cairo_save(cr);
        cairo_translate(cr, -95 + s * 52, 78);
        // The ear turns around its upper end at (-147, 78) or (-43, 78), and mirrors through s.
        // The gradient from 10 to -70 is in the turned space and so follows the length of the ear.
        cairo_rotate(cr, s * 0.35);
        ellipsePath(cr, 0, -30, 20, 40);
        fillOutlined(p, ear, darker(ear, 0.15), 10, -70, 3);
        cairo_restore(cr);
    }
    ellipsePath(cr, -118, 22, 34, 24);
    fillFlat(p, lighter(fur, 0.35), 3);
    petEye(p, -118, 66, 10);
    petEye(p, -72, 66, 10);
    ellipsePath(cr, -130, 34, 10, 7);
    fillFlat(p, hex("3A2530"), 2);
    shine(cr, -133, 36, 3, 2, 0.8);
    cairo_move_to(cr, -138, 16);
    cairo_curve_to(cr, -132, 8, -118, 8, -112, 16);
    setRgb(cr, hex("3A2530"));
    cairo_set_line_width(cr, p.lw(3));
    cairo_stroke(cr);
    if (hearts) {
        for (int i = 0; i < 6; ++i) {
            cairo_save(cr);
            cairo_scale(cr, 1, -1);
            // Under the flipped axis the y values change sign: the hearts land at -40 and -66, on
            // the body.
            heartPath(cr, -20 + i * 28, 40 + (i % 2) * 26, 20);
            cairo_restore(cr);
            fillFlat(p, hex("FFFFFF"), 2);
        }
        starPath(cr, -150, 120, 14, 6, 4);
        fillFlat(p, hex("FFE58A"), 2);
        starPath(cr, 150, 60, 12, 5, 4);
        fillFlat(p, hex("FFE58A"), 2);
    }
}

void petPuppy(Pic& p) {
    enter(p);
    // "rosy" is the groomed look with hearts and sparkles. Any other value gives the dull coat
    // with specks of dirt on top.
    bool rosy = p.e->str("look") == "rosy";
    puppyBody(p, rosy ? hex("F7A0B8") : hex("C9B8A6"), rosy ? hex("EE6FA3") : hex("9E8670"), rosy);
    if (!rosy) {
        Dice d(p.path);
        for (int i = 0; i < 30; ++i) {
            cairo_arc(p.cr, d.range(-150, 150), d.range(-110, 90), d.range(2, 5), 0, 2 * M_PI);
            setRgb(p.cr, hex("8A7A6A"), 0.6);
            cairo_fill(p.cr);
        }
    }
}

// Spreads up to count curls over an ellipse. Points are rolled in its bounding box and those
// outside are dropped, so roughly three quarters of count are drawn.
void messyCurls(Pic& p, double cx, double cy, double rx, double ry, Rgb c, int count) {
    cairo_t* cr = p.cr;
    Dice d(p.path);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < count; ++i) {
        double x = cx + d.range(-rx, rx), y = cy + d.range(-ry, ry);
        if (((x - cx) * (x - cx)) / (rx * rx) + ((y - cy) * (y - cy)) / (ry * ry) > 1) continue;
        double r = d.range(8, 16);
        cairo_new_sub_path(cr);
        for (int k = 0; k <= 20; ++k) {
            double t = k / 20.0 * 2.4 * M_PI, q = r * (0.4 + 0.6 * k / 20.0);
            double px = x + q * std::cos(t), py = y + q * std::sin(t);
            if (k == 0)
                cairo_move_to(cr, px, py);
            else
                cairo_line_to(cr, px, py);
        }
        setRgb(cr, i % 3 ? darker(c, 0.25) : lighter(c, 0.15));
        cairo_set_line_width(cr, p.lw(4));
        cairo_stroke(cr);
    }
}

void petPuppyTangles(Pic& p) {
    enter(p);
    messyCurls(p, 0, 0, 135, 80, hex("B09A84"), 70);
    // A seed of its own, so the twigs stay where they are when the number of curls changes.
    Dice d("twigs");
    for (int i = 0; i < 5; ++i) {
        double x = d.range(-110, 110), y = d.range(-40, 50);
        cairo_move_to(p.cr, x - 14, y - 6);
        cairo_line_to(p.cr, x + 14, y + 6);
        setRgb(p.cr, hex("8A6A4A"));
        cairo_set_line_width(p.cr, p.lw(4));
        cairo_stroke(p.cr);
    }
}

void petPuppyMouth(Pic& p) {
    enter(p);
    // Placed in the model of puppyBody(), over the muzzle. The tongue comes second and lies lower
    // in the opening.
    ellipsePath(p.cr, -123, 30, 13, 11);
    fillFlat(p, hex("8E2F48"), 3);
    ellipsePath(p.cr, -123, 25, 7, 4);
    setRgb(p.cr, hex("F08AA0"));
    cairo_fill(p.cr);
}

// The bunny of the forest rescue; model origin is the picture's lower-left corner.
void bunnyBody(Pic& p, Rgb fur, Rgb inner, Rgb accent, int look) {
    // fur colours the coat, inner the inside of the ears, and accent the flowers and stars of the
    // looks above 1. Feet follow the body, and the head follows the ears so that it covers where
    // they start.
    cairo_t* cr = p.cr;
    groundShadow(cr, 250, 70, 190, 26);
    furBlob(p, 400, 150, 40, 36, lighter(fur, 0.3), 9);  // tail
    furBlob(p, 270, 170, 150, 110, fur, 16);             // body
    for (int i = 0; i < 2; ++i) {
        ellipsePath(cr, 200 + i * 150, 80, 44, 22);
        fillFlat(p, lighter(fur, 0.15), 3.5);
    }
    // Ears.
    for (int s = 0; s < 2; ++s) {
        cairo_save(cr);
        cairo_translate(cr, 120 + s * 50, 400);
        // The ears turn around their lower ends by -0.25 and 0.10 radians, so they lean apart a
        // little differently.
        cairo_rotate(cr, -0.25 + s * 0.35);
        ellipsePath(cr, 0, 60, 26, 80);
        fillOutlined(p, lighter(fur, 0.2), fur, 140, -20, 3.5);
        ellipsePath(cr, 0, 60, 13, 60);
        setRgb(cr, inner);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    furBlob(p, 140, 320, 88, 78, fur, 14);  // head
    ellipsePath(cr, 150, 285, 40, 28);
    fillFlat(p, lighter(fur, 0.4), 3);
    petEye(p, 118, 346, 11);
    petEye(p, 170, 346, 11);
    ellipsePath(cr, 145, 300, 9, 7);
    fillFlat(p, hex("F48FB1"), 2.5);
    for (int s = -1; s <= 1; s += 2) {
        ellipsePath(cr, 144 + s * 48, 300, 14, 8);
        setRgb(cr, hex("F48FB1"), 0.45);
        cairo_fill(cr);
    }
    if (look > 1) {
        // The potion looks: a flower crown, sparkles and a patterned coat.
        for (int i = 0; i < 7; ++i) {
            // Seven flowers, 21 degrees apart from 27 to 153 degrees, form an arch over the head.
            double a = M_PI * (0.15 + 0.7 * i / 6.0);
            double x = 140 + 90 * std::cos(a), y = 330 + 70 * std::sin(a);
            for (int f = 0; f < 5; ++f) {
                double b = f * 2 * M_PI / 5;
                cairo_new_sub_path(cr);
                cairo_arc(cr, x + 7 * std::cos(b), y + 7 * std::sin(b), 6, 0, 2 * M_PI);
            }
            fillFlat(p, i % 2 ? accent : hex("FFFFFF"), 2);
            cairo_arc(cr, x, y, 4, 0, 2 * M_PI);
            fillFlat(p, hex("FFE58A"), 1.5);
        }
        // Seeded with the look alone, so the coat has the same pattern in each picture that shows
        // that look.
        Dice d("look" + std::to_string(look));
        for (int i = 0; i < 12; ++i) {
            // The range fits inside the body: even its corners, 110 and 70 off the centre, lie
            // within the 150 x 110 ellipse.
            double x = d.range(160, 380), y = d.range(100, 240);
            starPath(cr, x, y, d.range(8, 13), 4, 5, d.range(0, 1));
            setRgb(cr, accent, 0.9);
            cairo_fill(cr);
        }
    }
}

// Returns the fur and fills in the two matching colours. Looks other than 2, 3 and 4 share the
// natural colours, and bunnyBody() adds no ornaments to look 1.
Rgb bunnyFur(int look, Rgb& inner, Rgb& accent) {
    switch (look) {
        case 2:
            inner = hex("B8EBD0");
            accent = hex("3E9E6E");
            return hex("D8F5E4");
        case 3:
            inner = hex("F7A8C8");
            accent = hex("C94F86");
            return hex("F4D2F4");
        case 4:
            inner = hex("FFB0A8");
            accent = hex("E0506A");
            return hex("FFD9D2");
        default:
            inner = hex("F7A8C8");
            accent = hex("EE6FA3");
            return hex("E9DCCB");
    }
}

void petBunny(Pic& p) {
    enter(p);
    // An expanded number takes precedence; 0 means that there is none, and then the look key
    // decides, with 1 as default.
    int look = p.n ? p.n : static_cast<int>(p.e->num("look", 1));
    Rgb inner, accent;
    Rgb fur = bunnyFur(look, inner, accent);
    bunnyBody(p, fur, inner, accent, look);
}

void petBunnyTangles(Pic& p) {
    enter(p);
    // Curls over the upper part of the head drawn by bunnyBody(), whose centre is (140, 320). The
    // three leaves are at fixed places and come afterwards, on top.
    messyCurls(p, 122.6, 361.4, 72, 50, hex("B8A890"), 40);
    for (int i = 0; i < 3; ++i) {
        cairo_save(p.cr);
        cairo_translate(p.cr, 80 + i * 40, 390 - i * 12);
        cairo_rotate(p.cr, i * 1.1);
        cairo_move_to(p.cr, -12, 0);
        cairo_curve_to(p.cr, -4, 9, 6, 9, 13, 0);
        cairo_curve_to(p.cr, 6, -9, -4, -9, -12, 0);
        fillFlat(p, hex("9BC96B"), 2.5);
        cairo_restore(p.cr);
    }
}

void petBunnySmile(Pic& p) {
    enter(p);
    // Two small arcs that meet at (145, 286), right below the nose at (145, 300). They have to
    // move with the muzzle of bunnyBody().
    cairo_move_to(p.cr, 128, 288);
    cairo_curve_to(p.cr, 134, 276, 142, 276, 145, 286);
    cairo_curve_to(p.cr, 148, 276, 156, 276, 162, 288);
    setRgb(p.cr, hex("3A2530"));
    cairo_set_line_width(p.cr, p.lw(3.5));
    cairo_set_line_cap(p.cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(p.cr);
}

void petBunnyLashes(Pic& p) {
    enter(p);
    cairo_t* cr = p.cr;
    Rgb inner, accent;
    // Look 1 is fixed here, so the patches match only the natural fur. inner and accent are filled
    // in because the function needs somewhere to put them.
    Rgb fur = bunnyFur(1, inner, accent);
    for (int s = 0; s < 2; ++s) {
        double x = s ? 170 : 118;
        // The patch of fur has radius 13 over an eye of 11 and the same centre, so the open eye is
        // gone before the closed line is drawn.
        cairo_arc(cr, x, 346, 13, 0, 2 * M_PI);
        setRgb(cr, fur);
        cairo_fill(cr);
        cairo_move_to(cr, x - 11, 348);
        cairo_curve_to(cr, x - 4, 340, x + 4, 340, x + 11, 348);
        setRgb(cr, hex("3A2530"));
        cairo_set_line_width(cr, p.lw(3));
        cairo_stroke(cr);
        for (int k = -1; k <= 1; ++k) {
            cairo_move_to(cr, x + k * 6, 343);
            cairo_line_to(cr, x + k * 8, 337);
            cairo_stroke(cr);
        }
    }
}

// The polar bear cub of the snow rescue; model origin is the picture's lower-left corner.
void petCub(Pic& p) {
    enter(p);
    cairo_t* cr = p.cr;
    Rgb fur = hex("F4F8FC");
    groundShadow(cr, 160, 40, 130, 20);
    furBlob(p, 170, 130, 115, 95, fur, 16);
    for (int i = 0; i < 2; ++i) {
        ellipsePath(cr, 110 + i * 120, 50, 36, 22);
        fillFlat(p, fur, 3.5);
    }
    for (int s = -1; s <= 1; s += 2) {
        cairo_arc(cr, 82 + s * 52, 335, 22, 0, 2 * M_PI);
        fillFlat(p, fur, 3.5);
        cairo_arc(cr, 82 + s * 52, 335, 11, 0, 2 * M_PI);
        setRgb(cr, hex("F7C8DC"));
        cairo_fill(cr);
    }
    // The head comes after the ears and covers their lower halves.
    furBlob(p, 84, 285, 78, 66, fur, 14);
    ellipsePath(cr, 84, 262, 30, 22);
    fillFlat(p, hex("FFFFFF"), 3);
    petEye(p, 64, 299, 9);
    petEye(p, 102, 299, 9);
    ellipsePath(cr, 84, 268, 9, 6);
    fillFlat(p, hex("3A2530"), 2);
    cairo_move_to(cr, 76, 252);
    cairo_curve_to(cr, 80, 246, 88, 246, 92, 252);
    setRgb(cr, hex("3A2530"));
    cairo_set_line_width(cr, p.lw(3));
    cairo_stroke(cr);
    // A knitted scarf in the princess's ice blue.
    roundRect(cr, 20, 205, 130, 26, 13);
    // The scarf is drawn last and spans 205 to 231, right where the head, ending near 219, meets
    // the body, reaching about 225.
    fillOutlined(p, hex("BFE3FA"), hex("7CC2EE"), 231, 205, 3);
    roundRect(cr, 110, 150, 26, 70, 12);
    fillOutlined(p, hex("BFE3FA"), hex("7CC2EE"), 220, 150, 3);
}

void petCubLids(Pic& p) {
    enter(p);
    cairo_t* cr = p.cr;
    for (int s = 0; s < 2; ++s) {
        double x = s ? 102 : 64;
        // Covers the eyes of petCub(), radius 11 over 9, in the same fur colour. Centres and
        // colour are repeated here and have to change together with that drawing.
        cairo_arc(cr, x, 299, 11, 0, 2 * M_PI);
        setRgb(cr, hex("F4F8FC"));
        cairo_fill(cr);
        cairo_move_to(cr, x - 9, 300);
        cairo_curve_to(cr, x - 3, 294, x + 3, 294, x + 9, 300);
        setRgb(cr, hex("3A2530"));
        cairo_set_line_width(cr, p.lw(3));
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    }
}

}  // namespace

void registerPeople() {
    // Ties the recipe names to the functions above, which cannot be reached by name from other
    // sources. Has to run before a recipe is looked up; assigning a name again replaces the
    // earlier recipe.
    auto& r = recipes();
    r["princess_full"] = princessFull;
    r["princess_stone"] = princessStone;
    r["hair_overlay"] = hairOverlayRecipe;
    r["tangles_overlay"] = tanglesRecipe;
    r["eyes_closed"] = eyesClosedRecipe;
    r["lips"] = lipsRecipe;
    r["tears"] = tearsRecipe;
    r["spa_face"] = spaFace;
    r["shared_torso"] = sharedTorso;
    r["spa_robe"] = spaRobe;
    r["wet_hair"] = wetHair;
    r["head_towel"] = headTowel;
    r["water_drops"] = waterDrops;
    r["face_mask"] = faceMask;
    r["dark_circle"] = darkCircle;
    r["paint_cheeks"] = paintCheeks;
    r["paint_lips"] = paintLips;
    r["paint_eyeshade"] = paintEyeshade;
    r["worn_earrings"] = wornEarrings;
    r["makeup_dress"] = makeupDress;
    r["gown"] = gown;
    r["tall_crown"] = tallCrown;
    r["pet_puppy"] = petPuppy;
    r["pet_puppy_tangles"] = petPuppyTangles;
    r["pet_puppy_mouth"] = petPuppyMouth;
    r["pet_bunny"] = petBunny;
    r["pet_bunny_tangles"] = petBunnyTangles;
    r["pet_bunny_smile"] = petBunnySmile;
    r["pet_bunny_lashes"] = petBunnyLashes;
    r["pet_cub"] = petCub;
    r["pet_cub_lids"] = petCubLids;
}

// Shared with the item drawings: the same earring designs appear in their boxes.
void drawEarringIcon(Pic& p, int n, double x, double y, double k) {
    // A negative size draws it the right way up in a picture's y-down pixels.
    if (k >= 0) {
        // In a space with y up the shape already hangs the right way.
        earringShape(p, n, x, y, k);
        return;
    }
    // Moves the origin to the hanging point and flips the axis, then draws with the size made
    // positive: k -1.5 becomes 1.5. In y-down pixels the jewel therefore hangs downwards from (x,
    // y).
    cairo_save(p.cr);
    cairo_translate(p.cr, x, y);
    cairo_scale(p.cr, 1, -1);
    earringShape(p, n, 0, 0, -k);
    cairo_restore(p.cr);
}
void drawGownIcon(Pic& p, int n) {
    // Sets up no transform of its own. The caller provides a space with y up in model units, where
    // the gown spans roughly -106 to -440.
    gownShape(p, n, 1.0);
}
void drawHairIcon(Pic& p, int n) {
    Rgb c;
    std::string style;
    // The same table as the worn hair, so icon and overlay agree. Like the gown icon it needs the
    // caller's y-up model space, and the neutral face goes between back and front hair as on a
    // whole princess.
    dressHair(n, c, style);
    Look l = lookOf(0);
    backHair(p, style, c);
    headPath(p.cr);
    fillOutlined(p, lighter(l.skin, 0.15), l.skin, 100, -100);
    eyesOpen(p, l);
    mouth(p, "happy");
    frontHair(p, style, c);
}

}  // namespace assetgen

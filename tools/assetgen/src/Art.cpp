/*
 * Supplies the colour arithmetic, coordinate set-up and cairo shapes that recipes draw with. A
 * recipe first places its Pic through fit, or through enterGroup and then enterModel, and those
 * calls also keep Pic::px, from which Pic::lw turns pixel widths into user units, so outlines must
 * be sized after them. The path functions add geometry to the context's current path, and
 * fillOutlined or fillFlat then paints and drops it. recipes holds the one map in which drawing
 * functions are registered by name.
 */
#include "Art.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace assetgen {

// Reads one six-digit number, so "FFC94D" gives 255, 201 and 77 over 255. Short forms are not
// expanded: "F00" is 0x000F00, a very dark green.
Rgb hex(const char* s) {
    if (*s == '#') ++s;
    unsigned long v = std::strtoul(s, nullptr, 16);
    return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0};
}

Rgb mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb darker(Rgb c, double f) {
    return {c.r * (1 - f), c.g * (1 - f), c.b * (1 - f)};
}
Rgb lighter(Rgb c, double f) {
    return mix(c, {1, 1, 1}, f);
}

// The tighter side sets the scale and the other gets equal margins. A 100 x 100 drawing in a 200 x
// 100 picture has s = 1 and moves 50 to the right.
void Pic::fit(double w0, double h0) {
    double s = std::min(w / w0, h / h0);
    cairo_translate(cr, (w - w0 * s) / 2, (h - h0 * s) / 2);
    cairo_scale(cr, s, s);
    px = 1.0 / s;
}

// With a parent, `at` counts from the parent's lower-left corner: a parent centred on (100, 50),
// 40 x 20 in size, and at = (5, 5) give (85, 45). Parents are resolved recursively; an unknown
// one, or the asset itself, throws.
std::pair<double, double> resolvedPosition(const Manifest& m, const Asset& a) {
    auto at = a.entry->pair("at", {0, 0});
    if (!a.entry->has("in")) return at;
    const Asset* parent = m.findImage(a.entry->str("in"));
    if (!parent || parent == &a) throw std::runtime_error(a.path + ": bad parent");
    auto pp = resolvedPosition(m, *parent);
    auto ps = parent->entry->size();
    return {pp.first - ps.first / 2.0 + at.first, pp.second - ps.second / 2.0 + at.second};
}

void Pic::enterGroup() {
    const Asset* self = m->findImage(path);
    std::pair<double, double> o{0, 0};
    if (self) o = resolvedPosition(*m, *self);
    double s = e->num("scale", 1.0);
    // These run in reverse on a drawn point: subtract the picture's own position, shrink and flip
    // y, then move to the pixel centre. `scale` is design units per pixel, hence px = s.
    cairo_translate(cr, w / 2.0, h / 2.0);
    cairo_scale(cr, 1.0 / s, -1.0 / s);
    cairo_translate(cr, -o.first, -o.second);
    px = s;
}

void Pic::enterModel(double x, double y, double scale) {
    cairo_translate(cr, x, y);
    cairo_scale(cr, scale, scale);
    // Divides the value left by enterGroup, so the group must be entered first.
    px /= scale;
}

std::map<std::string, Recipe>& recipes() {
    static std::map<std::string, Recipe> r;
    return r;
}

void setRgb(cairo_t* cr, Rgb c, double a) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, a);
}

void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Limits the radius to half the shorter side so that opposite corner arcs cannot overlap.
    r = std::min({r, w / 2, h / 2});
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void starPath(cairo_t* cr, double cx, double cy, double r1, double r2, int points, double rot) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        // Vertices alternate between r1 and r2; five points make ten steps of 36 degrees.
        double a = rot - M_PI / 2 + i * M_PI / points;
        double r = i % 2 ? r2 : r1;
        double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

void heartPath(cairo_t* cr, double cx, double cy, double s) {
    cairo_new_sub_path(cr);
    cairo_move_to(cr, cx, cy + 0.45 * s);
    cairo_curve_to(cr, cx - 0.9 * s, cy - 0.1 * s, cx - 0.45 * s, cy - 0.75 * s, cx, cy - 0.3 * s);
    cairo_curve_to(cr, cx + 0.45 * s, cy - 0.75 * s, cx + 0.9 * s, cy - 0.1 * s, cx, cy + 0.45 * s);
    cairo_close_path(cr);
}

void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry) {
    // A zero scale would put the cairo context into an error state.
    if (rx <= 0 || ry <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    // The path outlives the restore, so a later stroke has an even pen instead of a stretched one.
    cairo_restore(cr);
}

void fillOutlined(Pic& p, Rgb top, Rgb bottom, double y0, double y1, double lwPixels) {
    cairo_t* cr = p.cr;
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(g, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    if (lwPixels > 0) {
        setRgb(cr, darker(mix(top, bottom, 0.5)));
        cairo_set_line_width(cr, p.lw(lwPixels));
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    } else {
        cairo_new_path(cr);
    }
}

void fillFlat(Pic& p, Rgb c, double lwPixels) {
    // Equal end colours make the 0..1 gradient span irrelevant.
    fillOutlined(p, c, c, 0, 1, lwPixels);
}

void shine(cairo_t* cr, double cx, double cy, double rx, double ry, double a) {
    ellipsePath(cr, cx, cy, rx, ry);
    cairo_set_source_rgba(cr, 1, 1, 1, a);
    cairo_fill(cr);
}

void groundShadow(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_pattern_t* g = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(g, 0, 0.2, 0.15, 0.2, 0.28);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.2, 0.15, 0.2, 0);
    cairo_set_source(cr, g);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
}

void word(cairo_t* cr, const std::string& text, double cx, double cy, double size, Rgb fill,
          Rgb outline, double maxW) {
    cairo_save(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t ex;
    cairo_text_extents(cr, text.c_str(), &ex);
    if (ex.width > maxW) {
        size *= maxW / ex.width;
        cairo_set_font_size(cr, size);
        // Bearings change with the size, so the centring below needs fresh extents.
        cairo_text_extents(cr, text.c_str(), &ex);
    }
    double x = cx - ex.width / 2 - ex.x_bearing, y = cy - ex.height / 2 - ex.y_bearing;
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, text.c_str());
    setRgb(cr, outline);
    cairo_set_line_width(cr, std::max(2.0, size * 0.16));
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Stroked before the fill, which then covers the inner half of the outline.
    cairo_stroke_preserve(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y + ex.y_bearing, 0, y);
    Rgb top = lighter(fill, 0.35);
    cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(g, 1, fill.r, fill.g, fill.b);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
}

}  // namespace assetgen

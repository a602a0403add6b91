/*
 * Builds a screen's node tree from a table of rows, then tells where those nodes stand or should
 * land. Rows are taken in order: each finds its parent among the nodes already made, is created,
 * placed, attached, recorded, and then handed to the screen's member, so a parent must come before
 * its children. Later lookups search that record and work the place out again from the row and the
 * current sizes. Rows and nodes are held by plain pointers, so both must still exist when a lookup
 * uses them. A row that cannot be built is skipped and the rest go on.
 */
#include "Layout.h"

#include "eng/Log.h"
#include "eng/Menu.h"
#include "eng/ParticleSystem.h"
#include "eng/ProgressTimer.h"
#include "eng/Scene.h"
#include "eng/Sprite.h"
#include "eng/SpriteFrame.h"

using namespace eng;

namespace lunetta {

namespace {
Point inUnits(Place p, Units units, float w, float h, Size parent) {
    switch (units) {
        case Units::Window:
            return {static_cast<float>(p.x * w), static_cast<float>(p.y * h)};
        case Units::Parent:
            return {static_cast<float>(p.x * parent.width),
                    static_cast<float>(p.y * parent.height)};
        case Units::Design:
            break;
    }
    return {static_cast<float>(p.x), static_cast<float>(p.y)};
}

Node* make(const NodeRow& row, float w, float h) {
    switch (row.shape) {
        case Shape::Picture:
            return Sprite::create(row.image);
        case Shape::Frame:
            if (row.atlas) SpriteFrameCache::instance().addSpriteFramesWithFile(row.atlas);
            return Sprite::createWithSpriteFrameName(row.image);
        case Shape::Rect: {
            Sprite* s = Sprite::create();
            // The window also stands in for the parent here, so a size in Units::Parent is
            // measured against the window.
            const Point size =
                inUnits({row.size.width, row.size.height}, row.sizeUnits, w, h, {w, h});
            s->setTextureRect({0, 0, size.x, size.y});
            return s;
        }
        case Shape::Bar: {
            ProgressTimer* bar = ProgressTimer::create(Sprite::create(row.image));
            bar->setType(ProgressTimer::Type::Bar);
            bar->setMidpoint(row.midpoint);
            bar->setBarChangeRate(row.barRate);
            bar->setPercentage(0);
            return bar;
        }
        case Shape::Menu:
            return Menu::create();
        case Shape::Button:
            // There is no callback yet; the screen sets one once it holds the button.
            return MenuItem::create(Sprite::create(row.image), Sprite::create(row.image), nullptr);
        case Shape::Empty:
            return Node::create();
        case Shape::Scroll: {
            auto size = [&](Size s) {
                const Point p = inUnits({s.width, s.height}, row.sizeUnits, w, h, {w, h});
                return Size{p.x, p.y};
            };
            ScrollView* view = ScrollView::create(size(row.size));
            view->setContentSize(size(row.content));
            view->setDirection(row.scroll);
            return view;
        }
        case Shape::Layer:
            return Layer::create();
        case Shape::Emitter:
            return ParticleSystem::create(row.image);
    }
    return nullptr;
}

// Unset fields are not touched, so the definition file's values stay. `additive` works one way:
// false switches to normal blending, true leaves whatever the definition chose.
void emit(ParticleSystem* ps, const Emission& e) {
    if (e.rate) ps->setEmissionRate(*e.rate);
    if (e.life) ps->setLife(*e.life);
    if (e.lifeVariance) ps->setLifeVariance(*e.lifeVariance);
    if (e.startSize) ps->setStartSize(*e.startSize);
    if (e.endSize) ps->setEndSize(*e.endSize);
    if (e.duration) ps->setDuration(*e.duration);
    if (e.radialAccel) ps->setRadialAccel(*e.radialAccel);
    if (e.angle) ps->setAngle(*e.angle);
    if (e.speed) ps->setSpeed(*e.speed);
    if (e.gravity) ps->setGravity(*e.gravity);
    if (e.positionVariance) ps->setPositionVariance(*e.positionVariance);
    if (e.startColor) ps->setStartColor(*e.startColor);
    if (e.endColor) ps->setEndColor(*e.endColor);
    if (!e.additive) ps->setBlendAdditive(false);
}

// What Units::Parent measures: the parent, or for a menu's buttons the node
// the menu covers.
Size basisOf(const Node* parent) {
    if (!parent) return {};
    if (dynamic_cast<const Menu*>(parent) && parent->parent())
        return parent->parent()->contentSize();
    return parent->contentSize();
}

void apply(const NodeRow& row, Node* n, Point at) {
    // A default row is the reference for what to skip. A value equal to its default therefore
    // cannot be forced on a node: an anchor of 0.5, 0.5 reads the same as no anchor given.
    const NodeRow fresh;
    if (!(row.anchor == fresh.anchor)) n->setAnchorPoint(row.anchor);
    n->setPosition(at);
    if (row.scaleY)
        n->setScale(row.scale, *row.scaleY);
    else if (row.scale != fresh.scale)
        n->setScale(row.scale);
    if (row.rotation != fresh.rotation) n->setRotation(row.rotation);
    if (!(row.color == fresh.color)) n->setColor(row.color);
    if (row.opacity != fresh.opacity) n->setOpacity(row.opacity);
    if (row.visible != fresh.visible) n->setVisible(row.visible);
    if (row.tag != fresh.tag) n->setTag(row.tag);
    // Flips reach sprites only; on another kind of node they are ignored.
    if (row.flipX || row.flipY) {
        if (auto* s = dynamic_cast<Sprite*>(n)) {
            if (row.flipX) s->setFlippedX(true);
            if (row.flipY) s->setFlippedY(true);
        }
    }
}
}  // namespace

const NodeRow* findRow(std::span<const NodeRow> rows, std::string_view name, int index) {
    for (const NodeRow& r : rows)
        if (r.index == index && name == r.name) return &r;
    return nullptr;
}

// Example: at 0.5, 0.5 in a 768 by 1024 window is 384, 512. With own 0, 0.5 of a node 40 high and
// an offset of 0, 10, the result is 384, 542.
Point placeOf(const NodeRow& row, float w, float h, bool landing, Size parentSize, Size ownSize) {
    const Point own{row.own.x * ownSize.width, row.own.y * ownSize.height};
    return inUnits(landing ? row.to : row.at, row.units, w, h, parentSize) + own + row.offset;
}

namespace layout_detail {
void refuse(const char* why, const char* name, int index) {
    logError("layout: row %s %d binds %s its member", name, index, why);
}
}  // namespace layout_detail

Layout::Layout(Node* screen, void* members, const void* type, std::span<const NodeRow> rows,
               float w, float h)
    : screen_(screen), members_(members), membersType_(type), w_(w), h_(h) {
    add(rows);
}

void Layout::add(std::span<const NodeRow> rows) {
    // A default-constructed layout has no screen, so adding to it does nothing.
    if (!screen_) return;
    made_.reserve(made_.size() + rows.size());
    for (const NodeRow& row : rows) {
        Node* parent = screen_;
        if (*row.parent) {
            // Only rows built so far are found. A skipped row is not recorded, so its children are
            // skipped in turn, each with its own warning.
            const Made* p = find(row.parent, row.parentIndex);
            if (!p) {
                logWarning("layout: %s has no parent %s above it", row.name, row.parent);
                continue;
            }
            parent = p->node;
        }
        Node* n = make(row, w_, h_);
        if (!n) continue;
        // The node is not attached yet, so the parent is passed in instead of being read from the
        // node.
        apply(row, n, placeOf(row, w_, h_, false, basisOf(parent), ownSize(row, n)));
        auto* emitter = row.shape == Shape::Emitter ? static_cast<ParticleSystem*>(n) : nullptr;
        if (emitter && row.emission) emit(emitter, *row.emission);
        parent->addChild(n, row.z);
        // A row with no emission at all also ends up stopped.
        if (emitter && !(row.emission && row.emission->started)) emitter->stop();
        // Recorded before binding, so a node whose member refuses it can still be found by name.
        made_.push_back({&row, n});
        if (row.into.store) {
            // `store` casts an untyped pointer to its screen class, so the class marks must match
            // first. On a mismatch the node stays in the tree and only the member goes unfilled.
            if (row.into.screenType == membersType_ && members_)
                row.into.store(members_, n, row.name, row.index);
            else
                logError("layout: %s binds into a screen this layout was not built with", row.name);
        }
    }
}

Size Layout::ownSize(const NodeRow& row, const Node* node) const {
    if (row.own == Point{}) return {};
    if (!row.ownOf) return node->contentSize();
    if (const Made* m = find(row.ownOf, row.ownOfIndex)) return m->node->contentSize();
    logWarning("layout: %s measures %s, not above it", row.name, row.ownOf);
    return {};
}

// The first match wins if a name and index repeat. The pointer goes into `made_`, so it must not
// be kept across an `add`, which may move the entries.
const Layout::Made* Layout::find(std::string_view name, int index) const {
    for (const Made& m : made_)
        if (m.row->index == index && name == m.row->name) return &m;
    return nullptr;
}

Node* Layout::node(std::string_view name, int index) const {
    if (const Made* m = find(name, index)) return m->node;
    // The name may lack a terminating zero, so its length is passed along.
    logWarning("layout: no node %.*s %d", static_cast<int>(name.size()), name.data(), index);
    return nullptr;
}

Point Layout::place(std::string_view name, int index, bool landing) const {
    const Made* m = find(name, index);
    // An unknown name gives 0, 0 without a log entry, unlike `node`.
    if (!m) return {};
    return placeOf(*m->row, w_, h_, landing, basisOf(m->node->parent()), ownSize(*m->row, m->node));
}

Point Layout::at(std::string_view name, int index) const {
    return place(name, index, false);
}

// A row that leaves `to` unset lands at 0, 0 plus its own share and offset, not at its `at` place.
Point Layout::to(std::string_view name, int index) const {
    return place(name, index, true);
}

}  // namespace lunetta

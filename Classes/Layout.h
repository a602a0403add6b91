#pragma once
// A screen's nodes as a table: one row per node, in creation order. One
// builder makes them in order, adds each to its parent (the screen, or an
// earlier row) and hands the nodes back by name; the screen's code then holds
// only what a player meets. Tests read the same rows for where things stand.
//
// Places: `at` (where the node is made) and `to` (where its entrance or slide
// brings it, when it has one) are in `units`: fractions of the window size
// w × h (computed as `x * w` in double precision and stored as a float; for a
// float fraction that is the float product), design units, or fractions of
// the parent's content size (for a menu's buttons, of the node the menu
// covers). `own` adds fractions of the node's own content size (or of the
// earlier row `ownOf` names: "tool 1's height"), `offset` design units.
// Fields left at their defaults are not applied, so a row says only what
// differs from a fresh node.
//
//   // clang-format off
//   constexpr lunetta::NodeRow kLayout[] = {
//     {.name = "bg", .image = "mainscene/bg.png", .at = {0.5f, 0.5f}},
//     {.name = "play", .image = "mainscene/button.png", .at = {0.5f, -1.4f}, .to = {0.5f, 0.4f}},
//     {.name = "hit", .shape = Shape::Rect, .size = {20, 75}, .parent = "play", .tag = 1},
//     {.name = "bee", .index = 2, .shape = Shape::Frame, .image = "bee1.png", .flipX = true},
//   };
//   // clang-format on
//   const lunetta::Layout nodes(this, kLayout, w, h);
//   playButton->runAction(lunetta::slideAfter(3, nodes.to("play"), 0.5, lunetta::Ease::BackOut));
//
// A row can name the screen member that holds its node, so the name is
// written once: `{.name = "play", .into = lunetta::into<&TitleScene::playButton>, ...}`
// (the example's `play` row fills `playButton` so). The member
// is a `T*`, an `eng::RefPtr<T>` or an array of either (rows with `index`
// 1 to N fill [index - 1]); the layout fills it while it builds the row, when
// it is built with the screen itself (`Layout(this, ...)`). Members are
// private, so such a table lives in the class's scope (a static local of the
// screen's `layout()`).
//
// The layout keeps pointers to its rows: it refuses temporaries (a vector,
// an array or a list made for the call), and a screen that builds rows at
// run time keeps them while its layout lives.
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "eng/Geometry.h"
#include "eng/Node.h"
#include "eng/Ref.h"
#include "eng/ScrollView.h"

namespace lunetta {

// What a row makes.
enum class Shape {
    Picture,  // a sprite of the picture file `image`
    Frame,    // a sprite of the atlas frame `image` (after loading `atlas`, if given)
    Rect,     // an empty sprite with a texture rectangle of `size`
    Bar,      // a bar progress timer over the picture `image`, empty, growing from `midpoint`
    Menu,     // a menu, placed by its lower-left corner
    Button,   // a menu button showing `image` (normal and pressed); its parent is a Menu row
    Empty,    // a plain node
    Scroll,   // a scroll view showing `size` of a container of `content`, moving along `scroll`
    Layer,    // a plain layer covering the window, placed by its lower-left corner
    Emitter,  // a particle emitter of the definition file `image`, with `emission`'s overrides
};

enum class Units {
    Window,  // fractions of the window size
    Design,  // design units
    Parent,  // fractions of the parent's content size (a menu's buttons: of what the menu covers)
};

// A place in a row's units, held in double precision.
struct Place {
    double x = 0, y = 0;
    constexpr Place() = default;
    constexpr Place(double x_, double y_) : x(x_), y(y_) {}
    constexpr Place(eng::Point p) : x(p.x), y(p.y) {}
};

// An emitter row's changes to its definition; what is left unset keeps the
// definition's value. Seconds, design units, particles per second.
struct Emission {
    bool started = false;  // made emitting; otherwise stopped until the screen starts it
    std::optional<float> rate{}, life{}, lifeVariance{}, startSize{}, endSize{}, duration{},
        radialAccel{}, angle{}, speed{};
    std::optional<eng::Point> gravity{}, positionVariance{};
    std::optional<eng::Color4F> startColor{}, endColor{};
    bool additive = true;  // false: normal blending instead of the definition's
};

// Where a row's node goes in its screen: made by `into<&Screen::member>`.
struct Into {
    void (*store)(void* screen, eng::Node* node, const char* name, int index) = nullptr;
    const void* screenType = nullptr;  // which screen class `store` expects
};

namespace layout_detail {
template <class S>
inline constexpr char kScreenType = 0;

template <class M>
struct MemberOf;
template <class S, class T>
struct MemberOf<T S::*> {
    using Screen = S;
};

// Logs a row whose node is not of its member's type, or out of its array.
void refuse(const char* why, const char* name, int index);

template <class T>
void store(T*& slot, eng::Node* node, const char* name, int index) {
    slot = dynamic_cast<T*>(node);
    if (!slot) refuse("a node of another type into", name, index);
}
template <class T>
void store(eng::RefPtr<T>& slot, eng::Node* node, const char* name, int index) {
    T* p = dynamic_cast<T*>(node);
    if (!p) refuse("a node of another type into", name, index);
    slot = p;
}
template <class T, std::size_t N>
void store(T (&slots)[N], eng::Node* node, const char* name, int index) {
    if (index < 1 || index > static_cast<int>(N)) return refuse("an index outside", name, index);
    store(slots[index - 1], node, name, index);
}
}  // namespace layout_detail

template <auto Member>
inline constexpr Into into{
    .store =
        [](void* screen, eng::Node* node, const char* name, int index) {
            using S = typename layout_detail::MemberOf<decltype(Member)>::Screen;
            layout_detail::store(static_cast<S*>(screen)->*Member, node, name, index);
        },
    .screenType =
        &layout_detail::kScreenType<typename layout_detail::MemberOf<decltype(Member)>::Screen>,
};

struct NodeRow {
    const char* name = "";  // the handle, unique with `index` in its table
    int index = 0;          // for rows that form a numbered set (bee 1 to 4)
    Into into{};            // the screen member that holds the node, if any
    Shape shape = Shape::Picture;
    const char* atlas = nullptr;
    const char* image = "";
    eng::Size size{};     // Rect: the rectangle; Scroll: the view; in `sizeUnits`
    eng::Size content{};  // Scroll: the container, in `sizeUnits`
    eng::ScrollView::Direction scroll = eng::ScrollView::Direction::Horizontal;  // Scroll
    Units sizeUnits = Units::Design;
    const char* parent = "";  // "" for the screen, otherwise an earlier row's name
    int parentIndex = 0;
    Place at{};
    Place to{};
    Units units = Units::Window;
    eng::Point own{};             // fractions of the own content size, added
    const char* ownOf = nullptr;  // measure `own` on this earlier row instead
    int ownOfIndex = 0;
    eng::Point offset{};
    eng::Point anchor{0.5f, 0.5f};
    int z = 0;
    std::uint8_t opacity = 255;
    bool visible = true;
    float scale = 1;
    std::optional<float> scaleY{};  // when it differs from `scale`
    float rotation = 0;
    bool flipX = false;
    bool flipY = false;
    int tag = eng::Node::kInvalidTag;
    eng::Color3B color{};
    eng::Point midpoint{};               // Bar
    eng::Point barRate{1.0f, 1.0f};      // Bar
    const Emission* emission = nullptr;  // Emitter: its overrides (none when null)
};

// The row with that name and index, or null.
const NodeRow* findRow(std::span<const NodeRow> rows, std::string_view name, int index = 0);
// A row's place in its parent's space: `at`, or `to` when `landing` is set.
// `parentSize` matters only for rows in Units::Parent, `ownSize` only for
// rows with `own` (the size of the node it measures).
eng::Point placeOf(const NodeRow& row, float w, float h, bool landing = false,
                   eng::Size parentSize = {}, eng::Size ownSize = {});

// A point given in fractions of the window (x * w, y * h in single precision,
// as a screen's code computes it).
constexpr eng::Point inWindow(eng::Point fraction, float w, float h) {
    return {fraction.x * w, fraction.y * h};
}

class Layout {
public:
    Layout() = default;
    // Builds every row under `screen`; w × h is the window size. Built with
    // the screen's own type, rows with `into` fill its members.
    Layout(eng::Node* screen, std::span<const NodeRow> rows, float w, float h)
        : Layout(screen, nullptr, nullptr, rows, w, h) {}
    template <class S>
    requires std::is_base_of_v<eng::Node, S> Layout(S* screen, std::span<const NodeRow> rows,
                                                    float w, float h)
        : Layout(screen, screen, &layout_detail::kScreenType<S>, rows, w, h) {}
    // Rows that would die before the layout (a screen's own pointer with
    // them matches these as well as the template, so it is refused too).
    Layout(eng::Node*, std::vector<NodeRow>&&, float, float) = delete;
    Layout(eng::Node*, std::initializer_list<NodeRow>, float, float) = delete;
    template <std::size_t N>
    Layout(eng::Node*, NodeRow (&&)[N], float, float) = delete;
    template <std::size_t N>
    Layout(eng::Node*, std::array<NodeRow, N>&&, float, float) = delete;

    // Builds more rows after those (a screen that makes some nodes in
    // between); their parents and `ownOf` may be any row built so far.
    void add(std::span<const NodeRow> rows);
    void add(std::vector<NodeRow>&&) = delete;
    void add(std::initializer_list<NodeRow>) = delete;
    template <std::size_t N>
    void add(NodeRow (&&)[N]) = delete;
    template <std::size_t N>
    void add(std::array<NodeRow, N>&&) = delete;

    // The node of a row, or null (logged) for a name the table does not have.
    eng::Node* node(std::string_view name, int index = 0) const;
    template <class T>
    T* get(std::string_view name, int index = 0) const {
        return dynamic_cast<T*>(node(name, index));
    }
    template <class T>
    void bind(std::string_view name, T*& out, int index = 0) const {
        out = get<T>(name, index);
    }
    // Rows `name` with indices 1 to N into out[0] to out[N - 1].
    template <class T, std::size_t N>
    void bindAll(std::string_view name, T* (&out)[N]) const {
        for (std::size_t i = 0; i < N; ++i)
            out[i] = get<T>(name, static_cast<int>(i + 1));
    }
    // Where a row makes its node, and where its entrance or slide brings it,
    // in its parent's space.
    eng::Point at(std::string_view name, int index = 0) const;
    eng::Point to(std::string_view name, int index = 0) const;

private:
    Layout(eng::Node* screen, void* members, const void* type, std::span<const NodeRow> rows,
           float w, float h);
    struct Made {
        const NodeRow* row;
        eng::Node* node;
    };
    const Made* find(std::string_view name, int index) const;
    eng::Point place(std::string_view name, int index, bool landing) const;
    // The size a row's `own` fractions measure.
    eng::Size ownSize(const NodeRow& row, const eng::Node* node) const;

    eng::Node* screen_ = nullptr;
    void* members_ = nullptr;            // the screen as its own class, for `into`
    const void* membersType_ = nullptr;  // which class that is
    std::vector<Made> made_;
    float w_ = 0, h_ = 0;
};

}  // namespace lunetta

/*
 * Buttons and the menu that feeds them touches. A menu follows one touch at a time: began picks an
 * item, moved shifts the selection, and ended activates the item if it is still under the touch.
 * The pressed item is held weakly, so it may be freed while the finger is down.
 */
#include "eng/Menu.h"

#include "eng/Create.h"

namespace eng {

// --- MenuItem ---------------------------------------------------------------------

MenuItem* MenuItem::create(Node* normal, Node* selected, Callback cb) {
    return createObject<MenuItem>(normal, selected, nullptr, std::move(cb));
}

MenuItem* MenuItem::createWatching(Node* normal, Node* selected, Ref* watched, Callback cb) {
    return createObject<MenuItem>(normal, selected, watched, std::move(cb));
}

bool MenuItem::init(Node* normal, Node* selected, Ref* watched, Callback cb) {
    if (!normal) return false;  // a button needs something to show and to hit
    normal_ = normal;
    selectedImage_ = selected;
    for (Node* img : {normal_, selectedImage_}) {
        if (!img) continue;
        img->setAnchorPoint({0, 0});
        img->setPosition(0, 0);
        addChild(img);
    }
    // The hit area follows the normal image, even while a selected image of another size is on
    // show.
    setContentSize(normal_->contentSize());
    setWatchedCallback(watched, std::move(cb));
    showImages();
    return true;
}

void MenuItem::setWatchedCallback(Ref* watched, Callback cb) {
    watched_ = WeakRef<Ref>(watched);
    // Kept apart from the weak reference, which is null both when nothing was watched and when the
    // watched object has died. Only the second must block activate.
    watching_ = watched != nullptr;
    cb_ = std::move(cb);
}

void MenuItem::showImages() {
    // Without a selected image the normal one stays visible while pressed.
    const bool swap = selected_ && selectedImage_;
    normal_->setVisible(!swap);
    if (selectedImage_) selectedImage_->setVisible(swap);
}

void MenuItem::select() {
    selected_ = true;
    showImages();
}

void MenuItem::unselect() {
    selected_ = false;
    showImages();
}

void MenuItem::activate() {
    if (!enabled_ || !cb_) return;
    if (watching_ && !watched_.get()) return;
    RefPtr<MenuItem> keep(this);  // the call-back may remove the button
    cb_(this);
}

// --- Menu ---------------------------------------------------------------------------

Menu* Menu::create(std::initializer_list<MenuItem*> items) {
    return createObject<Menu>(items);
}

bool Menu::init(std::initializer_list<MenuItem*> items) {
    if (!Layer::init()) return false;
    for (MenuItem* item : items)
        if (item) addChild(item);
    registerOneByOne(kHandlerPriority, true);
    return true;
}

// One hidden ancestor is enough to take the menu out of play; the items' own visibility is tested
// in itemAt.
bool Menu::shown() const {
    for (const Node* n = this; n; n = n->parent())
        if (!n->isVisible()) return false;
    return true;
}

MenuItem* Menu::itemAt(Point world) const {
    // Items are direct children, so their bounding boxes are in the menu's own space and the point
    // has to be brought there.
    const Point local = convertToNodeSpace(world);
    // Topmost first: children are kept in drawing order.
    for (auto it = children().rbegin(); it != children().rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (item && item->isVisible() && item->isEnabled() &&
            item->boundingBox().containsPoint(local))
            return item;
    }
    return nullptr;
}

// On false, touch_ and pressed_ stay as they were.
bool Menu::onTouchBegan(Touch* t) {
    if (!enabled_ || !shown()) return false;
    MenuItem* item = itemAt(t->location());
    if (!item) return false;
    // A touch we never heard end (dropped while in the background) gives way.
    if (MenuItem* old = pressed_.get()) old->unselect();
    touch_ = t;
    pressed_ = WeakRef<MenuItem>(item);
    item->select();
    return true;
}

// Sliding off every item leaves pressed_ empty but keeps touch_, so sliding back on, or onto
// another item, selects again.
void Menu::onTouchMoved(Touch* t) {
    if (t != touch_) return;
    MenuItem* now = itemAt(t->location());
    MenuItem* was = pressed_.get();
    if (now == was) return;
    if (was) was->unselect();
    pressed_ = WeakRef<MenuItem>(now);
    if (now) now->select();
}

void Menu::onTouchEnded(Touch* t) {
    if (t != touch_) return;
    touch_ = nullptr;
    MenuItem* item = pressed_.get();
    // The state is cleared before activate, so a call-back that removes the menu or starts
    // something new finds no touch in progress.
    pressed_ = WeakRef<MenuItem>();
    if (!item) return;
    item->unselect();
    // Only a release over the button counts.
    if (item == itemAt(t->location())) item->activate();
}

void Menu::onTouchCancelled(Touch* t) {
    if (t != touch_) return;
    touch_ = nullptr;
    if (MenuItem* item = pressed_.get()) item->unselect();
    pressed_ = WeakRef<MenuItem>();
}

// The end of the touch may not arrive once the menu has left the scene, so the selection is undone
// here.
void Menu::onExit() {
    if (MenuItem* item = pressed_.get()) item->unselect();
    pressed_ = WeakRef<MenuItem>();
    touch_ = nullptr;
    Layer::onExit();
}

}  // namespace eng

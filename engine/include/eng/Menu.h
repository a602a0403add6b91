#pragma once
// Image buttons and the menu that holds them.
//
// A button shows its normal image, and its selected image while pressed. Its
// call-back (with the button as sender) runs when a touch that started on it
// is released over it. A menu claims a touch that starts on one of its
// visible, enabled buttons (one-by-one, priority -128, swallowing): that
// touch is the menu's alone, no other handler sees it. A menu is placed by
// its lower-left corner, like a layer; its buttons sit in its space.
//
//   auto* agree = MenuItem::create(Sprite::create("GDPRView/i_agree.png"),
//                                  Sprite::create("GDPRView/i_agree.png"), this,
//                                  &GDPRScene::onAgreeButtonClicked);
//   agree->setPosition(0.7f * w, 0.15f * h);
//   auto* menu = Menu::create({agree});
//   menu->setPosition(0, 0);
//   popup->addChild(menu);
#include <functional>
#include <initializer_list>
#include <string>

#include "eng/Scene.h"

namespace eng {

class MenuItem : public Node {
public:
    using Callback = std::function<void(Node* sender)>;

    // `selected` may be null: the normal image then stays on while pressed.
    static MenuItem* create(Node* normal, Node* selected, Callback cb);
    template <class T>
    static MenuItem* create(Node* normal, Node* selected, T* target, void (T::*fn)(Node*)) {
        return createWatching(normal, selected, target,
                              [target, fn](Node* sender) { (target->*fn)(sender); });
    }
    using Node::init;  // an overload beside the inherited one, not a replacement
    bool init(Node* normal, Node* selected, Ref* watched, Callback cb);
    // Replaces the call-back; it runs only while `target` is alive.
    template <class T>
    void setCallback(T* target, void (T::*fn)(Node*)) {
        setWatchedCallback(target, [target, fn](Node* sender) { (target->*fn)(sender); });
    }

    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    bool isSelected() const { return selected_; }
    void select();
    void unselect();
    // Runs the call-back (if its target is alive).
    void activate();
    Node* normalImage() const { return normal_; }
    Node* selectedImage() const { return selectedImage_; }

private:
    static MenuItem* createWatching(Node* normal, Node* selected, Ref* watched, Callback cb);
    void setWatchedCallback(Ref* watched, Callback cb);
    void showImages();

    Node* normal_ = nullptr;
    Node* selectedImage_ = nullptr;
    WeakRef<Ref> watched_;
    bool watching_ = false;
    Callback cb_;
    bool enabled_ = true;
    bool selected_ = false;
};

class Menu : public Layer {
public:
    static constexpr int kHandlerPriority = -128;
    static Menu* create(std::initializer_list<MenuItem*> items = {});
    bool init(std::initializer_list<MenuItem*> items);
    bool init() override { return init({}); }

    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    // The visible, enabled button under a point in world space, or null.
    MenuItem* itemAt(Point world) const;

    bool onTouchBegan(Touch* t) override;
    void onTouchMoved(Touch* t) override;
    void onTouchEnded(Touch* t) override;
    void onTouchCancelled(Touch* t) override;
    void onExit() override;

private:
    bool shown() const;
    WeakRef<MenuItem> pressed_;
    Touch* touch_ = nullptr;  // the touch the menu claimed; the dispatcher owns it
    bool enabled_ = true;
};

}  // namespace eng

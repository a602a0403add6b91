#pragma once
// The create pattern every engine object and every screen uses:
// construct, initialise, autorelease on success; destroy and return null on failure.
//
//   class Title : public eng::Layer {
//   public:
//       static Title* create() { return eng::createObject<Title>(); }
//       bool init() override;
//   };
#include <utility>

namespace eng {

template <class T, class... Args>
T* createObject(Args&&... args) {
    T* obj = new T();
    if (obj->init(std::forward<Args>(args)...)) {
        obj->autorelease();
        return obj;
    }
    delete obj;
    return nullptr;
}

}  // namespace eng

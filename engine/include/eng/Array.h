#pragma once
// A retaining list of Ref objects in insertion order.
//
//   auto* list = Array::create();
//   list->add(sprite);            // retained
//   list->at(0);                  // the first added
//   list->remove(sprite);         // released
#include <cstddef>
#include <vector>

#include "eng/Ref.h"

namespace eng {

class Array : public Ref {
public:
    static Array* create();
    bool init() { return true; }
    ~Array() override;

    void add(Ref* item);           // null is ignored
    void remove(Ref* item);        // the first occurrence; absent items are ignored
    void removeAt(std::size_t i);  // out of range is ignored
    void clear();
    bool contains(const Ref* item) const;
    std::size_t count() const { return items_.size(); }
    Ref* at(std::size_t i) const { return i < items_.size() ? items_[i] : nullptr; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<Ref*> items_;
};

}  // namespace eng

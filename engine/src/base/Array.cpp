/*
 * A list of Ref pointers that holds one retain per entry and gives it back when the entry leaves
 * or the list is destroyed.
 */
#include "eng/Array.h"

#include <algorithm>

#include "eng/Create.h"

namespace eng {

Array* Array::create() {
    return createObject<Array>();
}

Array::~Array() {
    clear();
}

void Array::add(Ref* item) {
    // Null is ignored. An item added twice is stored and retained twice.
    if (!item) return;
    item->retain();
    items_.push_back(item);
}

void Array::remove(Ref* item) {
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end()) return;
    items_.erase(it);
    // Released last, because this may destroy the item. Only the first match is removed.
    item->release();
}

void Array::removeAt(std::size_t i) {
    if (i >= items_.size()) return;
    Ref* item = items_[i];
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
    item->release();
}

void Array::clear() {
    // Release after emptying: an item's destructor may look at this list.
    std::vector<Ref*> old;
    old.swap(items_);
    for (Ref* r : old)
        r->release();
}

bool Array::contains(const Ref* item) const {
    return std::find(items_.begin(), items_.end(), item) != items_.end();
}

}  // namespace eng

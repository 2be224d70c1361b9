/*
 * Keeps an ordered list of items that the collection owns, with both sides of the link changed
 * together in insertItem and removeItem. An item enters a list from its constructor or
 * SetCollection and unlinks itself in its destructor, so deleting an item is enough to take it
 * out. Ids come from a counter that rises with each insertion, so an item keeps its id when its
 * index changes.
 */
#include "ostrel/ui/Collection.h"

#include <algorithm>

namespace ostrel::ui {

// ---- TCollectionItem ------------------------------------------------------------------------------

TCollectionItem::TCollectionItem(TCollection* collection) {
  if (collection != nullptr) collection->insertItem(this, collection->Count());
}

TCollectionItem::~TCollectionItem() {
  if (collection_ != nullptr) collection_->removeItem(this);
  NotifyObjectDestroyed(*this);
}

void TCollectionItem::SetCollection(TCollection* collection) {
  if (collection == collection_) return;
  if (collection_ != nullptr) collection_->removeItem(this);
  // The item goes to the end of the new list and takes a new id from that collection's counter.
  if (collection != nullptr) collection->insertItem(this, collection->Count());
}

int TCollectionItem::Index() const {
  if (collection_ == nullptr) return -1;
  const auto& items = collection_->items_;
  return static_cast<int>(std::find(items.begin(), items.end(), this) - items.begin());
}

void TCollectionItem::SetIndex(int index) {
  if (collection_ == nullptr) return;
  auto& items = collection_->items_;
  const int from = Index();
  // The index is the place after the item has been taken out: in A, B, C, moving A to 1 gives B,
  // A, C.
  index = std::clamp(index, 0, static_cast<int>(items.size()) - 1);
  items.erase(items.begin() + from);
  items.insert(items.begin() + index, this);
}

// ---- TCollection ------------------------------------------------------------------------------------

TCollection::~TCollection() { Clear(); }

TCollectionItem* TCollection::Items(int index) const {
  if (index < 0 || index >= Count()) throw EComponentError("List index out of bounds (" + std::to_string(index) + ")");
  return items_[size_t(index)];
}

void TCollection::SetItems(int index, TCollectionItem* item) {
  TCollectionItem* target = Items(index);
  if (item == nullptr) throw EComponentError("Cannot assign a nil item");
  // The display name alone is copied; the target keeps its id and place.
  target->SetDisplayName(item->displayName_);
}

TCollectionItem* TCollection::Add() { return new TCollectionItem(this); }

TCollectionItem* TCollection::Insert(int index) {
  auto* item = new TCollectionItem(this);
  // The new item is already counted, so Count() - 1 is the last place and a larger index appends.
  item->SetIndex(std::clamp(index, 0, Count() - 1));
  return item;
}

void TCollection::Clear() {
  // Each item leaves the list in its destructor.
  while (!items_.empty()) delete items_.back();
}

TCollectionItem* TCollection::FindItemID(int32_t id) const {
  for (TCollectionItem* item : items_)
    if (item->id_ == id) return item;
  return nullptr;
}

void TCollection::Assign(const TPersistent& source) {
  const auto* other = dynamic_cast<const TCollection*>(&source);
  if (other == nullptr) return TPersistent::Assign(source);
  if (other == this) return;
  // The self check has to come first, since this would delete the items about to be copied.
  Clear();
  for (const TCollectionItem* item : other->items_) Add()->SetDisplayName(item->displayName_);
}

void TCollection::insertItem(TCollectionItem* item, int index) {
  items_.insert(items_.begin() + index, item);
  item->collection_ = this;
  item->id_ = nextId_++;
}

void TCollection::removeItem(TCollectionItem* item) {
  items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end());
  item->collection_ = nullptr;
}

}  // namespace ostrel::ui

// TCollection and TCollectionItem: a list that owns items of one kind, each item knowing its
// collection, its position (Index) and a number unique within the collection (ID).
//
// An item made for a collection is added to it; a destroyed item leaves it; a destroyed (or
// cleared) collection destroys its items, each once, telling the component observers
// (Component.h) as components do.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ostrel/ui/Component.h"

namespace ostrel::ui {

class TCollection;

class TCollectionItem : public TPersistent {
public:
  // Added to `collection` when it is given.
  explicit TCollectionItem(TCollection* collection = nullptr);
  ~TCollectionItem() override;
  TCollectionItem(const TCollectionItem&) = delete;
  TCollectionItem& operator=(const TCollectionItem&) = delete;

  std::string ClassName() const override { return "TCollectionItem"; }

  TCollection* Collection() const { return collection_; }
  // Moves the item to another collection (nil: none); it gets a new ID there.
  void SetCollection(TCollection* collection);
  int32_t ID() const { return id_; }
  // The position in the collection, -1 without one.
  int Index() const;
  // Moves the item within its collection (clamped to the list).
  void SetIndex(int index);
  // The class name when none was set, as the item is listed to a user.
  std::string DisplayName() const { return displayName_.empty() ? ClassName() : displayName_; }
  void SetDisplayName(const std::string& name) { displayName_ = name; }

private:
  friend class TCollection;
  TCollection* collection_ = nullptr;
  int32_t id_ = 0;
  std::string displayName_;
};

class TCollection : public TPersistent {
public:
  TCollection() = default;
  // The owner an owned collection reports (TOwnedCollection).
  explicit TCollection(TPersistent* owner) : owner_(owner) {}
  ~TCollection() override;
  TCollection(const TCollection&) = delete;
  TCollection& operator=(const TCollection&) = delete;

  std::string ClassName() const override { return "TCollection"; }

  TPersistent* Owner() const { return owner_; }
  int Count() const { return static_cast<int>(items_.size()); }
  // EComponentError "List index out of bounds (i)" outside 0..Count-1.
  TCollectionItem* Items(int index) const;
  // Assigns `item` to the item at `index`: its display name, the only state items have here.
  void SetItems(int index, TCollectionItem* item);
  TCollectionItem* Add();
  // A new item at `index` (clamped to 0..Count).
  TCollectionItem* Insert(int index);
  void Clear();
  void BeginUpdate() { ++updateCount_; }
  void EndUpdate() {
    if (updateCount_ > 0) --updateCount_;
  }
  TCollectionItem* FindItemID(int32_t id) const;
  void Assign(const TPersistent& source) override;

private:
  friend class TCollectionItem;
  void insertItem(TCollectionItem* item, int index);
  void removeItem(TCollectionItem* item);

  TPersistent* owner_ = nullptr;
  std::vector<TCollectionItem*> items_;
  int32_t nextId_ = 0;
  int updateCount_ = 0;
};

class TOwnedCollection : public TCollection {
public:
  explicit TOwnedCollection(TPersistent* owner = nullptr) : TCollection(owner) {}
  std::string ClassName() const override { return "TOwnedCollection"; }
};

}  // namespace ostrel::ui

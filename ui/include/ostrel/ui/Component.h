// TPersistent and TComponent: the roots of the desktop class library's objects that can be
// copied from one another (Assign) and that own one another (the owner tree).
//
// The owner tree:
//  - A component made with an owner is inserted into the owner's list; the owner destroys what
//    it owns (last inserted first) when it is destroyed itself, each component once.
//  - A component destroyed first leaves its owner's list, so the owner never destroys it again.
//  - Names are empty or identifiers, unique (ignoring ASCII case) among the components of one
//    owner; FindComponent finds them by name.
//  - Components asked to (FreeNotification) hear of each other's destruction (Notification with
//    opRemove), so neither keeps a pointer to the other past its end.
//  - Component observers hear of every component's (and collection item's) destruction: the
//    script bindings use it to make the handles of objects that an owner destroyed stale.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::ui {

class EComponentError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class TPersistent {
public:
  virtual ~TPersistent() = default;
  // Copies what `source` holds into this object. The base knows no pair of classes: it asks the
  // source (AssignTo), which raises "Cannot assign a <source class> to a <this class>".
  virtual void Assign(const TPersistent& source);
  // The class name in error messages.
  virtual std::string ClassName() const { return "TPersistent"; }

protected:
  virtual void AssignTo(TPersistent& dest) const;
};

enum TOperation { opInsert, opRemove };

// Bits of ComponentState, as the script's TComponentStateE numbers them.
enum TComponentStateBit : uint8_t { csLoading = 0, csReading, csWriting, csDestroying, csDesigning };

class TComponentObserver {
public:
  virtual ~TComponentObserver() = default;
  // `object` (a component, or a collection item) is being destroyed: what it owned is gone
  // already, its own destructor is running (only its address may be used).
  virtual void ObjectDestroyed(TPersistent& object) = 0;
};

// Observers are process-wide: one thread runs every component.
void AddComponentObserver(TComponentObserver* observer);
void RemoveComponentObserver(TComponentObserver* observer);
// Tells the observers; the destructors of owned objects call it.
void NotifyObjectDestroyed(TPersistent& object);

class TComponent : public TPersistent {
public:
  explicit TComponent(TComponent* owner = nullptr);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  std::string ClassName() const override { return "TComponent"; }

  TComponent* Owner() const { return owner_; }
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  // EComponentError "List index out of bounds (i)" outside 0..ComponentCount-1.
  TComponent* Components(int index) const;
  // The position in the owner's list; -1 without an owner.
  int ComponentIndex() const;
  // Moves this component within its owner's list (clamped to the list).
  void SetComponentIndex(int index);
  // The owned component of that name (ASCII case ignored), or nullptr; "" finds nothing.
  TComponent* FindComponent(std::string_view name) const;

  // Takes `component` from its current owner into this one's list; its name must be unique here.
  void InsertComponent(TComponent* component);
  // Takes `component` out of this one's list (it is not destroyed).
  void RemoveComponent(TComponent* component);
  // Destroys every owned component.
  void DestroyComponents();
  // Marks the component as being destroyed.
  void Destroying() { state_ |= 1u << csDestroying; }
  uint8_t ComponentState() const { return state_; }

  // `component` hears (Notification with opRemove) when this one is destroyed, and this one when
  // it is; nil does nothing.
  void FreeNotification(TComponent* component);

  const std::string& Name() const { return name_; }
  // Raises EComponentError for a name that is no identifier or already used by a sibling.
  void SetName(const std::string& name);
  int32_t Tag = 0;
  int32_t DesignInfo = 0;

protected:
  // Told of components inserted into or removed from this one's list, and of the destruction of
  // components this one asked to hear about. Overrides clear their pointers to `component`.
  virtual void Notification(TComponent* component, TOperation operation);

private:
  void insert(TComponent* component);
  void remove(TComponent* component);
  void validateName(const std::string& name, const TComponent* owner) const;

  TComponent* owner_ = nullptr;
  std::vector<TComponent*> components_;
  std::vector<TComponent*> notified_;  // both ways: each lists the other
  std::string name_;
  uint8_t state_ = 0;
};

// Whether `name` is an identifier: a letter or "_", then letters, digits and "_".
bool IsValidIdent(std::string_view name);

}  // namespace ostrel::ui

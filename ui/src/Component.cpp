/*
 * Implements the ownership tree of components: an owner lists its components, deletes them in its
 * destructor and refuses a second one of the same name. Apart from ownership, FreeNotification
 * links two components both ways, so that each hears of the other's end and can drop its pointer.
 * Destruction keeps a fixed order: linked components are told, owned ones are deleted, the owner
 * lets go, and the observers hear of it last.
 */
#include "ostrel/ui/Component.h"

#include <algorithm>

namespace ostrel::ui {

namespace {

std::vector<TComponentObserver*>& observers() {
  // Built on first use, so an observer can be added even while other files' globals are being set
  // up.
  static std::vector<TComponentObserver*> list;
  return list;
}

bool sameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // Folds ASCII letters only, so Button1 and BUTTON1 are the same name whatever the locale.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

}  // namespace

void AddComponentObserver(TComponentObserver* observer) { observers().push_back(observer); }

void RemoveComponentObserver(TComponentObserver* observer) {
  auto& list = observers();
  list.erase(std::remove(list.begin(), list.end(), observer), list.end());
}

void NotifyObjectDestroyed(TPersistent& object) {
  // A copy: an observer may remove itself.
  const std::vector<TComponentObserver*> list = observers();
  for (TComponentObserver* o : list) o->ObjectDestroyed(object);
}

bool IsValidIdent(std::string_view name) {
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (name.empty() || !letter(name[0])) return false;
  return std::all_of(name.begin() + 1, name.end(), [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

// ---- TPersistent --------------------------------------------------------------------------------

void TPersistent::Assign(const TPersistent& source) { source.AssignTo(*this); }

// Assign hands the work to the source, so this is reached when neither class overrides its half of
// the copy.
void TPersistent::AssignTo(TPersistent& dest) const {
  throw EComponentError("Cannot assign a " + ClassName() + " to a " + dest.ClassName());
}

// ---- TComponent ---------------------------------------------------------------------------------

TComponent::TComponent(TComponent* owner) {
  if (owner != nullptr) owner->insert(this);
}

TComponent::~TComponent() {
  Destroying();
  // Those that asked to hear of this one's end forget it first.
  while (!notified_.empty()) {
    // The entry is popped before the call and the loop reads the list afresh, so Notification may
    // change the list.
    TComponent* other = notified_.back();
    notified_.pop_back();
    // The link is cut on the other side too; otherwise that component's destructor would later
    // notify this dead one.
    std::erase(other->notified_, this);
    // The derived parts of this object are already gone, so a receiver should compare the pointer
    // and not use it as its former type.
    other->Notification(this, opRemove);
  }
  DestroyComponents();
  if (owner_ != nullptr) owner_->remove(this);
  NotifyObjectDestroyed(*this);
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount())
    throw EComponentError("List index out of bounds (" + std::to_string(index) + ")");
  return components_[size_t(index)];
}

int TComponent::ComponentIndex() const {
  if (owner_ == nullptr) return -1;
  const auto& list = owner_->components_;
  return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void TComponent::SetComponentIndex(int index) {
  if (owner_ == nullptr) return;
  auto& list = owner_->components_;
  const int count = static_cast<int>(list.size());
  index = std::clamp(index, 0, count - 1);
  std::erase(list, this);
  // The index counts places after the removal: in A, B, C, moving C to 0 gives C, A, B.
  list.insert(list.begin() + index, this);
}

TComponent* TComponent::FindComponent(std::string_view name) const {
  if (name.empty()) return nullptr;
  for (TComponent* c : components_)
    if (sameName(c->name_, name)) return c;
  return nullptr;
}

void TComponent::validateName(const std::string& name, const TComponent* owner) const {
  if (name.empty()) return;
  if (!IsValidIdent(name)) throw EComponentError("'" + name + "' is not a valid component name");
  if (owner != nullptr) {
    const TComponent* found = owner->FindComponent(name);
    // Finding the component itself is no clash, so a rename that changes only the case of letters
    // passes.
    if (found != nullptr && found != this) throw EComponentError("A component named " + name + " already exists");
  }
}

void TComponent::SetName(const std::string& name) {
  validateName(name, owner_);
  name_ = name;
}

void TComponent::InsertComponent(TComponent* component) {
  if (component == nullptr) throw EComponentError("Cannot insert a nil component");
  // Checks the whole chain of owners, since a cycle would leave walks like this one without an
  // end.
  for (const TComponent* o = this; o != nullptr; o = o->owner_)
    if (o == component) throw EComponentError("A component cannot own itself");
  // Checked before the old owner lets go, so a name clash throws with the component still where it
  // was.
  component->validateName(component->name_, this);
  if (component->owner_ != nullptr) component->owner_->remove(component);
  insert(component);
}

void TComponent::RemoveComponent(TComponent* component) {
  if (component != nullptr && component->owner_ == this) remove(component);
}

void TComponent::DestroyComponents() {
  // Each component leaves the list in its destructor; the last inserted goes first.
  while (!components_.empty()) delete components_.back();
}

void TComponent::FreeNotification(TComponent* component) {
  if (component == nullptr || component == this) return;
  // Links are made and cut in pairs, so looking in this list is enough to keep both free of
  // duplicates.
  if (std::find(notified_.begin(), notified_.end(), component) != notified_.end()) return;
  notified_.push_back(component);
  component->notified_.push_back(this);
}

void TComponent::Notification(TComponent*, TOperation) {}

void TComponent::insert(TComponent* component) {
  components_.push_back(component);
  component->owner_ = this;
  // During the component's constructor its derived part does not exist yet, so an override must
  // not rely on its final type here.
  Notification(component, opInsert);
}

void TComponent::remove(TComponent* component) {
  std::erase(components_, component);
  component->owner_ = nullptr;
  Notification(component, opRemove);
}

}  // namespace ostrel::ui

// Class descriptors, the object handle registry and the importer's object model.
#include "ostrel/vm/ClassImporter.h"

#include <algorithm>

#include "ostrel/vm/Bytecode.h"

namespace ostrel::vm {

namespace {

std::string upperCased(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return r;
}

}  // namespace

// ---- Handles --------------------------------------------------------------------------------------

void* TPSObjectRegistry::Register(void* object, TPSRuntimeClass& cls, TPSObjectOwner owner) {
  if (object == nullptr) return nullptr;
  if (auto it = handles_.find(key(object)); it != handles_.end())
    return reinterpret_cast<void*>(it->second);
  // Handles are multiples of 16 from 16 on: distinct from nil, never a small integer a script
  // could mistake for one, and never reused.
  const uintptr_t handle = uintptr_t(next_++) << 4;
  entries_.emplace(handle, Entry{object, &cls, owner});
  try {
    handles_.emplace(key(object), handle);
  } catch (...) {
    // Out of memory between the two: the caller keeps the object (and frees it), so no entry
    // may stay behind to destroy it once more when the script's objects go.
    entries_.erase(handle);
    throw;
  }
  return reinterpret_cast<void*>(handle);
}

const TPSObjectRegistry::Entry* TPSObjectRegistry::Find(const void* handle) const {
  if (handle == nullptr) return nullptr;
  auto it = entries_.find(key(handle));
  return it == entries_.end() ? nullptr : &it->second;
}

void* TPSObjectRegistry::HandleOf(const void* object) const {
  auto it = handles_.find(key(object));
  return it == handles_.end() ? nullptr : reinterpret_cast<void*>(it->second);
}

bool TPSObjectRegistry::Forget(const void* object) {
  // An object freed while held that its owner destroys first must not be destroyed again.
  std::erase_if(deferred_, [&](const Entry& e) { return e.Object == object; });
  auto it = handles_.find(key(object));
  if (it == handles_.end()) return false;
  entries_.erase(it->second);
  handles_.erase(it);
  return true;
}

void TPSObjectRegistry::destroy(const Entry& e) {
  if (e.Class->destroy_ != nullptr) e.Class->destroy_(e.Object);
}

bool TPSObjectRegistry::Free(const void* handle) {
  auto it = entries_.find(key(handle));
  if (it == entries_.end()) return false;
  if (it->second.Owner != TPSObjectOwner::Script) return true;
  const Entry e = it->second;
  // Forgotten first: a destructor that reaches the registry finds the handle stale.
  handles_.erase(key(e.Object));
  entries_.erase(it);
  if (holds_ > 0) {
    deferred_.push_back(e);
    return true;
  }
  destroy(e);
  return true;
}

void TPSObjectRegistry::Unhold() {
  if (--holds_ == 0) destroyDeferred();
}

void TPSObjectRegistry::destroyDeferred() {
  // One at a time: a destructor may destroy others of the list (an owner its components), which
  // the host forgets as they go.
  while (!deferred_.empty()) {
    const Entry e = deferred_.back();
    deferred_.pop_back();
    destroy(e);
  }
}

void TPSObjectRegistry::FreeScriptObjects() {
  // One at a time, in the order they were made, each looked up again: destroying an object may
  // destroy others it owns, which the host forgets as they go. Handles count up from the first,
  // so walking their numbers gives that order without a list: nothing here allocates, as after a
  // run that ran out of memory the script's objects still fill it.
  for (uint64_t n = 1; n < next_; ++n) {
    auto it = entries_.find(uintptr_t(n) << 4);
    if (it == entries_.end() || it->second.Owner != TPSObjectOwner::Script) continue;
    const Entry e = it->second;
    handles_.erase(key(e.Object));
    entries_.erase(it);
    destroy(e);
  }
  entries_.clear();
  handles_.clear();
  destroyDeferred();
}

// ---- Classes --------------------------------------------------------------------------------------

TPSRuntimeClass::TPSRuntimeClass(TPSRuntimeClassImporter& importer, std::string_view name,
                                 TPSRuntimeClass* parent, std::type_index type)
    : importer_(&importer), name_(upperCased(name)), hash_(nameHash(name_)), parent_(parent),
      type_(type) {}

bool TPSRuntimeClass::InheritsFrom(const TPSRuntimeClass& other) const {
  for (const TPSRuntimeClass* c = this; c != nullptr; c = c->parent_)
    if (c == &other) return true;
  return false;
}

bool TPSRuntimeClass::InheritsFrom(std::string_view upperName) const {
  const uint32_t h = nameHash(upperName);
  for (const TPSRuntimeClass* c = this; c != nullptr; c = c->parent_)
    if (c->hash_ == h && c->name_ == upperName) return true;
  return false;
}

TPSRuntimeClassMember& TPSRuntimeClass::RegisterMember(std::string_view name, TPSClassMemberKind kind,
                                                       TPSClassMemberProc call,
                                                       TPSClassMemberProc write) {
  auto m = std::make_unique<TPSRuntimeClassMember>();
  m->Name = upperCased(name);
  m->NameHash = nameHash(m->Name);
  m->Kind = kind;
  m->Owner = this;
  m->Call = std::move(call);
  m->Write = std::move(write);
  // Bound procedures keep pointers to members, so an earlier one stays; the later one is found
  // first (FindOwnMember searches from the end).
  members_.push_back(std::move(m));
  return *members_.back();
}

TPSRuntimeClassMember& TPSRuntimeClass::RegisterCallHandler(std::string_view name,
                                                            TPSCallHandler handler, void* data) {
  TPSRuntimeClassMember& m = RegisterMember(name, mkCallHandler, {});
  m.Handler = handler;
  m.Data = data;
  return m;
}

TPSRuntimeClassMember& TPSRuntimeClass::RegisterPropertyHandlers(std::string_view name,
                                                                 TPSCallHandler read,
                                                                 TPSCallHandler write, void* data) {
  TPSRuntimeClassMember& m = RegisterMember(name, mkPropertyHandlers, {});
  m.Handler = read;
  m.WriteHandler = write;
  m.Data = data;
  return m;
}

TPSRuntimeClassMember& TPSRuntimeClass::RegisterFree(std::string_view name) {
  // The member's helper never runs: binding knows a FREE member by its missing helper and frees
  // through the handle, which only the handler has (the object reaches helpers as a pointer).
  return RegisterMember(name, mkMethod, {});
}

void TPSRuntimeClass::RegisterInterface(const Guid& id, TPSInterfaceFactory factory) {
  interfaces_.emplace_back(id, std::move(factory));
}

TPSRuntimeClassMember* TPSRuntimeClass::FindOwnMember(std::string_view upperName) const {
  const uint32_t h = nameHash(upperName);
  for (auto it = members_.rbegin(); it != members_.rend(); ++it)
    if ((*it)->NameHash == h && (*it)->Name == upperName) return it->get();
  return nullptr;
}

TPSRuntimeClassMember* TPSRuntimeClass::FindMember(std::string_view upperName) const {
  for (const TPSRuntimeClass* c = this; c != nullptr; c = c->parent_)
    if (TPSRuntimeClassMember* m = c->FindOwnMember(upperName)) return m;
  return nullptr;
}

ScriptInterface* TPSRuntimeClass::QueryInterface(void* object, const Guid& id) const {
  void* p = object;
  for (const TPSRuntimeClass* c = this; c != nullptr && p != nullptr; c = c->parent_) {
    for (const auto& [guid, factory] : c->interfaces_)
      if (guid == id) return factory(p);
    if (c->parent_ != nullptr) p = c->toParent_(p);
  }
  return nullptr;
}

void* TPSRuntimeClass::Upcast(void* object, const TPSRuntimeClass& target) const {
  void* p = object;
  for (const TPSRuntimeClass* c = this; c != nullptr && p != nullptr; c = c->parent_) {
    if (c == &target) return p;
    if (c->parent_ == nullptr) break;
    p = c->toParent_(p);
  }
  return nullptr;
}

TPSRuntimeClass& TPSRuntimeClass::MostDerived(void*& object) {
  TPSRuntimeClass* cls = this;
  bool moved = object != nullptr;
  while (moved) {
    moved = false;
    for (TPSRuntimeClass* child : cls->children_) {
      if (child->fromParent_ == nullptr) continue;
      if (void* p = child->fromParent_(object)) {
        object = p;
        cls = child;
        moved = true;
        break;
      }
    }
  }
  return *cls;
}

// ---- Importer -------------------------------------------------------------------------------------

TPSRuntimeClassImporter::~TPSRuntimeClassImporter() {
  Detach();
  objects_.FreeScriptObjects();
  for (auto it = atEnd_.rbegin(); it != atEnd_.rend(); ++it) (*it)();
}

TPSRuntimeClass& TPSRuntimeClassImporter::add(std::string_view name, std::type_index type,
                                              TPSRuntimeClass* parent, void* (*toParent)(void*),
                                              void* (*fromParent)(void*), void (*destroy)(void*)) {
  if (auto it = byType_.find(type); it != byType_.end()) return *it->second;
  std::unique_ptr<TPSRuntimeClass> cls(new TPSRuntimeClass(*this, name, parent, type));
  cls->toParent_ = toParent;
  cls->fromParent_ = fromParent;
  cls->destroy_ = destroy;
  if (parent != nullptr) parent->children_.push_back(cls.get());
  byType_.emplace(type, cls.get());
  classes_.push_back(std::move(cls));
  return *classes_.back();
}

TPSRuntimeClass* TPSRuntimeClassImporter::FindClass(std::string_view name) const {
  const std::string upper = upperCased(name);
  const uint32_t h = nameHash(upper);
  for (auto it = classes_.rbegin(); it != classes_.rend(); ++it)
    if ((*it)->hash_ == h && (*it)->name_ == upper) return it->get();
  return nullptr;
}

void* TPSRuntimeClassImporter::wrap(void* object, TPSRuntimeClass& cls, TPSObjectOwner owner) {
  if (object == nullptr) return nullptr;
  TPSRuntimeClass& actual = cls.MostDerived(object);
  return objects_.Register(object, actual, owner);
}

void* TPSRuntimeClassImporter::unwrap(const void* handle, const TPSRuntimeClass& as) const {
  if (handle == nullptr) return nullptr;
  const TPSObjectRegistry::Entry* e = objects_.Find(handle);
  if (e == nullptr) CustomError(kStaleObjectText);
  void* p = e->Class->Upcast(e->Object, as);
  if (p == nullptr) CustomError(kCannotCastObjectText);
  return p;
}

void TPSRuntimeClassImporter::CustomError(std::string_view text) const {
  // At the attached executor's current instruction, where the script sees the error.
  const uint32_t proc = attached_ != nullptr ? attached_->CurrentProcNo() : kNoPosition;
  const uint32_t pos = attached_ != nullptr ? attached_->CurrentPosition() : kNoPosition;
  throw EPSException(std::string(text), proc, pos);
}

bool TPSRuntimeClassImporter::IsInstanceOf(void* object, std::string_view className) {
  const TPSObjectRegistry::Entry* e = objects_.Find(object);
  return e != nullptr && e->Class->InheritsFrom(className);
}

ScriptInterface* TPSRuntimeClassImporter::QueryInterface(void* object, const Guid& id) {
  const TPSObjectRegistry::Entry* e = objects_.Find(object);
  return e == nullptr ? nullptr : e->Class->QueryInterface(e->Object, id);
}

TPSRuntimeClassImporter* classImporterOf(TPSExec& exec) {
  return dynamic_cast<TPSRuntimeClassImporter*>(exec.GetObjectModel());
}

}  // namespace ostrel::vm

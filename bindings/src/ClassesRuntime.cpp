// The run-time side of the string list and stream bindings: the C++ classes behind the declared
// ones and a helper per member, matched by name.
//
// TObject and TPersistent have no C++ counterpart in the class library: they are small classes
// of our own, and the library's root classes (TStrings, TStream, TComponent, TCollection) hang
// below them on the script's side only (AddUnder). So members of TPersistent that need the object
// are virtual and overridden by the classes that have them (Assign).
//
// Components and collection items are owned twice: by the script that made them (its Free, the
// end of the run) and by their owner or collection, which destroys them with itself. Whichever
// goes first wins: the library tells every destruction to a component observer, which makes the
// handle stale, so nothing is destroyed twice or reached after its end.
#include <exception>
#include <memory>
#include <string>

#include "ostrel/bindings/ClassesImport.h"
#include "ostrel/ui/Bits.h"
#include "ostrel/ui/Collection.h"
#include "ostrel/ui/Component.h"
#include "ostrel/ui/Parser.h"
#include "ostrel/ui/Streams.h"
#include "ostrel/ui/Strings.h"
#include "ostrel/vm/ClassHostFunction.h"
#include "ostrel/vm/ClassImporter.h"
#include "ostrel/vm/Errors.h"
#include "ostrel/vm/Exec.h"
#include "ostrel/vm/FormatText.h"
#include "ostrel/vm/Memory.h"
#include "ostrel/vm/ScriptCall.h"

namespace ostrel::bindings {

namespace {

using ui::TStream;
using ui::TStringList;
using ui::TStrings;
using vm::ClassFault;
using vm::TPSClassCall;
using vm::TPSRuntimeClass;

// What TObject.Create and TPersistent.Create build.
class ScriptObject {
public:
  // The virtual destructor lets ScriptPersistent and ScriptException be destroyed correctly
  // through a ScriptObject pointer.
  virtual ~ScriptObject() = default;
};
// Adds nothing to its base, but must be a C++ type of its own: the importer ties a script class to
// a C++ type, and TObject already has ScriptObject.
class ScriptPersistent : public ScriptObject {};
// TResourceStream: never built (see registerStreams).
class ResourceStream : public ui::TMemoryStream {};

// What Exception.Create builds, and what an except part gets for an error raised without an object.
class ScriptException : public ScriptObject {
public:
  explicit ScriptException(std::string message) : message_(std::move(message)) {}
  // The reference is good while the object lives and its message is unchanged, so raiseObject
  // copies the text before it hands it on.
  const std::string& Message() const { return message_; }
  void SetMessage(std::string message) { message_ = std::move(message); }

private:
  // raiseObject passes a copy of this on as the error's text. Setting Message after the raise does
  // not alter that copy, but ExceptObject hands back the same object and so shows the new text.
  std::string message_;
};

// Exception.CreateFmt(Msg, Args): the message formatted as Format does.
bool createExceptionFmt(TPSClassCall& c) {
  // Args is an open array, so its slot is resolved to a data pointer with its type; formatArgs
  // needs both to walk the elements.
  const vm::TPSSlotValue args = vm::slotValue(c.Stack, c.Param(1));
  // The unique_ptr owns the new object until the script does. If formatting or SetResultObject
  // throws, the object is destroyed here and not leaked.
  auto made = std::make_unique<ScriptException>(
      vm::formatArgs(c.Stack.GetAnsiString(c.Param(0)), args.Data, args.Type));
  // The order matters: the result is registered as the script's first, and made gives up its
  // ownership afterwards. Without the release the object would be deleted on return while the
  // script still held its handle.
  c.SetResultObject(made.get(), *c.Importer.ClassOf<ScriptException>(), vm::TPSObjectOwner::Script);
  made.release();
  return true;
}

// The object of `raise X`, carried by the executor's error as its host exception.
struct RaisedObject {
  // A plain handle that owns nothing. The object may be freed between the raise and the except
  // part, so whoever takes the handle out must look it up in the registry before using it.
  void* Handle;
};

// !RAISEOBJECT(E): raises E; the error's text is E's Message (an object of another class: its
// class name).
bool raiseObject(vm::TPSExec& exec, vm::TPSExternalProcRec&, vm::TPSStack&, vm::TPSStack& stack) {
  // Dereferenced unchecked: the executor must have a class importer attached before this routine
  // can run.
  vm::TPSRuntimeClassImporter& importer = *vm::classImporterOf(exec);
  // The routine has no result, so slot -1 is its argument E. In exceptObject, which has a result
  // and no argument, the same slot is the result.
  void* handle = vm::slotObjectHandle(stack, -1);
  const vm::TPSObjectRegistry::Entry* entry = importer.Objects().Find(handle);
  // A handle the registry doesn't know is either nil, reported as a null pointer error, or that of
  // an object already destroyed, reported with the stale object text. Past this check entry is not
  // null.
  if (entry == nullptr) throw ClassFault(handle == nullptr ? vm::erNullPointerException : vm::erCustomError,
                                         handle == nullptr ? std::string() : std::string(vm::kStaleObjectText));
  TPSRuntimeClass& exceptionClass = *importer.ClassOf<ScriptException>();
  // The class test must come before ObjectOf, since any object can be raised. A raised TStringList
  // has no Message, so its class name becomes the text.
  std::string text = entry->Class->InheritsFrom(exceptionClass)
                         ? importer.ObjectOf<ScriptException>(handle)->Message()
                         : entry->Class->Name();
  // make_exception_ptr copies the small RaisedObject, so what travels with the error is the
  // handle. The object itself stays in the registry with the owner it had.
  exec.RaiseError(vm::erCustomError, std::move(text), std::make_exception_ptr(RaisedObject{handle}));
  return true;
}

// ExceptObject: the object the running except part handles.
bool exceptObject(vm::TPSExec& exec, vm::TPSExternalProcRec&, vm::TPSStack&, vm::TPSStack& stack) {
  vm::TPSRuntimeClassImporter& importer = *vm::classImporterOf(exec);
  // Supplies both sources used below: Object, which may carry a RaisedObject, and the Code and
  // Param pair, from which an exception object is built when there is no usable handle.
  const vm::TPSExceptionInfo& error = exec.HandledException();
  void* handle = nullptr;
  if (error.Object) {
    try {
      // An exception_ptr can't be inspected directly, so it is rethrown and caught by type. The
      // catch-all keeps a foreign C++ exception from escaping; handle then stays null and the
      // block below builds an object from the error's text.
      std::rethrow_exception(error.Object);
    } catch (const RaisedObject& raised) {
      // If the raised object was freed in the meantime its handle is dropped, and the script gets
      // a new Exception with the error's text in place of a dead handle.
      handle = importer.Objects().Find(raised.Handle) != nullptr ? raised.Handle : nullptr;
    } catch (...) {
    }
  }
  // With no error being handled, both conditions leave handle null and ExceptObject returns nil.
  // Otherwise an Exception is made for this call; it is not stored in the error, so a second call
  // makes another one.
  if (handle == nullptr && error.Code != vm::ErNoError) {
    // An error of the executor or a host routine: its text, without the "Exception: " that the
    // error's name would add to a host exception's message.
    const bool ownText = error.Code == vm::erException || error.Code == vm::erCustomError;
    // For a custom error with Param "Disk full" the message is just "Disk full". Other codes go
    // through exceptionToString, which turns the code and Param into text.
    auto made = std::make_unique<ScriptException>(ownText ? error.Param : vm::exceptionToString(error.Code, error.Param));
    handle = importer.HandleFor<ScriptException>(made.get(), vm::TPSObjectOwner::Script);
    made.release();
  }
  // Runs on every normal path, so the result slot is written even when the answer is nil.
  vm::setSlotObjectHandle(stack, -1, handle);
  return true;
}

// An object parameter the member cannot do without.
template <class T>
T& required(T* object) {
  // The check has to come before the dereference, because binding a reference to a null object is
  // undefined in C++. The helpers below use it to turn a nil argument into a script error before
  // the library is called.
  if (object == nullptr) throw ClassFault(vm::erNullPointerException);
  return *object;
}

// A Char value reaches the helpers as a string. "ab" gives 'a', and an empty string gives the zero
// character instead of an access past the end.
char firstChar(const std::string& s) { return s.empty() ? '\0' : s[0]; }

// ---- TStrings ---------------------------------------------------------------------------------------

void assignStrings(TStrings& s, TStrings* source) { s.Assign(required(source)); }
void addStrings(TStrings& s, TStrings* other) { s.AddStrings(required(other)); }
// Comparing with nil is an error here, not False.
bool equalStrings(TStrings& s, TStrings* other) { return s.Equals(required(other)); }
// The text is passed as a C string, so it ends at the first zero character: "ab", #0, "cd" sets
// "ab". Assigning the Text property goes through SetTextStr instead.
void setText(TStrings& s, std::string text) { s.SetText(text.c_str()); }
void loadFromStream(TStrings& s, TStream* stream) { s.LoadFromStream(required(stream)); }
void saveToStream(TStrings& s, TStream* stream) { s.SaveToStream(required(stream)); }
int32_t capacity(TStrings& s) { return s.Capacity(); }
void setCapacity(TStrings& s, int32_t c) { s.SetCapacity(c); }
int32_t count(TStrings& s) { return s.Count(); }
// The cast to uint8_t comes before the widening because char may be signed: character 0xE9 must
// reach the script as 233, not as -23. The other character getters do the same.
int32_t delimiter(TStrings& s) { return uint8_t(s.Delimiter()); }
void setDelimiter(TStrings& s, std::string c) { s.SetDelimiter(firstChar(c)); }
int32_t nameValueSeparator(TStrings& s) { return uint8_t(s.NameValueSeparator()); }
void setNameValueSeparator(TStrings& s, std::string c) { s.SetNameValueSeparator(firstChar(c)); }
int32_t quoteChar(TStrings& s) { return uint8_t(s.QuoteChar()); }
void setQuoteChar(TStrings& s, std::string c) { s.SetQuoteChar(firstChar(c)); }

// Objects of a list hold the script's object values (handles) as they are.
bool addObject(TPSClassCall& c) {
  // These members take the raw call instead of typed parameters, because a typed object parameter
  // would be turned into a C++ pointer while the list has to keep the handle. They are registered
  // on TStrings, so c.Object is cast to exactly that class.
  auto& s = *static_cast<TStrings*>(c.Object);
  void* handle = vm::slotObjectHandle(c.Stack, c.Param(1));
  // Slot -1 is the function result, here the index AddObject returned. The parameters are reached
  // through Param, counted from 0 in declared order.
  c.Stack.SetInt(-1, s.AddObject(c.Stack.GetAnsiString(c.Param(0)), handle));
  return true;
}
bool insertObject(TPSClassCall& c) {
  auto& s = *static_cast<TStrings*>(c.Object);
  // The object is the third parameter, after index and text. InsertObject has no result, so slot
  // -1 is left alone.
  void* handle = vm::slotObjectHandle(c.Stack, c.Param(2));
  s.InsertObject(c.Stack.GetInt(c.Param(0)), c.Stack.GetAnsiString(c.Param(1)), handle);
  return true;
}
bool indexOfObject(TPSClassCall& c) {
  const auto& s = *static_cast<TStrings*>(c.Object);
  // The list is searched for the handle value itself, so this finds the same object and not one
  // with equal contents.
  c.Stack.SetInt(-1, s.IndexOfObject(vm::slotObjectHandle(c.Stack, c.Param(0))));
  return true;
}
bool getObject(TPSClassCall& c) {
  const auto& s = *static_cast<TStrings*>(c.Object);
  // A handle stored by AddObject, InsertObject or the Objects setter comes back unchanged. No new
  // handle is made and ownership doesn't move.
  vm::setSlotObjectHandle(c.Stack, -1, s.Objects(c.Stack.GetInt(c.Param(0))));
  return true;
}
bool putObject(TPSClassCall& c) {
  auto& s = *static_cast<TStrings*>(c.Object);
  // The index is parameter 0 and the assigned value follows it, the order in which a property
  // setter gets them.
  s.SetObjects(c.Stack.GetInt(c.Param(0)), vm::slotObjectHandle(c.Stack, c.Param(1)));
  return true;
}
// A PChar result points at characters the executor keeps.
bool getText(TPSClassCall& c) {
  const vm::TPSSlotValue r = vm::slotValue(c.Stack, -1);
  // The slot is checked before the write because store puts a raw pointer there, which would
  // corrupt a result variable of another type. Data is tested first, so Type is not read for an
  // empty slot.
  if (r.Data == nullptr || r.Type->BaseType != vm::tcPChar) throw ClassFault(vm::ErTypeMismatch);
  // The pointer must outlive this call and later changes to the list, so it can't point into the
  // string that Text gives.
  vm::store<const char*>(r.Data, c.Exec.InternPChar(static_cast<TStrings*>(c.Object)->Text()));
  return true;
}

int32_t duplicates(TStringList& s) { return int32_t(s.Duplicates()); }
void setDuplicates(TStringList& s, int32_t d) {
  // The script passes a plain integer, so the range is checked before the cast; both ends,
  // dupIgnore and dupError, are accepted. A value outside the enumeration would otherwise reach
  // the list as a setting it doesn't know.
  if (d < ui::dupIgnore || d > ui::dupError) throw ClassFault(vm::ErOutOfRange);
  s.SetDuplicates(ui::TDuplicates(d));
}

// ---- Components and collections ---------------------------------------------------------------

// Makes the handles of components and collection items stale as the library destroys them.
class HandleTracker : public ui::TComponentObserver {
public:
  // Keeps a reference, so the tracker must stop observing before the registry goes away;
  // trackHandles arranges that.
  explicit HandleTracker(vm::TPSObjectRegistry& registry) : registry_(registry) {}
  // The registry knows an object by its address as its most derived class; TPersistent is the
  // first base of every class told here, so the addresses are the same.
  void ObjectDestroyed(ui::TPersistent& object) override { registry_.Forget(&object); }

private:
  vm::TPSObjectRegistry& registry_;
};

void trackHandles(vm::TPSRuntimeClassImporter& importer) {
  // The library is given a bare pointer, so something else must keep the tracker alive. The copy
  // of the shared_ptr captured by the AtEnd function does that after this function returns.
  auto tracker = std::make_shared<HandleTracker>(importer.Objects());
  ui::AddComponentObserver(tracker.get());
  // The tracker is removed from the library's observers while the captured pointer still holds it.
  // Without this step, a component destroyed after the importer's end would be reported to a dead
  // tracker.
  importer.AtEnd([tracker] { ui::RemoveComponentObserver(tracker.get()); });
}

// The library's persistent object behind a handle, or nullptr when it is none of those.
ui::TPersistent* persistentOf(vm::TPSRuntimeClassImporter& importer, void* handle) {
  // Looking the handle up first means that nil and destroyed objects give nullptr without being
  // touched.
  const vm::TPSObjectRegistry::Entry* e = importer.Objects().Find(handle);
  if (e == nullptr) return nullptr;
  // ObjectOf is asked for the exact library root and the result is then converted to TPersistent,
  // so C++ makes any pointer adjustment. A cast from the untyped handle straight to TPersistent
  // would not. Class names are given in upper case here.
  if (e->Class->InheritsFrom("TCOMPONENT")) return importer.ObjectOf<ui::TComponent>(handle);
  if (e->Class->InheritsFrom("TCOLLECTION")) return importer.ObjectOf<ui::TCollection>(handle);
  if (e->Class->InheritsFrom("TCOLLECTIONITEM")) return importer.ObjectOf<ui::TCollectionItem>(handle);
  return nullptr;
}

// Assign(Source) of the library's persistent classes: a pair the destination knows copies, any
// other is the library's "Cannot assign a ... to a ..." error.
template <class C>
bool assignPersistent(TPSClassCall& c) {
  // c.Object is untyped, so the cast must name the class the member was registered for. That is
  // why this is a template on C and not one function for TPersistent.
  auto& dest = *static_cast<C*>(c.Object);
  void* handle = vm::slotObjectHandle(c.Stack, c.Param(0));
  // The source can fail in three ways, each with its own text: nil here, a destroyed object next,
  // and last a live object that is no library persistent. Assigning a string list to a component
  // is the third case, as persistentOf doesn't know TStrings.
  if (handle == nullptr) throw ClassFault(vm::erCustomError, "Cannot assign a nil to a " + dest.ClassName());
  const vm::TPSObjectRegistry::Entry* e = c.Importer.Objects().Find(handle);
  if (e == nullptr) throw ClassFault(vm::erCustomError, std::string(vm::kStaleObjectText));
  ui::TPersistent* source = persistentOf(c.Importer, handle);
  if (source == nullptr) throw ClassFault(vm::erCustomError, "Cannot assign a " + e->Class->Name() + " to a " + dest.ClassName());
  dest.Assign(*source);
  return true;
}

template <class C>
void registerAssign(TPSRuntimeClass& cls) {
  // Registered as virtual so that it takes the place of TPersistent.Assign, also when the call is
  // made through a variable declared as TPersistent. The length 2 is given outright because the
  // bytes are zeros and would end a C string.
  cls.RegisterMember("Assign", vm::mkVirtualMethod, &assignPersistent<C>).Modes = std::string(2, '\0');
}

ui::TComponent* findComponent(ui::TComponent& c, std::string name) { return c.FindComponent(name); }
// The helper exists for the nil check: the library method gets a pointer, and required turns nil
// into a script error first.
void insertComponent(ui::TComponent& c, ui::TComponent* other) { c.InsertComponent(&required(other)); }
void removeComponent(ui::TComponent& c, ui::TComponent* other) { c.RemoveComponent(&required(other)); }
ui::TComponent* owner(ui::TComponent& c) { return c.Owner(); }
// A new owner takes the component into its list; nil takes it out of the old one's.
void setOwner(ui::TComponent& c, ui::TComponent* newOwner) {
  // Both directions go through the owner's own insert and remove methods, so its list and the
  // component's Owner stay in step. Assigning nil to a component without an owner does nothing.
  if (newOwner != nullptr) newOwner->InsertComponent(&c);
  else if (c.Owner() != nullptr) c.Owner()->RemoveComponent(&c);
}
int32_t componentCount(ui::TComponent& c) { return c.ComponentCount(); }
int32_t componentIndex(ui::TComponent& c) { return c.ComponentIndex(); }
void setComponentIndex(ui::TComponent& c, int32_t i) { c.SetComponentIndex(i); }
int32_t componentState(ui::TComponent& c) { return c.ComponentState(); }
// DesignInfo, like Tag below, is a data member and not a method pair, so small functions provide
// the getter and setter that the property registration takes.
int32_t designInfo(ui::TComponent& c) { return c.DesignInfo; }
void setDesignInfo(ui::TComponent& c, int32_t v) { c.DesignInfo = v; }
std::string componentName(ui::TComponent& c) { return c.Name(); }
void setComponentName(ui::TComponent& c, std::string name) { c.SetName(name); }
int32_t tag(ui::TComponent& c) { return c.Tag; }
void setTag(ui::TComponent& c, int32_t v) { c.Tag = v; }

void registerComponent(vm::TPSRuntimeClassImporter& importer, TPSRuntimeClass& persistent) {
  using namespace vm;
  // AddUnder sets the script-side parent without claiming C++ inheritance. Add with a base class
  // is for pairs that are really derived in C++, and TComponent doesn't derive from
  // ScriptPersistent.
  TPSRuntimeClass& component = importer.AddUnder<ui::TComponent>("TComponent", persistent);
  registerAssign<ui::TComponent>(component);
  RegisterClassMethod<&findComponent>(component, "FindComponent");
  // The constructor takes the owner as its argument. The last argument makes it virtual, as with
  // TObject.Create.
  RegisterClassConstructor<ui::TComponent, ui::TComponent*>(component, "Create", true);
  RegisterClassMethod<&ui::TComponent::DestroyComponents>(component, "DestroyComponents");
  RegisterClassMethod<&ui::TComponent::Destroying>(component, "Destroying");
  RegisterClassMethod<&ui::TComponent::FreeNotification>(component, "FreeNotification");
  RegisterClassMethod<&insertComponent>(component, "InsertComponent");
  RegisterClassMethod<&removeComponent>(component, "RemoveComponent");
  RegisterClassProperty<&owner, &setOwner>(component, "Owner");
  // No setter is given, so the script can read Components by index but not assign to it; the list
  // changes through Owner, InsertComponent and RemoveComponent.
  RegisterClassProperty<&ui::TComponent::Components>(component, "Components");
  RegisterClassProperty<&componentCount>(component, "ComponentCount");
  RegisterClassProperty<&componentIndex, &setComponentIndex>(component, "ComponentIndex");
  RegisterClassProperty<&componentState>(component, "ComponentState");
  RegisterClassProperty<&designInfo, &setDesignInfo>(component, "DesignInfo");
  RegisterClassProperty<&componentName, &setComponentName>(component, "Name");
  RegisterClassProperty<&tag, &setTag>(component, "Tag");
}

// Items the script makes through a collection are the script's as well as the collection's.
bool addItem(TPSClassCall& c) {
  // The library has already made the item and put it in the collection, so no unique_ptr is
  // needed. Owner Script gives it the second owner, and HandleTracker keeps the two from both
  // destroying it. The handle's class is TCollectionItem.
  c.SetResultObject(static_cast<ui::TCollection*>(c.Object)->Add(), *c.Importer.ClassOf<ui::TCollectionItem>(),
                    vm::TPSObjectOwner::Script);
  return true;
}
bool insertItem(TPSClassCall& c) {
  // Parameter 0 is the index. The item is inserted first, so if the library rejects the index no
  // result object is registered.
  auto* item = static_cast<ui::TCollection*>(c.Object)->Insert(c.Stack.GetInt(c.Param(0)));
  c.SetResultObject(item, *c.Importer.ClassOf<ui::TCollectionItem>(), vm::TPSObjectOwner::Script);
  return true;
}
// The owner when it is a component; other owners are the host's own and have no handle.
ui::TComponent* collectionOwner(ui::TCollection& c) { return dynamic_cast<ui::TComponent*>(c.Owner()); }
int32_t collectionCount(ui::TCollection& c) { return c.Count(); }
ui::TCollectionItem* findItemID(ui::TCollection& c, int32_t id) { return c.FindItemID(id); }
void setItem(ui::TCollection& c, int32_t i, ui::TCollectionItem* item) { c.SetItems(i, item); }
ui::TCollection* itemCollection(ui::TCollectionItem& i) { return i.Collection(); }
int32_t itemID(ui::TCollectionItem& i) { return i.ID(); }
int32_t itemIndex(ui::TCollectionItem& i) { return i.Index(); }
void setItemIndex(ui::TCollectionItem& i, int32_t index) { i.SetIndex(index); }

void registerCollections(vm::TPSRuntimeClassImporter& importer, TPSRuntimeClass& persistent) {
  using namespace vm;
  // addItem and insertItem dereference ClassOf<TCollectionItem>() without a check, so this class
  // must be registered whenever TCollection is.
  TPSRuntimeClass& item = importer.AddUnder<ui::TCollectionItem>("TCollectionItem", persistent);
  registerAssign<ui::TCollectionItem>(item);
  RegisterClassConstructor<ui::TCollectionItem, ui::TCollection*>(item, "Create", false);
  RegisterClassProperty<&itemCollection, &ui::TCollectionItem::SetCollection>(item, "Collection");
  RegisterClassProperty<&itemID>(item, "ID");
  RegisterClassProperty<&itemIndex, &setItemIndex>(item, "Index");
  RegisterClassProperty<&ui::TCollectionItem::DisplayName, &ui::TCollectionItem::SetDisplayName>(item, "DisplayName");

  TPSRuntimeClass& collection = importer.AddUnder<ui::TCollection>("TCollection", persistent);
  RegisterClassConstructor<ui::TCollection>(collection, "Create", true);
  registerAssign<ui::TCollection>(collection);
  RegisterClassMethod<&collectionOwner>(collection, "Owner");
  // Add has a result and no parameters, so one byte is enough, and as it isn't zero a plain
  // literal will do.
  collection.RegisterMember("Add", mkMethod, &addItem).Modes = "\x01";
  RegisterClassMethod<&ui::TCollection::BeginUpdate>(collection, "BeginUpdate");
  RegisterClassMethod<&ui::TCollection::Clear>(collection, "Clear");
  RegisterClassMethod<&ui::TCollection::EndUpdate>(collection, "EndUpdate");
  RegisterClassMethod<&findItemID>(collection, "FindItemID");
  // The length is needed: converted from a plain literal, "\x01\x00" would end at its zero and
  // leave one byte, losing the entry for the index parameter.
  collection.RegisterMember("Insert", mkMethod, &insertItem).Modes = std::string("\x01\x00", 2);
  RegisterClassProperty<&collectionCount>(collection, "Count");
  RegisterClassProperty<&ui::TCollection::Items, &setItem>(collection, "Items");

  // Here the C++ classes are truly related, so Add names the base and the members of TCollection
  // are inherited. It has its own Create so that the script gets a TOwnedCollection and not a
  // plain TCollection.
  TPSRuntimeClass& owned = importer.Add<ui::TOwnedCollection, ui::TCollection>("TOwnedCollection");
  RegisterClassConstructor<ui::TOwnedCollection>(owned, "Create", true);
}

// ---- TBits and TParser ------------------------------------------------------------------------------

int32_t bitsSize(ui::TBits& b) { return b.Size(); }
void setBitsSize(ui::TBits& b, int32_t size) { b.SetSize(size); }
bool bit(ui::TBits& b, int32_t i) { return b.Bits(i); }
void setBit(ui::TBits& b, int32_t i, bool v) { b.SetBits(i, v); }
int32_t openBit(ui::TBits& b) { return b.OpenBit(); }

int32_t token(ui::TParser& p) { return uint8_t(p.Token()); }
int32_t nextToken(ui::TParser& p) { return uint8_t(p.NextToken()); }
// A single character is compared: "+-" checks for '+', and an empty string checks for the zero
// character.
void checkToken(ui::TParser& p, std::string t) { p.CheckToken(firstChar(t)); }
void checkTokenSymbol(ui::TParser& p, std::string s) { p.CheckTokenSymbol(s); }
void parserError(ui::TParser& p, int32_t ident) { p.Error(ident); }
void parserErrorStr(ui::TParser& p, std::string message) { p.ErrorStr(message); }
// The parser writes its output into a stream, so nil is refused before any parsing starts.
void hexToBinary(ui::TParser& p, TStream* out) { p.HexToBinary(required(out)); }
bool tokenSymbolIs(ui::TParser& p, std::string s) { return p.TokenSymbolIs(s); }

void registerBits(vm::TPSRuntimeClassImporter& importer, TPSRuntimeClass& object) {
  using namespace vm;
  // Placed directly under TObject, so unlike the component and collection classes it has no
  // Assign.
  TPSRuntimeClass& bits = importer.AddUnder<ui::TBits>("TBits", object);
  RegisterClassConstructor<ui::TBits>(bits, "Create", true);
  RegisterClassMethod<&openBit>(bits, "OpenBit");
  RegisterClassProperty<&bit, &setBit>(bits, "Bits");
  RegisterClassProperty<&bitsSize, &setBitsSize>(bits, "Size");
}

// Called from registerStreams and not from the main function: both Create and HexToBinary take a
// TStream, so the parser is there only when streams are enabled.
void registerParser(vm::TPSRuntimeClassImporter& importer, TPSRuntimeClass& object) {
  using namespace vm;
  TPSRuntimeClass& parser = importer.AddUnder<ui::TParser>("TParser", object);
  RegisterClassConstructor<ui::TParser, TStream*>(parser, "Create", false);
  RegisterClassMethod<&checkToken>(parser, "CheckToken");
  RegisterClassMethod<&checkTokenSymbol>(parser, "CheckTokenSymbol");
  RegisterClassMethod<&parserError>(parser, "Error");
  RegisterClassMethod<&parserErrorStr>(parser, "ErrorStr");
  RegisterClassMethod<&hexToBinary>(parser, "HexToBinary");
  RegisterClassMethod<&nextToken>(parser, "NextToken");
  RegisterClassMethod<&ui::TParser::SourcePos>(parser, "SourcePos");
  RegisterClassMethod<&ui::TParser::TokenComponentIdent>(parser, "TokenComponentIdent");
  RegisterClassMethod<&ui::TParser::TokenFloat>(parser, "TokenFloat");
  RegisterClassMethod<&ui::TParser::TokenInt>(parser, "TokenInt");
  RegisterClassMethod<&ui::TParser::TokenString>(parser, "TokenString");
  RegisterClassMethod<&tokenSymbolIs>(parser, "TokenSymbolIs");
  RegisterClassProperty<&ui::TParser::SourceLine>(parser, "SourceLine");
  RegisterClassProperty<&token>(parser, "Token");
}

// ---- TStream ------------------------------------------------------------------------------------------

// The buffer is a value parameter: what is read cannot reach the script, so it goes to a copy
// (writing into the script's string in place would change every holder of that text).
int32_t streamRead(TStream& s, std::string buffer, int32_t count) { return s.Read(buffer, count); }
// The copy is dropped on return, so what the script can notice is the stream's new position or an
// error.
void streamReadBuffer(TStream& s, std::string buffer, int32_t count) { s.ReadBuffer(buffer, count); }
// At most the buffer's length is written, never bytes beyond it.
int32_t streamWrite(TStream& s, std::string buffer, int32_t count) { return s.Write(std::string_view(buffer), count); }
// The view carries the text's length along with count, so zero characters inside the text are data
// and don't end it.
void streamWriteBuffer(TStream& s, std::string buffer, int32_t count) { s.WriteBuffer(std::string_view(buffer), count); }
int32_t streamSeek(TStream& s, int32_t offset, int32_t origin) { return int32_t(s.Seek(offset, origin)); }
int32_t copyFrom(TStream& s, TStream* source, int32_t count) { return int32_t(s.CopyFrom(required(source), count)); }
// The script's integers have 32 bits, so the library's value is narrowed; positions and sizes up
// to 2147483647 arrive unchanged.
int32_t position(TStream& s) { return int32_t(s.Position()); }
void setPosition(TStream& s, int32_t p) { s.SetPosition(p); }
int32_t size(TStream& s) { return int32_t(s.Size()); }
// Serves twice: as the setter of TStream.Size and as the method TMemoryStream.SetSize. It takes
// the base class, so both can use it.
void setSize(TStream& s, int32_t n) { s.SetSize(n); }
int32_t handle(ui::THandleStream& s) { return s.Handle(); }
// Saving belongs to TCustomMemoryStream and loading to TMemoryStream. A class placed under the
// custom one, such as TResourceStream, therefore inherits the saving methods but not the loading
// ones.
void memorySaveToStream(ui::TCustomMemoryStream& s, TStream* to) { s.SaveToStream(required(to)); }
void memoryLoadFromStream(ui::TMemoryStream& s, TStream* from) { s.LoadFromStream(required(from)); }

void registerStreams(vm::TPSRuntimeClassImporter& importer, TPSRuntimeClass& object) {
  using namespace vm;
  // The classes are added parents first, since a later Add names its base, which must already be
  // known: TStream, then THandleStream, then TFileStream.
  TPSRuntimeClass& stream = importer.AddUnder<TStream>("TStream", object);
  RegisterClassMethod<&streamRead>(stream, "Read");
  RegisterClassMethod<&streamWrite>(stream, "Write");
  RegisterClassMethod<&streamSeek>(stream, "Seek");
  RegisterClassMethod<&streamReadBuffer>(stream, "ReadBuffer");
  RegisterClassMethod<&streamWriteBuffer>(stream, "WriteBuffer");
  RegisterClassMethod<&copyFrom>(stream, "CopyFrom");
  RegisterClassProperty<&position, &setPosition>(stream, "Position");
  RegisterClassProperty<&size, &setSize>(stream, "Size");

  TPSRuntimeClass& handleStream = importer.Add<ui::THandleStream, TStream>("THandleStream");
  RegisterClassConstructor<ui::THandleStream, int32_t>(handleStream, "Create", false);
  RegisterClassProperty<&handle>(handleStream, "Handle");
  TPSRuntimeClass& fileStream = importer.Add<ui::TFileStream, ui::THandleStream>("TFileStream");
  // The arguments are the file name and the open mode, passed on as an unsigned number.
  RegisterClassConstructor<ui::TFileStream, std::string, uint32_t>(fileStream, "Create", false);
  TPSRuntimeClass& stringStream = importer.Add<ui::TStringStream, TStream>("TStringStream");
  RegisterClassConstructor<ui::TStringStream, std::string>(stringStream, "Create", false);
  TPSRuntimeClass& custom = importer.Add<ui::TCustomMemoryStream, TStream>("TCustomMemoryStream");
  RegisterClassMethod<&memorySaveToStream>(custom, "SaveToStream");
  RegisterClassMethod<&ui::TCustomMemoryStream::SaveToFile>(custom, "SaveToFile");
  TPSRuntimeClass& memory = importer.Add<ui::TMemoryStream, ui::TCustomMemoryStream>("TMemoryStream");
  RegisterClassConstructor<ui::TMemoryStream>(memory, "Create", true);
  RegisterClassMethod<&ui::TMemoryStream::Clear>(memory, "Clear");
  RegisterClassMethod<&memoryLoadFromStream>(memory, "LoadFromStream");
  RegisterClassMethod<&ui::TMemoryStream::LoadFromFile>(memory, "LoadFromFile");
  RegisterClassMethod<&setSize>(memory, "SetSize");

  // This platform has no resources in its programs: opening one is a clear error.
  TPSRuntimeClass& resource = importer.Add<ResourceStream, ui::TCustomMemoryStream>("TResourceStream");
  // The constructor is still registered, so that the declared member is matched and a script using
  // it fails when it calls it. Parameter 1 is the name: 'LOGO' gives "Resource LOGO not found".
  // The lambda spells out its bool result because it has no return statement to deduce it from.
  resource.RegisterMember("Create", mkConstructor, [](TPSClassCall& c) -> bool {
    throw ClassFault(erCustomError, "Resource " + c.Stack.GetAnsiString(c.Param(1)) + " not found: programs have no resources on this platform");
  }).Modes = std::string("\x01\x00\x00\x00", 4);
  // The same for a numeric identifier, which is read as an integer: 7 gives "Resource #7 not
  // found".
  resource.RegisterMember("CreateFromID", mkConstructor, [](TPSClassCall& c) -> bool {
    throw ClassFault(erCustomError, "Resource #" + std::to_string(c.Stack.GetInt(c.Param(1))) + " not found: programs have no resources on this platform");
  }).Modes = std::string("\x01\x00\x00\x00", 4);
  registerParser(importer, object);
}

}  // namespace

// Roots come before the classes that hang below them. The references object and persistent are
// used again after many more classes were added, so this relies on the importer not moving its
// class records as it grows.
void RegisterClassesRuntime(vm::TPSRuntimeClassImporter& importer, const ClassesImportOptions& options) {
  using namespace vm;
  TPSRuntimeClass& object = importer.Add<ScriptObject>("TObject");
  // Virtual, so that TStringList.Create (declared on TObject) builds a string list.
  RegisterClassConstructor<ScriptObject>(object, "Create", true);
  // Registered once at the root; the other classes get Free by inheritance on the script's side.
  object.RegisterFree();
  TPSRuntimeClass& exception = importer.Add<ScriptException, ScriptObject>("Exception");
  // Takes the message, so its parameters differ from those of TObject.Create and it isn't
  // registered as virtual.
  RegisterClassConstructor<ScriptException, std::string>(exception, "Create", false);
  // Three bytes: one for the object returned, then one each for Msg and Args.
  exception.RegisterMember("CreateFmt", mkConstructor, &createExceptionFmt).Modes = std::string("\x01\x00\x00", 3);
  RegisterClassProperty<&ScriptException::Message, &ScriptException::SetMessage>(exception, "Message");
  TPSRuntimeClass& persistent = importer.Add<ScriptPersistent, ScriptObject>("TPersistent");
  RegisterClassConstructor<ScriptPersistent>(persistent, "Create", true);
  // The fallback for a plain TPersistent, which has nothing to copy into. It has to be virtual so
  // that the versions from registerAssign can replace it; the lambda names its bool result because
  // its body only throws.
  TPSRuntimeClassMember& assign = persistent.RegisterMember("Assign", mkVirtualMethod, [](TPSClassCall&) -> bool {
    throw ClassFault(erCustomError, "Cannot assign to a TPersistent");
  });
  assign.Modes = std::string(2, '\0');

  // The observer is in place before a script can create a component or item, so no destruction
  // goes unreported.
  trackHandles(importer);
  registerComponent(importer, persistent);

  TPSRuntimeClass& strings = importer.AddUnder<TStrings>("TStrings", persistent);
  RegisterClassMethod<&assignStrings>(strings, "Assign");
  RegisterClassMethod<&TStrings::Add>(strings, "Add");
  RegisterClassMethod<&TStrings::Append>(strings, "Append");
  RegisterClassMethod<&addStrings>(strings, "AddStrings");
  RegisterClassMethod<&TStrings::Clear>(strings, "Clear");
  RegisterClassMethod<&TStrings::Delete>(strings, "Delete");
  RegisterClassMethod<&TStrings::IndexOf>(strings, "IndexOf");
  RegisterClassMethod<&TStrings::Insert>(strings, "Insert");
  RegisterClassMethod<&TStrings::LoadFromFile>(strings, "LoadFromFile");
  RegisterClassMethod<&TStrings::SaveToFile>(strings, "SaveToFile");
  RegisterClassMethod<&TStrings::BeginUpdate>(strings, "BeginUpdate");
  RegisterClassMethod<&TStrings::EndUpdate>(strings, "EndUpdate");
  RegisterClassMethod<&equalStrings>(strings, "Equals");
  RegisterClassMethod<&TStrings::Exchange>(strings, "Exchange");
  RegisterClassMethod<&TStrings::IndexOfName>(strings, "IndexOfName");
  RegisterClassMethod<&TStrings::Move>(strings, "Move");
  // Goes through a C string, unlike the Text property below, so the two differ for text that
  // contains zero characters.
  RegisterClassMethod<&setText>(strings, "SetText");
  // The members that deal in handles are registered by hand, so Modes is too: the first byte is 1
  // when there is a result, and one byte per parameter follows. AddObject has a result and two
  // parameters, hence three bytes.
  strings.RegisterMember("AddObject", mkMethod, &addObject).Modes = std::string("\x01\x00\x00", 3);
  strings.RegisterMember("GetText", mkMethod, &getText).Modes = "\x01";
  strings.RegisterMember("IndexOfObject", mkMethod, &indexOfObject).Modes = std::string("\x01\x00", 2);
  // No result and three parameters make four zero bytes. Without the explicit length the string
  // would be empty, because the literal starts with a zero.
  strings.RegisterMember("InsertObject", mkMethod, &insertObject).Modes = std::string("\x00\x00\x00\x00", 4);
  RegisterClassProperty<&capacity, &setCapacity>(strings, "Capacity");
  RegisterClassProperty<&delimiter, &setDelimiter>(strings, "Delimiter");
  RegisterClassProperty<&TStrings::DelimitedText, &TStrings::SetDelimitedText>(strings, "DelimitedText");
  RegisterClassProperty<&nameValueSeparator, &setNameValueSeparator>(strings, "NameValueSeparator");
  RegisterClassProperty<&quoteChar, &setQuoteChar>(strings, "QuoteChar");
  RegisterClassProperty<&count>(strings, "Count");
  RegisterClassProperty<&TStrings::Text, &TStrings::SetTextStr>(strings, "Text");
  RegisterClassProperty<&TStrings::CommaText, &TStrings::SetCommaText>(strings, "CommaText");
  RegisterClassProperty<&TStrings::Strings, &TStrings::SetStrings>(strings, "Strings");
  // One member with two functions, getObject for reading and putObject for writing, both working
  // on handles like AddObject.
  strings.RegisterMember("Objects", mkProperty, &getObject, &putObject).Modes = std::string("\x01\x00", 2);
  // Read only: the names are parts of the lines, so they are changed through Strings or Values.
  RegisterClassProperty<&TStrings::Names>(strings, "Names");
  RegisterClassProperty<&TStrings::Values, &TStrings::SetValues>(strings, "Values");
  RegisterClassProperty<&TStrings::ValueFromIndex, &TStrings::SetValueFromIndex>(strings, "ValueFromIndex");
  // Without streams the TStream class isn't registered at all, so members that take one are left
  // out too. The declaring side gets the same options and must make the same choice, since
  // declared members are matched here by name.
  if (options.EnableStreams) {
    RegisterClassMethod<&loadFromStream>(strings, "LoadFromStream");
    RegisterClassMethod<&saveToStream>(strings, "SaveToStream");
  }

  TPSRuntimeClass& list = importer.Add<TStringList, TStrings>("TStringList");
  // This Create replaces TObject.Create for string lists; without it the inherited constructor
  // would build a bare ScriptObject, on which the TStrings members can't work.
  RegisterClassConstructor<TStringList>(list, "Create", true);
  RegisterClassMethod<&TStringList::Find>(list, "Find");
  RegisterClassMethod<&TStringList::Sort>(list, "Sort");
  RegisterClassProperty<&TStringList::CaseSensitive, &TStringList::SetCaseSensitive>(list, "CaseSensitive");
  RegisterClassProperty<&duplicates, &setDuplicates>(list, "Duplicates");
  RegisterClassProperty<&TStringList::Sorted, &TStringList::SetSorted>(list, "Sorted");
  RegisterClassEvent<&TStringList::OnChange>(list, "OnChange");
  RegisterClassEvent<&TStringList::OnChanging>(list, "OnChanging");

  registerBits(importer, object);
  if (options.EnableStreams) registerStreams(importer, object);
  registerCollections(importer, persistent);
}

// Kept apart from the classes because these are routines of the executor. Both find the importer
// through the executor when called and use the Exception class, so RegisterClassesRuntime must
// have run on that importer before a script calls them.
void RegisterClassesHostRoutines(vm::TPSExec& exec) {
  exec.RegisterHostProc("EXCEPTOBJECT", &exceptObject);
  // A Pascal identifier can't begin with '!', so script source can't name this routine; it is
  // reached through the raise statement.
  exec.RegisterHostProc("!RAISEOBJECT", &raiseObject);
}

}  // namespace ostrel::bindings

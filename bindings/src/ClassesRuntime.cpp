// The run-time side of the string list and stream bindings: the C++ classes behind the declared
// ones and a helper per member, matched by name.
//
// TObject and TPersistent have no C++ counterpart in the class library: they are small classes
// of our own, and the library's root classes (TStrings, TStream) hang below them on the script's
// side only (AddUnder). So members of TPersistent that need the object are virtual and
// overridden by the classes that have them (Assign).
#include <string>

#include "ostrel/bindings/ClassesImport.h"
#include "ostrel/ui/Streams.h"
#include "ostrel/ui/Strings.h"
#include "ostrel/vm/ClassHostFunction.h"
#include "ostrel/vm/ClassImporter.h"
#include "ostrel/vm/Memory.h"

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
  virtual ~ScriptObject() = default;
};
class ScriptPersistent : public ScriptObject {};

// An object parameter the member cannot do without.
template <class T>
T& required(T* object) {
  if (object == nullptr) throw ClassFault(vm::erNullPointerException);
  return *object;
}

char firstChar(const std::string& s) { return s.empty() ? '\0' : s[0]; }

// ---- TStrings ---------------------------------------------------------------------------------------

void assignStrings(TStrings& s, TStrings* source) { s.Assign(required(source)); }
void addStrings(TStrings& s, TStrings* other) { s.AddStrings(required(other)); }
bool equalStrings(TStrings& s, TStrings* other) { return s.Equals(required(other)); }
void setText(TStrings& s, std::string text) { s.SetText(text.c_str()); }
void loadFromStream(TStrings& s, TStream* stream) { s.LoadFromStream(required(stream)); }
void saveToStream(TStrings& s, TStream* stream) { s.SaveToStream(required(stream)); }
int32_t capacity(TStrings& s) { return s.Capacity(); }
void setCapacity(TStrings& s, int32_t c) { s.SetCapacity(c); }
int32_t count(TStrings& s) { return s.Count(); }
int32_t delimiter(TStrings& s) { return uint8_t(s.Delimiter()); }
void setDelimiter(TStrings& s, std::string c) { s.SetDelimiter(firstChar(c)); }
int32_t nameValueSeparator(TStrings& s) { return uint8_t(s.NameValueSeparator()); }
void setNameValueSeparator(TStrings& s, std::string c) { s.SetNameValueSeparator(firstChar(c)); }
int32_t quoteChar(TStrings& s) { return uint8_t(s.QuoteChar()); }
void setQuoteChar(TStrings& s, std::string c) { s.SetQuoteChar(firstChar(c)); }

// Objects of a list hold the script's object values (handles) as they are.
bool addObject(TPSClassCall& c) {
  auto& s = *static_cast<TStrings*>(c.Object);
  void* handle = vm::slotObjectHandle(c.Stack, c.Param(1));
  c.Stack.SetInt(-1, s.AddObject(c.Stack.GetAnsiString(c.Param(0)), handle));
  return true;
}
bool insertObject(TPSClassCall& c) {
  auto& s = *static_cast<TStrings*>(c.Object);
  void* handle = vm::slotObjectHandle(c.Stack, c.Param(2));
  s.InsertObject(c.Stack.GetInt(c.Param(0)), c.Stack.GetAnsiString(c.Param(1)), handle);
  return true;
}
bool indexOfObject(TPSClassCall& c) {
  const auto& s = *static_cast<TStrings*>(c.Object);
  c.Stack.SetInt(-1, s.IndexOfObject(vm::slotObjectHandle(c.Stack, c.Param(0))));
  return true;
}
bool getObject(TPSClassCall& c) {
  const auto& s = *static_cast<TStrings*>(c.Object);
  vm::setSlotObjectHandle(c.Stack, -1, s.Objects(c.Stack.GetInt(c.Param(0))));
  return true;
}
bool putObject(TPSClassCall& c) {
  auto& s = *static_cast<TStrings*>(c.Object);
  s.SetObjects(c.Stack.GetInt(c.Param(0)), vm::slotObjectHandle(c.Stack, c.Param(1)));
  return true;
}
// A PChar result points at characters the executor keeps.
bool getText(TPSClassCall& c) {
  const vm::TPSSlotValue r = vm::slotValue(c.Stack, -1);
  if (r.Data == nullptr || r.Type->BaseType != vm::tcPChar) throw ClassFault(vm::ErTypeMismatch);
  vm::store<const char*>(r.Data, c.Exec.InternPChar(static_cast<TStrings*>(c.Object)->Text()));
  return true;
}

int32_t duplicates(TStringList& s) { return int32_t(s.Duplicates()); }
void setDuplicates(TStringList& s, int32_t d) {
  if (d < ui::dupIgnore || d > ui::dupError) throw ClassFault(vm::ErOutOfRange);
  s.SetDuplicates(ui::TDuplicates(d));
}

// ---- TStream ------------------------------------------------------------------------------------------

// The buffer is a value parameter: what is read cannot reach the script, so it goes to a copy
// (writing into the script's string in place would change every holder of that text).
int32_t streamRead(TStream& s, std::string buffer, int32_t count) { return s.Read(buffer, count); }
void streamReadBuffer(TStream& s, std::string buffer, int32_t count) { s.ReadBuffer(buffer, count); }
// At most the buffer's length is written, never bytes beyond it.
int32_t streamWrite(TStream& s, std::string buffer, int32_t count) { return s.Write(std::string_view(buffer), count); }
void streamWriteBuffer(TStream& s, std::string buffer, int32_t count) { s.WriteBuffer(std::string_view(buffer), count); }
int32_t streamSeek(TStream& s, int32_t offset, int32_t origin) { return int32_t(s.Seek(offset, origin)); }
int32_t copyFrom(TStream& s, TStream* source, int32_t count) { return int32_t(s.CopyFrom(required(source), count)); }
int32_t position(TStream& s) { return int32_t(s.Position()); }
void setPosition(TStream& s, int32_t p) { s.SetPosition(p); }
int32_t size(TStream& s) { return int32_t(s.Size()); }
void setSize(TStream& s, int32_t n) { s.SetSize(n); }
int32_t handle(ui::THandleStream& s) { return s.Handle(); }
void memorySaveToStream(ui::TCustomMemoryStream& s, TStream* to) { s.SaveToStream(required(to)); }
void memoryLoadFromStream(ui::TMemoryStream& s, TStream* from) { s.LoadFromStream(required(from)); }

void registerStreams(vm::TPSRuntimeClassImporter& importer, TPSRuntimeClass& object) {
  using namespace vm;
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
}

}  // namespace

void RegisterClassesRuntime(vm::TPSRuntimeClassImporter& importer, const ClassesImportOptions& options) {
  using namespace vm;
  TPSRuntimeClass& object = importer.Add<ScriptObject>("TObject");
  // Virtual, so that TStringList.Create (declared on TObject) builds a string list.
  RegisterClassConstructor<ScriptObject>(object, "Create", true);
  object.RegisterFree();
  TPSRuntimeClass& persistent = importer.Add<ScriptPersistent, ScriptObject>("TPersistent");
  RegisterClassConstructor<ScriptPersistent>(persistent, "Create", true);
  TPSRuntimeClassMember& assign = persistent.RegisterMember("Assign", mkVirtualMethod, [](TPSClassCall&) -> bool {
    throw ClassFault(erCustomError, "Cannot assign to a TPersistent");
  });
  assign.Modes = std::string(2, '\0');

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
  RegisterClassMethod<&setText>(strings, "SetText");
  strings.RegisterMember("AddObject", mkMethod, &addObject).Modes = std::string("\x01\x00\x00", 3);
  strings.RegisterMember("GetText", mkMethod, &getText).Modes = "\x01";
  strings.RegisterMember("IndexOfObject", mkMethod, &indexOfObject).Modes = std::string("\x01\x00", 2);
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
  strings.RegisterMember("Objects", mkProperty, &getObject, &putObject).Modes = std::string("\x01\x00", 2);
  RegisterClassProperty<&TStrings::Names>(strings, "Names");
  RegisterClassProperty<&TStrings::Values, &TStrings::SetValues>(strings, "Values");
  RegisterClassProperty<&TStrings::ValueFromIndex, &TStrings::SetValueFromIndex>(strings, "ValueFromIndex");
  if (options.EnableStreams) {
    RegisterClassMethod<&loadFromStream>(strings, "LoadFromStream");
    RegisterClassMethod<&saveToStream>(strings, "SaveToStream");
  }

  TPSRuntimeClass& list = importer.Add<TStringList, TStrings>("TStringList");
  RegisterClassConstructor<TStringList>(list, "Create", true);
  RegisterClassMethod<&TStringList::Find>(list, "Find");
  RegisterClassMethod<&TStringList::Sort>(list, "Sort");
  RegisterClassProperty<&TStringList::CaseSensitive, &TStringList::SetCaseSensitive>(list, "CaseSensitive");
  RegisterClassProperty<&duplicates, &setDuplicates>(list, "Duplicates");
  RegisterClassProperty<&TStringList::Sorted, &TStringList::SetSorted>(list, "Sorted");

  if (options.EnableStreams) registerStreams(importer, object);
}

}  // namespace ostrel::bindings

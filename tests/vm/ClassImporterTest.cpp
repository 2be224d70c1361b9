// Host classes through the class importer: assembled containers whose "class:" and "intf:"
// member procedures reach a small class hierarchy, object handles, casts and their errors.
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "ClassTestSupport.h"
#include "ExecTestSupport.h"
#include "ostrel/vm/ClassHostFunction.h"
#include "ostrel/vm/ClassImporter.h"
#include "ostrel/vm/ClassInterface.h"
#include "ostrel/vm/Variant.h"

namespace ostrel::vm {
namespace {

using test::callWith;
using test::ExecFixture;
using test::method;
using test::propRead;
using test::propWrite;
using test::Outcome;

// ---- The test classes -------------------------------------------------------------------------------

struct Counters {
  int made = 0;
  int destroyed = 0;
};
// Shared by the tests through the TPersist constructor and destructor. SetUp zeroes it for the
// fixture's tests, and a test that loops over cases has to zero it again itself if it wants counts
// per case.
Counters counters;

// Root of the small hierarchy. The virtual destructor makes it polymorphic, so a TItem deleted
// through a TPersist pointer is destroyed completely, and the dynamic type can be read from a base
// pointer.
class TPersist {
public:
  // Runs for descendants too, so building one TItem raises made by one, the same as building one
  // TPersist.
  TPersist() { ++counters.made; }
  // Also counts the host objects the tests keep on the stack. Checks that destroyed is 0 must
  // therefore run while those locals are still in scope.
  virtual ~TPersist() { ++counters.destroyed; }
  std::string GetName() const { return name; }
  void SetName(std::string n) { name = std::move(n); }
  // The nil check is part of the test: the C++ exception it throws must come back to the script as
  // erException with the text "Exception: no source", not leave the run as a C++ exception.
  void Assign(TPersist* source) {
    if (source == nullptr) throw std::runtime_error("no source");
    name = source->name;
  }
  std::string name;
};

// Adds what TPersist lacks: an indexed property, a read-only count, var parameters and an event.
// It inherits the name, so members bound on TPersist can be tried on an object of a descendant
// class.
class TItem : public TPersist {
public:
  TItem() = default;
  // Parentheses matter here: they give four elements that each hold start, where braces would give
  // the two elements 4 and start. CreateWith(7) thus makes Items[2] equal 7.
  explicit TItem(int32_t start) : values(4, start) {}
  // A negative index becomes a huge size_t, so at() throws std::out_of_range for it just as it
  // does for an index of 4 or more in the four-element vector.
  int32_t Get(int32_t i) const { return values.at(size_t(i)); }
  void Put(int32_t i, int32_t v) { values.at(size_t(i)) = v; }
  int32_t Count() const { return int32_t(values.size()); }
  // The references are the point: the script passes variables, and the new values have to travel
  // back into them after the call.
  void Swap(int32_t& a, int32_t& b) { std::swap(a, b); }
  std::vector<int32_t> values = std::vector<int32_t>(4, 0);
  ProcPtrValue OnChange{};
};

// A class the host registers without a constructor of its own (abstract for scripts).
class TAbstract : public TPersist {};

// Shares no base with TPersist, which makes it the wrong class in the cast and parameter tests. It
// leaves the counters alone.
class TUnrelated {
public:
  virtual ~TUnrelated() = default;
};

// Takes the object as its first parameter, so a free function can be registered as a method. The
// different prefixes here and in itemLabel show which of the two functions a call reached.
std::string persistLabel(TPersist& p) { return "persist " + p.name; }
std::string itemLabel(TItem& p) { return "item " + p.name; }

// An interface the items offer: slot 3 adds to a running total.
const Guid kCounterId{{0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11}};

// Counts references without owning itself: Release never deletes, because the object is a member
// of the fixture. A test can therefore read refs after the unload and expect 0 if references were
// balanced.
class Counter : public TPSHostInterface {
public:
  void AddRef() noexcept override { ++refs; }
  void Release() noexcept override { --refs; }
  // A successful query hands out a reference of its own, which the receiver must release. A
  // refused one returns nullptr and leaves refs unchanged.
  ScriptInterface* QueryInterface(const Guid& id) noexcept override {
    if (!(id == kCounterId)) return nullptr;
    AddRef();
    return this;
  }
  // Returning false reports a slot the interface does not have, which the script sees as "Could
  // not call proc". For slot 3 the argument is added to total and the new total goes to the result
  // at the top of the stack: 10 plus an argument of 5 gives 15.
  bool CallSlot(TPSInterfaceCall& call) override {
    if (call.Slot != 3) return false;
    total += call.Stack.GetInt(call.Param(0));
    call.Stack.SetInt(-1, total);
    return true;
  }
  int refs = 0;
  int32_t total = 0;
};

// An interface that is not a host interface: its methods cannot be called by slot.
class Foreign : public ScriptInterface {
public:
  void AddRef() noexcept override { ++refs; }
  void Release() noexcept override { --refs; }
  // Refuses every id and the class has no CallSlot, so a slot call on it ends in "Interface not
  // supported" although the reference itself is valid.
  ScriptInterface* QueryInterface(const Guid&) noexcept override { return nullptr; }
  int refs = 0;
};

// ---- Declarations and programs ----------------------------------------------------------------------

// "intf:." u32(slot) calling-convention modes
std::string intf(uint32_t slot, std::string_view modes) {
  // The zero byte is appended as a char, since a string literal would end at it. In modes the
  // first byte says whether there is a result and the following ones mark var parameters:
  // "\x01\x00" is a result and one parameter by value. Callers give an explicit length when modes
  // holds a zero.
  return "intf:." + test::u32Bytes(slot) + '\0' + std::string(modes);
}

// Globals: G0 TPersist, G1 TItem, G2 and G3 Integer, G4 string, G5 ICounter, G6 and G7 method
// pointers, G8 LongWord, G9 TUnrelated, G10 an interface nobody offers, G11 Boolean.
// Types: 0 S32, 1 TPERSIST, 2 TITEM, 3 U32, 4 AnsiString, 5 ProcPtr, 6 ICounter, 7 TUNRELATED,
// 8 another interface, 9 Boolean, 10 TABSTRACT.
std::string program(const std::vector<std::string>& externals, std::string_view body) {
  // The externals take the procedure numbers from 0, so their count is also the number of the main
  // procedure: with two externals, main is procedure 2.
  std::string r = "main " + std::to_string(externals.size()) + R"(
type 0 S32
type 1 Class "TPERSIST"
type 2 Class "TITEM"
type 3 U32
type 4 AnsiString
type 5 ProcPtr "\x00"
type 6 Interface 11111111111111111111111111111111
type 7 Class "TUNRELATED"
type 8 Interface 22222222222222222222222222222222
type 9 U8 export "BOOLEAN"
type 10 Class "TABSTRACT"
)";
  r += test::procsAndMain(externals, body);
  // The position in this list is the global's number and the value is its type number, so the
  // sixth entry, 6, makes G5 an ICounter. Inserting an entry shifts the globals after it and
  // breaks the bodies that name them.
  for (int t : {1, 2, 0, 0, 4, 6, 5, 5, 3, 7, 8, 9}) r += "var " + std::to_string(t) + "\n";
  return r;
}

// Gives each test a fresh importer with the same classes, attached to the fixture's exec. Tests
// either run a program in one step with Exec, or call Load, fill globals with host handles, and
// then call Run.
class ClassImporterTest : public ExecFixture {
protected:
  void SetUp() override {
    ExecFixture::SetUp();
    counters = {};
    TPSRuntimeClass& persist = importer.Add<TPersist>("TPersist");
    TPSRuntimeClass& item = importer.Add<TItem, TPersist>("TItem");
    importer.Add<TUnrelated>("TUnrelated");
    importer.Add<TAbstract, TPersist>("TAbstract");
    persist.RegisterFree();
    // The last argument makes the constructor virtual: Create builds the class the script names,
    // while Make below, registered with false, builds a TPersist even when TItem is named.
    RegisterClassConstructor<TPersist>(persist, "Create", true);
    RegisterClassConstructor<TPersist>(persist, "Make", false);
    RegisterClassProperty<&TPersist::GetName, &TPersist::SetName>(persist, "Name");
    RegisterClassMethod<&TPersist::Assign>(persist, "Assign");
    // Only this registration carries the virtual flag. A call bound to TPersist's Describe
    // therefore reaches the item's Describe on a TItem, while Label stays with persistLabel
    // although TItem registers a Label too.
    RegisterClassMethod<&persistLabel>(persist, "Describe", true);
    RegisterClassMethod<&persistLabel>(persist, "Label");
    // Registered as a raw handler because it needs the class the call was made on, which an
    // ordinary member function does not receive. It writes the result at the top of the stack
    // itself and returns true to report success.
    persist.RegisterMember("ClassName", mkClassMethod, [](TPSClassCall& c) {
      c.Stack.SetAnsiString(-1, c.Class.Name());
      return true;
    });
    RegisterClassConstructor<TItem>(item, "Create", true);
    RegisterClassConstructor<TItem, int32_t>(item, "CreateWith", false);
    RegisterClassProperty<&TItem::Get, &TItem::Put>(item, "Items");
    // No setter is given, so a declaration of the write side of Count must fail to load.
    RegisterClassProperty<&TItem::Count>(item, "Count");
    RegisterClassMethod<&TItem::Swap>(item, "Swap");
    RegisterClassMethod<&itemLabel>(item, "Describe");
    RegisterClassMethod<&itemLabel>(item, "Label");
    RegisterClassEvent<&TItem::OnChange>(item, "OnChange");
    // QueryInterface adds the reference that goes to the caller. The lambda captures the fixture
    // and ignores the object, so every item offers the same counter.
    item.RegisterInterface(kCounterId, [this](void*) { return counter.QueryInterface(kCounterId); });
    // Attaching does not close the registration: the Raw property is added to TItem after this
    // point and still binds, because declarations are resolved when a container is loaded.
    importer.AttachTo(exec);
  }

  // Writes straight into the global's storage, so the program must be loaded first. No registry
  // check happens here, which lets tests plant nil, stale handles and plain addresses.
  void SetObject(size_t g, void* handle) { store<void*>(G(g)->value(), handle); }
  void* Object(size_t g) { return load<void*>(G(g)->value()); }
  // The registry entry behind a global's handle; nullptr when stale or nil.
  const TPSObjectRegistry::Entry* Entry(size_t g) { return importer.Objects().Find(Object(g)); }
  // Returns a text instead of following a null entry, so a missing object shows up as a readable
  // mismatch in EXPECT_EQ.
  std::string ClassOfGlobal(size_t g) {
    const auto* e = Entry(g);
    return e == nullptr ? "<none>" : e->Class->Name();
  }

  // Loads and runs; a failed load fails the test.
  Outcome Exec(const std::vector<std::string>& externals, std::string_view body) {
    Load(program(externals, body));
    return Run();
  }

  // Declared before the importer and so destroyed after it: the lambda registered in SetUp refers
  // to this member.
  Counter counter;
  TPSRuntimeClassImporter importer;
};

// The outcome expression is evaluated once into o_, so a call to Run or Exec can be passed
// directly without running the script several times. The do-while makes the macro a single
// statement.
#define EXPECT_SCRIPT_ERROR(outcome, expectedCode, expectedText) \
  do {                                                          \
    const Outcome o_ = (outcome);                               \
    EXPECT_FALSE(o_.ok) << o_;                                  \
    EXPECT_EQ(o_.code, (expectedCode)) << o_;                   \
    EXPECT_EQ(o_.text, (expectedText)) << o_;                   \
  } while (0)

// ---- Constructors -------------------------------------------------------------------------------------

struct BuildCase {
  const char* name;
  const char* ctor;      // member of TPERSIST
  uint32_t classNo;      // the class type the script names
  const char* built;     // the class of the new object
};

TEST_F(ClassImporterTest, ConstructorsBuildTheClassTheirKindSays) {
  const BuildCase cases[] = {
      {"virtual, base named", "CREATE", 1, "TPERSIST"},
      {"virtual, descendant named", "CREATE", 2, "TITEM"},
      {"static, base named", "MAKE", 1, "TPERSIST"},
      {"static, descendant named", "MAKE", 2, "TPERSIST"},
  };
  for (const BuildCase& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp zeroed the counters once for the whole test, but the expected counts of 1 are per
    // case.
    counters = {};
    // "Push 3:2" passes the number 2 as a U32 constant (type 3), and type 2 is TITEM. A
    // constructor thus gets a type number in the slot where a method gets its object, with the
    // result variable above it.
    const Outcome o = Exec({method("TPERSIST", c.ctor, "\x01")},
                           callWith(0, {"Push 3:" + std::to_string(c.classNo), "PushVar G0"}));
    ASSERT_TRUE(o.ok) << o;
    EXPECT_EQ(ClassOfGlobal(0), c.built);
    EXPECT_EQ(Entry(0)->Owner, TPSObjectOwner::Script);
    EXPECT_EQ(counters.made, 1);
    // The script's objects go with the script.
    exec.Unload();
    EXPECT_EQ(counters.destroyed, 1);
    EXPECT_EQ(importer.Objects().Count(), 0u);
  }
}

TEST_F(ClassImporterTest, AVirtualConstructorDoesNotBuildAnAncestorInstead) {
  // Type 10 is TABSTRACT, which inherits Create but has no constructor of its own. Running the
  // inherited one would yield a TPersist under the wrong class name, so the call must fail before
  // anything is built.
  const Outcome o = Exec({method("TPERSIST", "CREATE", "\x01")}, callWith(0, {"Push 3:10", "PushVar G0"}));
  EXPECT_SCRIPT_ERROR(o, erCouldNotCallProc, "Could not call proc");
  EXPECT_EQ(counters.made, 0);
}

TEST_F(ClassImporterTest, ConstructorParametersReachTheNewObject) {
  // Parameters are pushed first, then the class or object, then the result variable. The 7 fills
  // all four elements, so reading Items[2] in the second call proves that it reached the
  // constructor.
  const Outcome o = Exec({method("TITEM", "CREATEWITH", std::string("\x01\x00", 2)), propRead("TITEM", "ITEMS", 1)},
                         callWith(0, {"Push 0:7", "Push 3:2", "PushVar G1"}) +
                             callWith(1, {"Push 0:2", "Push G1", "PushVar G2"}));
  ASSERT_TRUE(o.ok) << o;
  EXPECT_EQ(Int(2), 7);
}

TEST_F(ClassImporterTest, AClassTypeOutsideTheConstructorsClassIsRefused) {
  // TUNRELATED (type 7) is no TPERSIST; type 0 is no class at all.
  for (const char* classNo : {"Push 3:7", "Push 3:0", "Push 3:99"}) {
    SCOPED_TRACE(classNo);
    // The declaration itself is valid, so the program loads and the class number is judged at run
    // time. 99 lies beyond the last type, number 10, and must be refused rather than used as an
    // index.
    EXPECT_SCRIPT_ERROR(Exec({method("TPERSIST", "CREATE", "\x01")}, callWith(0, {classNo, "PushVar G0"})),
                        ErTypeMismatch, "Type Mismatch");
    EXPECT_EQ(counters.made, 0);
  }
}

// ---- Methods and properties ---------------------------------------------------------------------------

TEST_F(ClassImporterTest, PropertiesAreWrittenAndReadThroughTheirHelpers) {
  TItem host;
  const std::string body = callWith(0, {"Push 4:\"first\"", "Push G1"}) +   // Name := 'first'
                           callWith(1, {"Push G1", "PushVar G4"}) +         // G4 := Name
                           callWith(2, {"Push 0:42", "Push 0:3", "Push G1"}) +  // Items[3] := 42
                           callWith(3, {"Push 0:3", "Push G1", "PushVar G2"}) +  // G2 := Items[3]
                           callWith(4, {"Push G1", "PushVar G3"});           // G3 := Count
  // The order of the declarations fixes the numbers used by callWith in the body: procedure 0
  // writes Name, 4 reads Count. Name is declared on TPERSIST but used on a TItem, so this also
  // covers inherited properties.
  Load(program({propWrite("TPERSIST", "NAME"), propRead("TPERSIST", "NAME"), propWrite("TITEM", "ITEMS", 1),
                 propRead("TITEM", "ITEMS", 1), propRead("TITEM", "COUNT")},
                body));
  SetObject(1, importer.HandleFor(&host));
  ASSERT_TRUE(Run().ok);
  EXPECT_EQ(host.name, "first");
  EXPECT_EQ(Text(4), "first");
  EXPECT_EQ(host.values[3], 42);
  EXPECT_EQ(Int(2), 42);
  EXPECT_EQ(Int(3), 4);
}

TEST_F(ClassImporterTest, VarParametersAreWrittenBack) {
  TItem host;
  // The modes "\x00\x01\x01" mean no result and two var parameters, hence PushVar for both
  // variables. G2 and G3 start as 1 and 2 and must end as 2 and 1.
  Load(program({method("TITEM", "SWAP", std::string("\x00\x01\x01", 3))}, callWith(0, {"PushVar G3", "PushVar G2", "Push G1"})));
  SetObject(1, importer.HandleFor(&host));
  SetInt(2, 1);
  SetInt(3, 2);
  ASSERT_TRUE(Run().ok);
  EXPECT_EQ(Int(2), 2);
  EXPECT_EQ(Int(3), 1);
}

TEST_F(ClassImporterTest, VirtualMethodsFollowTheObjectsClassAndPlainOnesTheBoundOne) {
  struct Case {
    const char* member;
    bool item;
    const char* expected;
  } cases[] = {
      {"DESCRIBE", false, "persist p"},
      {"DESCRIBE", true, "item p"},
      {"LABEL", false, "persist p"},
      {"LABEL", true, "persist p"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.member) + (c.item ? " on an item" : " on a persistent"));
    TPersist persist;
    TItem item;
    persist.name = item.name = "p";
    Load(program({method("TPERSIST", c.member, "\x01")}, callWith(0, {"Push G0", "PushVar G4"})));
    // The declaration binds to TPERSIST in all four cases; only the class recorded for the handle
    // differs. That makes the object's class the one thing that can change which function runs.
    SetObject(0, c.item ? importer.HandleFor(&item) : importer.HandleFor(&persist));
    ASSERT_TRUE(Run().ok);
    EXPECT_EQ(Text(4), c.expected);
    exec.Unload();
    // The next pass creates new locals, possibly at the same addresses, and a known address keeps
    // its old handle, so the entries must go. Only one of the two objects was registered, so
    // Forget has to accept an unknown one.
    importer.Objects().Forget(&persist);
    importer.Objects().Forget(&item);
  }
}

TEST_F(ClassImporterTest, ClassMethodsSeeTheClassNamedOrTheObjectsClass) {
  TItem host;
  // One declaration serves both calls. The slot below the result holds a type number in the first
  // and an object in the second, and the handler receives the matching class either way.
  const std::string decl = method("TPERSIST", "CLASSNAME", "\x01");
  // Named through the class type.
  Load(program({decl}, callWith(0, {"Push 3:1", "PushVar G4"})));
  ASSERT_TRUE(Run().ok);
  EXPECT_EQ(Text(4), "TPERSIST");
  exec.Unload();
  // Named through an object: the object's own class.
  Load(program({decl}, callWith(0, {"Push G1", "PushVar G4"})));
  SetObject(1, importer.HandleFor(&host));
  ASSERT_TRUE(Run().ok);
  EXPECT_EQ(Text(4), "TITEM");
}

TEST_F(ClassImporterTest, ObjectParametersAreCheckedThroughTheRegistry) {
  TPersist source;
  source.name = "from source";
  TUnrelated other;
  struct Case {
    const char* name;
    // A function rather than a value, so that the handle is requested when the case runs and the
    // table can be built without registering anything.
    std::function<void*()> argument;
    TIFException code;
    std::string text;
  } cases[] = {
      {"a registered object", [&] { return importer.HandleFor(&source); }, ErNoError, "No Error"},
      {"nil", [] { return nullptr; }, erException, "Exception: no source"},
      {"an object of another class", [&] { return importer.HandleFor(&other); }, erCustomError,
       "Cannot cast an object"},
      {"a foreign pointer", [&] { return static_cast<void*>(&source); }, erCustomError,
       std::string(kStaleObjectText)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TItem target;
    // The argument travels in G9, whose declared type is TUNRELATED, even when it holds a
    // TPersist. Since that case succeeds, the class that counts is the one in the registry and not
    // the variable's type. A plain object address is not a handle, so it is reported as stale.
    Load(program({method("TPERSIST", "ASSIGN", std::string("\x00\x00", 2))}, callWith(0, {"Push G9", "Push G1"})));
    SetObject(1, importer.HandleFor(&target));
    SetObject(9, c.argument());
    const Outcome o = Run();
    EXPECT_EQ(o.code, c.code) << o;
    EXPECT_EQ(o.text, c.text) << o;
    if (c.code == ErNoError) {
      EXPECT_EQ(target.name, "from source");
    }
    exec.Unload();
    importer.Objects().Forget(&target);
  }
}

TEST_F(ClassImporterTest, EventPropertiesHoldMethodPointers) {
  TItem host;
  Load(program({propWrite("TITEM", "ONCHANGE"), propRead("TITEM", "ONCHANGE")},
               callWith(0, {"Push G6", "Push G1"}) + callWith(1, {"Push G1", "PushVar G7"})));
  SetObject(1, importer.HandleFor(&host));
  // Procedure 2 is the program's main, after the two externals. It is stored and copied from G6
  // through OnChange to G7 but never called, so only its number matters.
  store(G(6)->value(), ProcPtrValue{2, nullptr, nullptr});
  ASSERT_TRUE(Run().ok);
  EXPECT_EQ(host.OnChange.ProcIndex, 2u);
  EXPECT_EQ(load<ProcPtrValue>(G(7)->value()).ProcIndex, 2u);
}

// ---- Handles: nil, freed, host-owned ----------------------------------------------------------------

TEST_F(ClassImporterTest, FreeDestroysScriptObjectsOnlyAndLaterUseIsAScriptError) {
  // Create, Free, then read Name of the freed object.
  const std::vector<std::string> procs = {method("TPERSIST", "CREATE", "\x01"), method("TPERSIST", "FREE", std::string(1, '\0')),
                                          propRead("TPERSIST", "NAME")};
  // The assignment to G2 between the two calls is a marker: if it is 1, the error came from
  // reading Name and not from Free. Free leaves the old handle in G0, which is how the later read
  // meets a stale one.
  const Outcome o = Exec(procs, callWith(0, {"Push 3:2", "PushVar G0"}) + callWith(1, {"Push G0"}) +
                                    "  Assign G2, 0:1\n" + callWith(2, {"Push G0", "PushVar G4"}));
  EXPECT_SCRIPT_ERROR(o, erCustomError, kStaleObjectText);
  EXPECT_EQ(Int(2), 1);  // Free itself succeeded
  EXPECT_EQ(counters.made, 1);
  EXPECT_EQ(counters.destroyed, 1);
}

TEST_F(ClassImporterTest, FreeingTwiceIsAScriptErrorNotASecondDestruction) {
  // Calls procedure 1 twice on the same variable. The first call removes the registry entry, so
  // the second fails on the lookup and never reaches the object; destroyed stays at 1.
  const Outcome o = Exec({method("TPERSIST", "CREATE", "\x01"), method("TPERSIST", "FREE", std::string(1, '\0'))},
                         callWith(0, {"Push 3:1", "PushVar G0"}) + callWith(1, {"Push G0"}) + callWith(1, {"Push G0"}));
  EXPECT_SCRIPT_ERROR(o, erCustomError, kStaleObjectText);
  EXPECT_EQ(counters.destroyed, 1);
}

TEST_F(ClassImporterTest, FreeOnAHostObjectOrNilDoesNothing) {
  TItem host;
  host.name = "kept";
  Load(program({method("TPERSIST", "FREE", std::string(1, '\0')), propRead("TPERSIST", "NAME")},
               callWith(0, {"Push G1"}) + callWith(0, {"Push G0"}) + callWith(1, {"Push G1", "PushVar G4"})));
  // Without an owner argument the object belongs to the host, so Free returns quietly and leaves
  // both the object and its entry. G0 was never set and stands for nil.
  SetObject(1, importer.HandleFor(&host));
  ASSERT_TRUE(Run().ok);
  EXPECT_EQ(Text(4), "kept");
  EXPECT_EQ(counters.destroyed, 0);
  EXPECT_NE(Entry(1), nullptr);
}

TEST_F(ClassImporterTest, FreeOnAFixedObjectIsRefusedAndLeavesIt) {
  TItem host;
  Load(program({method("TPERSIST", "FREE", std::string(1, '\0'))}, callWith(0, {"Push G1"})));
  // Fixed differs from the default host ownership in that Free is reported as an error instead of
  // being ignored. The object survives in both cases.
  SetObject(1, importer.HandleFor(&host, TPSObjectOwner::Fixed));
  EXPECT_SCRIPT_ERROR(Run(), erCustomError, kCannotFreeFixedText);
  EXPECT_EQ(counters.destroyed, 0);
  EXPECT_NE(Entry(1), nullptr);
}

// A C++ descendant shown under its ancestor without a conversion between them: only the object's
// dynamic type tells its class.
class TLoose : public TPersist {};

TEST_F(ClassImporterTest, HandlesOfPolymorphicObjectsNameTheClassOfTheirDynamicType) {
  // The ancestor is passed as a class object at run time because no conversion from TLoose to
  // TPersist is registered. ClassOf can be dereferenced here since SetUp added TPersist.
  TPSRuntimeClass& loose = importer.AddUnder<TLoose>("TLoose", *importer.ClassOf<TPersist>());
  TLoose object;
  TItem item;
  TPersist& asBase = object;
  const TPSObjectRegistry::Entry* e = importer.Objects().Find(importer.HandleFor(&asBase));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Class, &loose);
  // The entry holds the address of the complete object, although the handle was requested through
  // a base reference.
  EXPECT_EQ(e->Object, static_cast<void*>(&object));
  TPersist& itemAsBase = item;
  EXPECT_EQ(importer.Objects().Find(importer.HandleFor(&itemAsBase))->Class->Name(), "TITEM");
  importer.Objects().Forget(&object);
  importer.Objects().Forget(&item);
}

TEST_F(ClassImporterTest, AnObjectTheHostForgotGivesAScriptError) {
  auto host = std::make_unique<TItem>();
  Load(program({propRead("TPERSIST", "NAME")}, callWith(0, {"Push G1", "PushVar G4"})));
  SetObject(1, importer.HandleFor(host.get()));
  // Forget must come before the object is destroyed. G1 keeps the handle, and with the entry gone
  // the lookup fails before any freed memory is touched.
  importer.Objects().Forget(host.get());
  host.reset();
  EXPECT_SCRIPT_ERROR(Run(), erCustomError, kStaleObjectText);
}

TEST_F(ClassImporterTest, NilObjectsGiveNullPointerErrors) {
  struct Case {
    const char* name;
    std::string decl;
    std::string body;
  } cases[] = {
      {"method", method("TPERSIST", "LABEL", "\x01"), callWith(0, {"Push G0", "PushVar G4"})},
      {"property read", propRead("TPERSIST", "NAME"), callWith(0, {"Push G0", "PushVar G4"})},
      {"property write", propWrite("TPERSIST", "NAME"), callWith(0, {"Push G4", "Push G0"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // G0 is nil after a fresh load. The three handlers must report that themselves, unlike Free,
    // for which nil is harmless.
    EXPECT_SCRIPT_ERROR(Exec({c.decl}, c.body), erNullPointerException, "Null Pointer Exception");
    exec.Unload();
  }
}

TEST_F(ClassImporterTest, HandlesAreStableAndNeverReused) {
  TItem a;
  void* h = importer.HandleFor(&a);
  EXPECT_EQ(importer.HandleFor(&a), h);
  // The same object through a base-class pointer is the same handle and keeps its own class.
  EXPECT_EQ(importer.HandleFor(static_cast<TPersist*>(&a)), h);
  EXPECT_EQ(importer.Objects().Find(h)->Class->Name(), "TITEM");
  importer.Objects().Forget(&a);
  EXPECT_EQ(importer.Objects().Find(h), nullptr);
  TItem b;
  // Checked after a was forgotten: if handle values were recycled, a script variable still holding
  // h would silently name b.
  EXPECT_NE(importer.HandleFor(&b), h);
  EXPECT_TRUE(importer.IsInstanceOf(importer.HandleFor(&b), "TPERSIST"));
  EXPECT_FALSE(importer.IsInstanceOf(importer.HandleFor(&b), "TUNRELATED"));
  EXPECT_FALSE(importer.IsInstanceOf(h, "TITEM"));
  importer.Objects().Forget(&b);
}

TEST_F(ClassImporterTest, IsAndAsAskTheRegistry) {
  struct Case {
    const char* name;
    int object;  // 0 nil, 1 a persistent, 2 an item, 3 a forgotten item
    bool is;
  } cases[] = {{"nil", 0, false}, {"persistent", 1, false}, {"item", 2, true}, {"forgotten item", 3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPersist persist;
    TItem item;
    // G11 := G0 is TITEM; then G0 as TITEM.
    Load(program({}, "  Compare Is G11, G0, 3:2\n  Calc As G0, 3:2\n"));
    // Indexed by Case::object. The last two entries are the same handle; what separates those
    // cases is the Forget after it has been stored.
    void* handles[] = {nullptr, importer.HandleFor(&persist), importer.HandleFor(&item), importer.HandleFor(&item)};
    SetObject(0, handles[c.object]);
    if (c.object == 3) importer.Objects().Forget(&item);
    const Outcome o = Run();
    EXPECT_EQ(Int(11), c.is ? 1 : 0);
    EXPECT_EQ(o.ok, c.is) << o;
    if (!c.is) {
      EXPECT_EQ(o.code, ErTypeMismatch) << o;
    }
    exec.Unload();
    importer.Objects().Forget(&persist);
    importer.Objects().Forget(&item);
  }
}

TEST(ClassImporterLifetime, AReplacedImporterIsNoLongerAsked) {
  // Declared before both importers so that it outlives them. The first importer goes at the end of
  // its block while exec lives on, which is why this test does without the fixture.
  TPSExec exec;
  {
    TPSRuntimeClassImporter first;
    first.Add<TPersist>("TPersist");
    first.AttachTo(exec);
  }
  TPSRuntimeClassImporter second;
  // TItem is added without naming its ancestor, so this importer does not know TPERSIST and the
  // declaration below cannot bind.
  second.Add<TItem>("TItem");
  second.AttachTo(exec);
  // Only the second importer answers; the first one's class is unknown now.
  EXPECT_FALSE(exec.LoadContainer(test::assembled(program({method("TPERSIST", "LABEL", "\x01")}, ""))));
  EXPECT_EQ(exec.ExceptionCode(), erCannotImport);
  EXPECT_EQ(exec.GetObjectModel(), &second);
  second.Detach();
  EXPECT_EQ(exec.GetObjectModel(), nullptr);
}

// ---- Conversions ---------------------------------------------------------------------------------------

TEST_F(ClassImporterTest, CastsCheckTheTargetClassOrInterface) {
  struct Case {
    const char* name;
    int source;        // global of the source value
    bool item;         // the source object is an item (else a persistent), when an object
    int targetType;    // type number
    int target;        // global receiving the result
    TIFException code;
    std::string text;
  } cases[] = {
      {"item to TITEM", 0, true, 2, 1, ErNoError, "No Error"},
      {"persistent to TITEM", 0, false, 2, 1, erCustomError, "Cannot cast an object"},
      {"nil to TITEM", 9, false, 2, 1, ErNoError, "No Error"},
      {"item to an interface it offers", 0, true, 6, 5, ErNoError, "No Error"},
      {"persistent to an interface", 0, false, 6, 5, erCustomError, "Cannot cast an interface"},
      {"interface to one it does not offer", 5, true, 8, 10, erCustomError, "Cannot cast an interface"},
      {"item to a non-class type", 0, true, 0, 2, ErTypeMismatch, "Type Mismatch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPersist persist;
    TItem item;
    // The conversion takes the target's type number, then the source, then the result variable.
    // Source and target globals come from the table, so one program shape covers objects,
    // interfaces and nil.
    Load(program({"class:+"}, callWith(0, {"Push 3:" + std::to_string(c.targetType), "Push G" + std::to_string(c.source),
                                       "PushVar G" + std::to_string(c.target)})));
    SetObject(0, c.item ? importer.HandleFor(&item) : importer.HandleFor(&persist));
    // store writes the pointer without counting it, so the reference owned by G5 has to be added
    // by hand. The unload releases it.
    counter.AddRef();
    store<ScriptInterface*>(G(5)->value(), &counter);
    const Outcome o = Run();
    EXPECT_EQ(o.code, c.code) << o;
    EXPECT_EQ(o.text, c.text) << o;
    if (c.code == ErNoError && c.target == 1) {
      // A class cast hands back the same handle rather than a new one; for the nil case both sides
      // are null.
      EXPECT_EQ(Object(1), Object(c.source));
    }
    exec.Unload();
    // When the item is cast into G5, the variable already holds the counter. The query adds a
    // second reference, overwriting drops the first, and the unload drops the last, so anything
    // but 0 is an imbalance.
    EXPECT_EQ(counter.refs, 0) << "interface references kept";
    importer.Objects().Forget(&persist);
    importer.Objects().Forget(&item);
  }
}

TEST_F(ClassImporterTest, SetToNilClearsObjectAndInterfaceVariablesOnly) {
  TItem host;
  Load(program({"class:-"}, callWith(0, {"PushVar G1"}) + callWith(0, {"PushVar G5"})));
  SetObject(1, importer.HandleFor(&host));
  counter.AddRef();
  store<ScriptInterface*>(G(5)->value(), &counter);
  ASSERT_TRUE(Run().ok);
  EXPECT_EQ(Object(1), nullptr);
  EXPECT_EQ(load<ScriptInterface*>(G(5)->value()), nullptr);
  // Checked before the unload, so the reference must have been released by setting the variable to
  // nil and not by the clean-up of the globals.
  EXPECT_EQ(counter.refs, 0);
  exec.Unload();
  EXPECT_SCRIPT_ERROR(Exec({"class:-"}, callWith(0, {"PushVar G2"})), erNullPointerException, "Null Pointer Exception");
}

// ---- Interfaces ----------------------------------------------------------------------------------------

TEST_F(ClassImporterTest, InterfaceMethodsAreCalledBySlot) {
  Foreign foreign;
  struct Case {
    const char* name;
    ScriptInterface* value;
    uint32_t slot;
    TIFException code;
    std::string text;
  } cases[] = {
      {"host interface", &counter, 3, ErNoError, "No Error"},
      {"slot the interface lacks", &counter, 4, erCouldNotCallProc, "Could not call proc"},
      {"nil", nullptr, 3, erNullPointerException, "Null Pointer Exception"},
      {"not a host interface", &foreign, 3, erInterfaceNotSupported, "Interface not supported"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The total carries over between calls, so it is set anew for each case; the successful one
    // then gives 10 + 5 = 15.
    counter.total = 10;
    Load(program({intf(c.slot, std::string("\x01\x00", 2))}, callWith(0, {"Push 0:5", "Push G5", "PushVar G2"})));
    // The global owns a reference that store does not count. The nil case goes through here too,
    // so retainInterface has to accept a null pointer.
    retainInterface(c.value);
    store<ScriptInterface*>(G(5)->value(), c.value);
    const Outcome o = Run();
    EXPECT_EQ(o.code, c.code) << o;
    EXPECT_EQ(o.text, c.text) << o;
    if (c.code == ErNoError) {
      EXPECT_EQ(Int(2), 15);
    }
    exec.Unload();
  }
  EXPECT_EQ(counter.refs, 0);
  EXPECT_EQ(foreign.refs, 0);
}

// ---- Binding ------------------------------------------------------------------------------------------

bool rawProperty(TPSExec&, TPSExternalProcRec&, TPSStack&, TPSStack&) { return true; }

TEST_F(ClassImporterTest, DeclarationsThatDoNotMatchAMemberFailToLoad) {
  // Only a read handler is given, so the write side of Raw must not bind. A raw handler carries no
  // typed signature, which is why a large index count is accepted for Raw while one index on Name
  // is refused.
  importer.ClassOf<TItem>()->RegisterPropertyHandlers("Raw", &rawProperty, nullptr);
  struct Case {
    const char* name;
    std::string decl;
    bool binds;
  } cases[] = {
      {"method", method("TPERSIST", "LABEL", "\x01"), true},
      {"inherited member through a descendant", method("TITEM", "ASSIGN", std::string("\x00\x00", 2)), true},
      {"unknown class", method("TNOTHING", "LABEL", "\x01"), false},
      {"unknown member", method("TPERSIST", "NOTHING", "\x01"), false},
      {"no second bar", "class:TPERSIST|LABEL", false},
      {"method with a property's tail", propRead("TPERSIST", "LABEL"), false},
      {"method of another shape", method("TPERSIST", "LABEL", std::string("\x01\x01", 2)), false},
      {"method without its mode string", method("TPERSIST", "LABEL", ""), false},
      {"write side of a method", "class:TPERSIST|LABEL@|" + std::string(1, '\0') + "\x01", false},
      {"property with a method's tail", method("TPERSIST", "NAME", "\x01"), false},
      {"property tail too short", "class:TPERSIST|NAME|\x01", false},
      {"property with an index it lacks", propRead("TPERSIST", "NAME", 1), false},
      {"write side of a read-only property", propWrite("TITEM", "COUNT"), false},
      {"conversion with more text", "class:+x", false},
      // The binary tail may hold "|" (here 0x7C index parameters): only two bars split.
      {"bar in the tail", propRead("TITEM", "RAW", 0x7B), true},
      {"write side without a handler", propWrite("TITEM", "RAW"), false},
      {"interface method", intf(3, "\x01"), true},
      {"interface declaration too short", "intf:." + test::u32Bytes(3), false},
      {"interface declaration without its dot", "intf:" + test::u32Bytes(3) + std::string(2, '\0'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = test::assembled(program({c.decl}, ""));
    // Loads directly instead of through the fixture's Load, which would fail the test on a refused
    // container. The body is empty: binding is decided at load time, so no member is run.
    EXPECT_EQ(exec.LoadContainer(bytes), c.binds) << exec.ExceptionText();
    if (!c.binds) {
      EXPECT_EQ(exec.ExceptionCode(), erCannotImport);
    }
    exec.Unload();
  }
}

TEST_F(ClassImporterTest, HandlersCheckTheSlotsBeforeReadingThem) {
  struct Case {
    const char* name;
    std::string decl;
    std::string body;
    TIFException code;
  } cases[] = {
      // Only the result pushed: the object slot is missing.
      {"missing object", method("TPERSIST", "LABEL", "\x01"), callWith(0, {"PushVar G4"}), erOutOfStackRange},
      // A var parameter passed by value.
      {"var parameter by value", method("TITEM", "SWAP", std::string("\x00\x01\x01", 3)),
       callWith(0, {"PushVar G3", "Push G2", "Push G1"}), ErTypeMismatch},
      // The result passed by value.
      {"result by value", method("TPERSIST", "LABEL", "\x01"), callWith(0, {"Push G0", "Push G4"}), ErTypeMismatch},
      // An integer where the object belongs.
      {"integer as object", propRead("TPERSIST", "NAME"), callWith(0, {"Push 0:5", "PushVar G4"}), ErTypeMismatch},
      {"cast without operands", "class:+", callWith(0, {"PushVar G1"}), erOutOfStackRange},
      {"interface method without the interface", intf(3, std::string("\x01\x00", 2)),
       callWith(0, {"Push 0:5", "PushVar G2"}), erOutOfStackRange},
      {"integer as interface", intf(3, std::string("\x01\x00", 2)),
       callWith(0, {"Push 0:5", "Push 0:7", "PushVar G2"}), ErTypeMismatch},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TItem host;
    Load(program({c.decl}, c.body));
    // Both object globals hold a valid item, so the malformed slot is the single reason left for
    // the error. Label, for example, needs two slots, object and result; with one pushed it must
    // stop before reading below the stack.
    SetObject(0, importer.HandleFor(&host));
    SetObject(1, importer.HandleFor(&host));
    const Outcome o = Run();
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.code, c.code) << o;
    exec.Unload();
    importer.Objects().Forget(&host);
  }
}

// ---- Host functions with objects ----------------------------------------------------------------------

TItem* sharedItem = nullptr;
TItem* findItem(std::string name) { return name == "shared" ? sharedItem : nullptr; }
// Returns -1 for nil, which no real count can be, so the test can tell a nil that reached the
// function from an error on the way. A fresh item counts 4.
int32_t countOf(const TItem* item) { return item == nullptr ? -1 : item->Count(); }

TEST_F(ClassImporterTest, HostFunctionsTakeAndReturnObjects) {
  // Registered with exec directly and declared by a plain name, without "class:". The importer
  // still matters, since its registry translates between handles and the pointers these functions
  // use.
  RegisterHostObjectFunction<&findItem>(exec, "FindItem");
  RegisterHostObjectFunction<&countOf>(exec, "CountOf");
  // G0 := FindItem('shared'); G1 := CountOf(G2).
  const std::string text = R"(
main 2
type 0 S32
type 1 Class "TITEM"
type 2 AnsiString
proc 0 external "FINDITEM" "\x01\x00"
proc 1 external "COUNTOF" "\x01\x00"
proc 2 internal
  Push 2:"shared"
  PushVar G0
  Call 0
  Pop
  Pop
  Push G2
  PushVar G1
  Call 1
  Pop
  Pop
  Return
var 1
var 0
var 1
)";
  struct Case {
    const char* name;
    bool shared;     // FindItem finds the item
    int argument;    // CountOf gets 0 nil, 1 the item, 2 the item after the host forgot it
    int32_t count;
    TIFException code;
  } cases[] = {
      {"found and passed", true, 1, 4, ErNoError},
      {"nothing found, nil passed", false, 0, -1, ErNoError},
      {"forgotten object passed", true, 2, 0, erCustomError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TItem host;
    sharedItem = c.shared ? &host : nullptr;
    Load(text);
    // G2 gets its handle before the run, and forgetting the object afterwards leaves that handle
    // stale. FindItem may still return the same object, but the old value in G2 must not work
    // again.
    SetObject(2, c.argument == 0 ? nullptr : importer.HandleFor(&host));
    if (c.argument == 2) importer.Objects().Forget(&host);
    const Outcome o = Run();
    EXPECT_EQ(o.code, c.code) << o;
    if (c.code == ErNoError) {
      EXPECT_EQ(Int(1), c.count);
      EXPECT_EQ(Object(0), c.shared ? importer.HandleFor(&host) : nullptr);
      if (c.shared) {
        // No owner is named in the registration of FindItem, so a returned object stays the host's
        // and the unload does not destroy it.
        EXPECT_EQ(Entry(0)->Owner, TPSObjectOwner::Host);
      }
    } else {
      EXPECT_EQ(o.text, kStaleObjectText) << o;
    }
    exec.Unload();
    importer.Objects().Forget(&host);
  }
}

// A function that makes objects for its caller hands them out through a var parameter: a new one
// is the script's (the unload destroys it), one the script already holds keeps its owner. An Out
// parameter is only set: a variable naming a freed object is no error there.
void keepOrMakeItem(TItem*& item) {
  // An item that came in is left untouched, which lets the test check that its ownership does not
  // change merely because it passed through the call.
  if (item == nullptr) item = new TItem;
}
// Sets the value without looking at the old one, matching an Out parameter, whose incoming handle
// is not resolved.
void makeItem(Out<TItem*>& item) { item.value = new TItem; }

TEST_F(ClassImporterTest, ObjectsHandedOutThroughVarParametersCanBeTheScripts) {
  RegisterHostObjectFunction<&keepOrMakeItem, TPSObjectOwner::Script>(exec, "KeepOrMake");
  RegisterHostObjectFunction<&makeItem, TPSObjectOwner::Script>(exec, "Make");
  // KeepOrMake(G0) or Make(G0); G1 := G0.
  const auto program = [](const char* function) {
    // Raw strings keep the backslashes, so the assembler text contains the escapes themselves; the
    // bytes are made when it is assembled. The modes "\x00\x01" mean no result and one var
    // parameter.
    return std::string(R"(
main 1
type 0 Class "TITEM"
proc 0 external ")") + function + R"(" "\x00\x01"
proc 1 internal
  PushVar G0
  Call 0
  Pop
  Assign G1, G0
  Return
var 0
var 0
)";
  };
  enum Before { Nil, HostObject, FreedObject };
  struct Case {
    const char* name;
    const char* function;
    Before before;
    TIFException code;
    bool made;  // G0 ends with a new script object
  } cases[] = {
      {"nil gets a new object", "KEEPORMAKE", Nil, ErNoError, true},
      {"an object the script holds stays the host's", "KEEPORMAKE", HostObject, ErNoError, false},
      {"a freed object is an error where it is read", "KEEPORMAKE", FreedObject, erCustomError, false},
      {"an Out parameter is not read", "MAKE", FreedObject, ErNoError, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TItem host;
    Load(program(c.function));
    if (c.before != Nil) SetObject(0, importer.HandleFor(&host));
    // Stands in for a freed object: the entry is gone while the C++ object still exists, so the
    // handle in G0 is stale without any memory being released.
    if (c.before == FreedObject) importer.Objects().Forget(&host);
    const Outcome o = Run();
    ASSERT_EQ(o.code, c.code) << o;
    if (c.code == ErNoError) {
      ASSERT_NE(Entry(0), nullptr);
      // The function is registered with Script as owner, but that applies to objects that have no
      // entry yet. The host's item was registered before the run and keeps Host.
      EXPECT_EQ(Entry(0)->Owner, c.made ? TPSObjectOwner::Script : TPSObjectOwner::Host);
      // Compares two truths: the variable names the host's item exactly when nothing new was made.
      EXPECT_EQ(Entry(0)->Object == static_cast<void*>(&host), !c.made);
      EXPECT_EQ(Object(1), Object(0));
    } else {
      EXPECT_EQ(o.text, kStaleObjectText) << o;
    }
    // Destroys the item made by the script's call, so the test has nothing to delete. The host's
    // item is a local and is merely forgotten afterwards.
    exec.Unload();
    importer.Objects().Forget(&host);
  }
}

}  // namespace
}  // namespace ostrel::vm

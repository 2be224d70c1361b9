// Host code calling script procedures through events: var parameters and results handed back,
// errors located in the handler, shapes checked, and nothing called once the run or its load is
// over. Scripts compile with the class bindings and a small host class of the test's own.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ostrel/bindings/ClassesPlugin.h"
#include "ostrel/script/Script.h"
#include "ostrel/vm/ClassHostFunction.h"
#include "ostrel/vm/ScriptCall.h"

namespace ostrel::bindings {
namespace {

// A host object with events of the shapes the desktop classes use.
class TTicker {
public:
  virtual ~TTicker() = default;
  std::function<void(TTicker&, int32_t&)> OnTick;
  std::function<bool(TTicker&, const std::string&, bool&)> OnAsk;
  std::function<void(TTicker&)> OnPlain;

  // The handler changes `counter` through the reference, so the return value shows whether the
  // script's var parameter came back. With no handler, `start` is returned unchanged.
  int32_t Tick(int32_t start) {
    int32_t counter = start;
    if (OnTick) OnTick(*this, counter);
    return counter;
  }
  // Both channels show in the text: the function result gives yes or no, and the var parameter
  // adds "/handled". Without a handler the answer is "no".
  std::string Ask(std::string question) {
    bool handled = false;
    const bool answer = OnAsk ? OnAsk(*this, question, handled) : false;
    return std::string(answer ? "yes" : "no") + (handled ? "/handled" : "");
  }
  // Calls the OnPlain procedure with the arguments of OnTick: a shape it does not have.
  void Mismatch() {
    // target() gives null unless the event holds exactly this handler type, so an unset event
    // makes the call do nothing.
    const auto* h = OnPlain.target<vm::ScriptHandler<void, TTicker&>>();
    if (h == nullptr) return;
    int32_t counter = 0;
    // Passes the sender and a var Integer to a procedure that may declare only a sender, bypassing
    // the type of OnPlain.
    vm::CallScript(**h->load.lock(), h->target, this, vm::Var(counter));
  }
};

TTicker* hostTicker = nullptr;
// Bound as the script's TheTicker function. It takes no arguments, so the object has to come from
// a global that the fixture sets.
TTicker* theTicker() { return hostTicker; }

// Compiles and runs one script with the class bindings and TTicker. The compile hook declares
// names and types, the run hook binds the host members; a member has to appear under the same name
// in both.
struct TickerScript {
  script::TPSScript s;
  TPSImport_Classes classes;
  script::TPSCustomPlugin ticker;

  explicit TickerScript(const std::string& source) {
    ticker.OnCompileImport2 = [](script::TPSScript& sc) {
      auto& c = sc.Comp();
      c.AddTypeS("TTickEvent", "procedure (Sender: TObject; var Counter: Integer)");
      c.AddTypeS("TAskEvent", "function (Sender: TObject; const Question: string; var Handled: Boolean): Boolean");
      auto* cls = c.AddClassN(c.FindClass("TObject"), "TTicker");
      cls->RegisterMethod("function Tick(Start: Integer): Integer");
      cls->RegisterMethod("function Ask(Question: string): string");
      cls->RegisterMethod("procedure Mismatch");
      cls->RegisterProperty("OnTick", "TTickEvent", front::TPSPropertyAccess::ReadWrite);
      cls->RegisterProperty("OnAsk", "TAskEvent", front::TPSPropertyAccess::ReadWrite);
      cls->RegisterProperty("OnPlain", "TNotifyEvent", front::TPSPropertyAccess::ReadWrite);
      c.AddDelphiFunction("function TheTicker: TTicker");
    };
    ticker.OnExecImport2 = [](script::TPSScript& sc) {
      auto& importer = sc.ClassImporter();
      auto& cls = importer.Add<TTicker>("TTicker");
      vm::RegisterClassMethod<&TTicker::Tick>(cls, "Tick");
      vm::RegisterClassMethod<&TTicker::Ask>(cls, "Ask");
      vm::RegisterClassMethod<&TTicker::Mismatch>(cls, "Mismatch");
      vm::RegisterClassEvent<&TTicker::OnTick>(cls, "OnTick");
      vm::RegisterClassEvent<&TTicker::OnAsk>(cls, "OnAsk");
      vm::RegisterClassEvent<&TTicker::OnPlain>(cls, "OnPlain");
      vm::RegisterHostObjectFunction<&theTicker>(sc.Exec(), "TheTicker");
    };
    // The classes plug-in comes first because the ticker's compile hook looks up TObject to derive
    // TTicker from it.
    s.Plugins = {&classes, &ticker};
    s.Script = {source};
  }

  // False means either a failed compile or a failed run. A failed compile also records its
  // messages as test failures, so a test that expects false cannot pass on a script that does not
  // compile.
  bool Go() {
    if (!s.Compile()) {
      for (size_t i = 0; i < s.MessageCount(); ++i) ADD_FAILURE() << s.Message(i).FullText();
      return false;
    }
    return s.Execute();
  }
  std::string Error() { return s.Exec().ExceptionText(); }
  // The name of the procedure the error happened in.
  std::string ErrorProc() {
    // The cast gives null when the number does not lead to a procedure of the script itself, and
    // "?" is returned then.
    const auto* p = dynamic_cast<const vm::TPSInternalProcRec*>(s.Exec().ProcAt(s.Exec().ExceptionProcNo()));
    return p == nullptr ? "?" : p->ExportName;
  }
};

class ScriptCallTest : public ::testing::Test {
protected:
  // The ticker belongs to the fixture and outlives the TickerScript local to each test, so its
  // events can still hold handlers after the script is gone.
  void SetUp() override { hostTicker = &ticker; }
  void TearDown() override { hostTicker = nullptr; }
  TTicker ticker;
};

TEST_F(ScriptCallTest, VarParametersAndResultsComeBackToTheHost) {
  // The script does the checking and raises an error on a wrong value, so a successful run proves
  // both calls. Tick(5) must give 15, and Agree returns true only if Sender is the very object
  // TheTicker returns.
  TickerScript r(R"(
    var T: TTicker; Got: Integer; Answer: string;
    procedure AddTen(Sender: TObject; var Counter: Integer);
    begin
      Counter := Counter + 10;
    end;
    function Agree(Sender: TObject; const Question: string; var Handled: Boolean): Boolean;
    begin
      Handled := Question = 'ok?';
      Result := Sender = TheTicker;
    end;
    begin
      T := TheTicker;
      T.OnTick := @AddTen;
      Got := T.Tick(5);
      if Got <> 15 then RaiseException(erCustomError, 'tick gave ' + IntToStr(Got));
      T.OnAsk := @Agree;
      Answer := T.Ask('ok?');
      if Answer <> 'yes/handled' then RaiseException(erCustomError, 'ask gave ' + Answer);
    end.)");
  EXPECT_TRUE(r.Go()) << r.Error();
  // After the run nothing is called, though the host object keeps the handler.
  ASSERT_TRUE(ticker.OnTick);
  // A live handler would give 11; getting 1 back means it was skipped and the counter left alone.
  EXPECT_EQ(ticker.Tick(1), 1);
  EXPECT_EQ(ticker.Ask("ok?"), "no");
  // Nor after the load is gone.
  r.s.Exec().Unload();
  EXPECT_EQ(ticker.Tick(2), 2);
}

TEST_F(ScriptCallTest, AnErrorInAHandlerIsReportedWhereItHappened) {
  // With Counter at 3 the division is 3 div (3 - 3). The error passes from the handler through the
  // host's Tick back into the running script, and must still name the handler rather than the main
  // block that called Tick.
  TickerScript r(R"(
    procedure Fails(Sender: TObject; var Counter: Integer);
    begin
      Counter := Counter div (Counter - Counter);
    end;
    begin
      TheTicker.OnTick := @Fails;
      TheTicker.Tick(3);
    end.)");
  EXPECT_FALSE(r.Go());
  EXPECT_EQ(r.Error(), "divide by Zero");
  EXPECT_EQ(r.ErrorProc(), "FAILS");
}

TEST_F(ScriptCallTest, AProcedureOfAnotherShapeIsRefusedAtTheCall) {
  // Log must hold the error text alone. If Plain had started before the mismatch was noticed, it
  // would begin with "plain " and the script would raise an error. The script can also catch the
  // refusal, so the run itself succeeds.
  TickerScript r(R"(
    var Log: string;
    procedure Plain(Sender: TObject);
    begin
      Log := Log + 'plain ';
    end;
    begin
      TheTicker.OnPlain := @Plain;
      try
        TheTicker.Mismatch;
      except
        Log := Log + ExceptionToString(ExceptionType, ExceptionParam);
      end;
      if Log <> 'Type Mismatch' then RaiseException(erCustomError, Log);
    end.)");
  EXPECT_TRUE(r.Go()) << r.Error();
}

}  // namespace
}  // namespace ostrel::bindings

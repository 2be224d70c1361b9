// The visual plug-ins against the tables they are made from: every class under its parent on both
// sides, every member declared to the compiler has its run-time binding on the same class, and
// the members left out are exactly those whose types nothing registers.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "../../bindings/src/VisualTable.h"
#include "ostrel/bindings/ClassesPlugin.h"
#include "ostrel/bindings/ControlsPlugin.h"
#include "ostrel/bindings/DateUtilsPlugin.h"
#include "ostrel/bindings/FormsPlugin.h"
#include "ostrel/bindings/StdCtrlsPlugin.h"
#include "ostrel/front/CompileTimeClasses.h"
#include "ostrel/script/Script.h"
#include "ostrel/ui/StdCtrls.h"
#include "ostrel/vm/ClassHostFunction.h"
#include "ostrel/vm/HostFunction.h"

namespace ostrel::bindings {
namespace {

// Folds ASCII letters only, which is enough for Pascal identifiers: "TForm" gives "TFORM". The
// class and member lookups below compare in this form.
std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

const visual::Table* const kTables[] = {&visual::ControlsTable(), &visual::FormsTable(), &visual::StdCtrlsTable()};

// A method row holds a whole declaration, from which memberName takes the name; the text of any
// other row already is the name.
std::string memberOf(const visual::MemberRow& m) {
  return std::string(m.IsMethod() ? memberName(m.text) : m.text);
}

// One script component with the visual plug-ins and those they go with. The component keeps
// pointers to its sibling members, so it is declared last: it is destroyed first, while the
// plug-ins still exist.
struct Plugins {
  TPSImport_Classes classes;
  TPSImport_DateUtils dates;
  TPSImport_Forms forms;
  TPSImport_Controls controls;
  TPSImport_StdCtrls stdCtrls;
  script::TPSScript s;
  // In the runtime host's order: forms before controls.
  Plugins() { s.Plugins = {&classes, &dates, &forms, &controls, &stdCtrls}; }
};

// Works in two passes over the same tables. The compiler's classes are checked during the compile
// and sort each member into declared or leftOut; the run-time classes are checked afterwards,
// against the declared set.
TEST(VisualImport, EveryDeclaredMemberIsBoundOnItsClass) {
  Plugins p;
  std::set<std::string> declared, leftOut;
  // The compiler's classes are looked at from inside the compile. A failed ASSERT here returns
  // from the lambda only, not from the test.
  p.s.OnCompile = [&](script::TPSScript& sc) {
    for (const visual::Table* table : kTables)
      for (const visual::ClassRow& row : table->classes) {
        front::TPSCompileTimeClass* cls = sc.Comp().FindClass(row.name);
        ASSERT_NE(cls, nullptr) << row.name;
        // A parent is compared only if the compiler knows it, so a row may name a base that is not
        // registered.
        if (sc.Comp().FindClass(row.parent) != nullptr) {
          ASSERT_NE(cls->Parent, nullptr) << row.name;
          EXPECT_EQ(cls->Parent->Name.Name, upper(row.parent)) << row.name;
        }
        for (const visual::MemberRow& m : row.members) {
          ASSERT_NE(m.bind, nullptr) << row.name << "." << m.text;
          const front::TPSDelphiClassItem* item = cls->FindItem(upper(memberOf(m)));
          const std::string name = std::string(row.name) + "." + memberOf(m);
          // The lookup may answer with a member of an ancestor, so the owner is compared too: an
          // inherited namesake does not count as this class declaring the member.
          if (item != nullptr && &item->Owner() == cls) declared.insert(name);
          else leftOut.insert(name);
        }
      }
  };
  // An empty program will do, since the checks read the registered classes and not what the script
  // uses.
  p.s.Script = {"begin", "end."};
  ASSERT_TRUE(p.s.Compile());
  // The sets must be equal, so the test fails when another member drops out and also when one of
  // these becomes registered. The list has to follow either change.
  EXPECT_EQ(leftOut, (std::set<std::string>{"TForm.OleFormObject", "TForm.TileMode", "TForm.Icon",
                                            "TApplication.Icon", "TMenuItem.GetImageList", "TMenuItem.SubMenuImages",
                                            "TMenuItem.ImageIndex", "TMenu.ProcessMenuChar", "TMenu.Images",
                                            "TMenu.BiDiMode"}));

  std::set<std::string> unbound;
  for (const visual::Table* table : kTables)
    for (const visual::ClassRow& row : table->classes) {
      const vm::TPSRuntimeClass* cls = p.s.ClassImporter().FindClass(row.name);
      ASSERT_NE(cls, nullptr) << row.name;
      if (const vm::TPSRuntimeClass* parent = p.s.ClassImporter().FindClass(row.parent)) {
        EXPECT_EQ(cls->Parent(), parent) << row.name;
      }
      for (const visual::MemberRow& m : row.members) {
        const std::string name = std::string(row.name) + "." + memberOf(m);
        // Looks at the class's own members, the counterpart of the owner check in the first pass.
        const vm::TPSRuntimeClassMember* bound = cls->FindOwnMember(upper(memberOf(m)));
        // Equal flags mean the wrong kind: a method row (IsMethod true) bound as a property
        // (IsProperty true) is a gap, and so is a property row bound as a method. Members the
        // compiler left out need no binding.
        if (declared.contains(name) && (bound == nullptr || bound->IsProperty() == m.IsMethod())) unbound.insert(name);
      }
    }
  // The message is built only when the check fails, so begin() is not dereferenced on an empty
  // set.
  EXPECT_TRUE(unbound.empty()) << "first gap: " << *unbound.begin();
}

TEST(VisualImport, PartsSwitchedOffLeaveTheirClassesOutAndTheRestCompiles) {
  Plugins p;
  // The options are read while the plug-ins register their classes, so they are set before the
  // compile.
  p.controls.Options.EnableGraphics = false;
  p.forms.Options.EnableMenus = false;
  p.stdCtrls.Options.EnableExtCtrls = false;
  p.stdCtrls.Options.EnableButtons = false;
  p.s.Script = {"var B: TButton;", "begin", "  B := TButton.Create(nil);", "  B.Caption := 'x';", "  B.Free;", "end."};
  ASSERT_TRUE(p.s.Compile()) << (p.s.MessageCount() > 0 ? p.s.Message(0).FullText() : "");
  EXPECT_EQ(p.s.ClassImporter().FindClass("TFont"), nullptr);
  EXPECT_EQ(p.s.ClassImporter().FindClass("TMenuItem"), nullptr);
  EXPECT_EQ(p.s.ClassImporter().FindClass("TShape"), nullptr);
  EXPECT_EQ(p.s.ClassImporter().FindClass("TBitBtn"), nullptr);
  // TForm comes from the same plug-in as the menus and must survive their being switched off.
  EXPECT_NE(p.s.ClassImporter().FindClass("TForm"), nullptr);
  EXPECT_TRUE(p.s.Execute());

  // The members that name a class switched off are left out: a font is no property then.
  p.s.Script = {"var B: TButton;", "begin", "  B := TButton.Create(nil);", "  B.Font.Size := 3;", "end."};
  // The declaration and the Create line already compiled above, which leaves the Font line as the
  // cause of the failure.
  EXPECT_FALSE(p.s.Compile());
}

// What a person does to a control, as the widget set tells it: the keys and mouse events go through
// the adapters between the component layer's signatures and the script's event types.
std::string reported;
// Bound to the script as a template argument, so it can carry no state of its own and leaves the
// text in a global.
void report(std::string text) { reported = std::move(text); }
// Key and code are variables because the handlers may change them. The values they end with, and
// the bar's position, go into the hint, where the script can read them back.
void actOn(ui::TEdit* edit, ui::TScrollBar* bar) {
  char key = 'a';
  edit->KeyPress(key);
  uint16_t code = 65;
  // A shift state travels as a bit mask in which the bit number is the ordinal of the set member.
  edit->KeyDown(code, uint16_t(1u << ui::ssCtrl | 1u << ui::ssShift));
  edit->MouseDown(ui::mbRight, 0, 3, 4);
  edit->MouseMove(uint16_t(1u << ui::ssLeft), 5, 6);
  bar->ScrolledByUser(4, 70);  // scPosition
  edit->SetHint(std::string(1, key) + " " + std::to_string(code) + " " + std::to_string(bar->Position()));
}

TEST(VisualImport, KeyMouseAndScrollEventsReachScriptsInTheirDeclaredTypes) {
  Plugins p;
  script::TPSCustomPlugin host;
  // ActOn takes objects, so it is added in two halves: its declaration here for the compiler, its
  // function in OnExecImport2 for the run. Both must use the same name.
  host.OnCompileImport2 = [](script::TPSScript& sc) {
    sc.AddFunction<&report>("procedure Report(const S: string);");
    sc.Comp().AddDelphiFunction("procedure ActOn(Edit: TEdit; Bar: TScrollBar);");
  };
  host.OnExecImport2 = [](script::TPSScript& sc) { vm::RegisterHostObjectFunction<&actOn>(sc.Exec(), "ActOn"); };
  // Goes last, after the plug-ins that supply TEdit and TScrollBar, which the declaration of ActOn
  // names.
  p.s.Plugins.push_back(&host);
  // Most handlers log only when the set, button or scroll code arrives as sent, so a wrong
  // conversion shows as a missing piece of the log. Press, Down and Scroll also write to their var
  // parameter, to test the way back.
  p.s.Script = {R"(
    var E: TEdit; B: TScrollBar; Log: string;
    procedure Press(Sender: TObject; var Key: Char);
    begin
      Log := Log + 'press ' + Key + ';';
      Key := 'z';
    end;
    procedure Down(Sender: TObject; var Key: Word; Shift: TShiftState);
    begin
      if (ssCtrl in Shift) and (ssShift in Shift) and not (ssAlt in Shift) then Log := Log + 'down ' + IntToStr(Key) + ';';
      Key := 0;
    end;
    procedure Mouse(Sender: TObject; Button: TMouseButton; Shift: TShiftState; X, Y: Integer);
    begin
      if (Button = mbRight) and (Sender = E) then Log := Log + 'right ' + IntToStr(X) + ',' + IntToStr(Y) + ';';
    end;
    procedure Move(Sender: TObject; Shift: TShiftState; X, Y: Integer);
    begin
      if ssLeft in Shift then Log := Log + 'move ' + IntToStr(X) + ',' + IntToStr(Y) + ';';
    end;
    procedure Scroll(Sender: TObject; ScrollCode: TScrollCode; var ScrollPos: Integer);
    begin
      if ScrollCode = scPosition then Log := Log + 'scroll ' + IntToStr(ScrollPos) + ';';
      ScrollPos := ScrollPos + 1;
    end;
    begin
      E := TEdit.Create(nil);
      B := TScrollBar.Create(E);
      E.OnKeyPress := @Press;
      E.OnKeyDown := @Down;
      E.OnMouseDown := @Mouse;
      E.OnMouseMove := @Move;
      B.OnScroll := @Scroll;
      ActOn(E, B);
      Report(Log + E.Hint);
      E.Free;
    end.)"};
  ASSERT_TRUE(p.s.Compile()) << (p.s.MessageCount() > 0 ? p.s.Message(0).FullText() : "");
  ASSERT_TRUE(p.s.Execute()) << p.s.Exec().ExceptionText();
  // The log has the events in the order actOn raises them. The tail is the hint: 'a' became 'z',
  // 65 became 0, and 70 became 71 through the handler's increment.
  EXPECT_EQ(reported, "press a;down 65;right 3,4;move 5,6;scroll 70;z 0 71");
}

}  // namespace
}  // namespace ostrel::bindings

// The data-access plug-in against the table it is made from: every class with its parent on both
// sides, and every property declared but those whose type no plug-in registers.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "../../bindings/src/DBTable.h"
#include "ostrel/bindings/ClassesPlugin.h"
#include "ostrel/bindings/DBPlugin.h"
#include "ostrel/bindings/DateUtilsPlugin.h"
#include "ostrel/front/CompileTimeClasses.h"
#include "ostrel/script/Script.h"

namespace ostrel::bindings {
namespace {

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

TEST(DBImport, DeclaresAndBindsEveryClassUnderItsParent) {
  // In the runtime host's order: the classes plug-in and TDateTime come first.
  TPSImport_Classes classes;
  TPSImport_DateUtils dates;
  TPSImport_DB db;
  script::TPSScript s;
  s.Plugins = {&classes, &dates, &db};
  std::set<std::string> leftOut;
  s.OnCompile = [&](script::TPSScript& sc) {
    for (const db::ClassRow& row : db::kClasses) {
      front::TPSCompileTimeClass* cls = sc.Comp().FindClass(row.name);
      ASSERT_NE(cls, nullptr) << row.name;
      ASSERT_NE(cls->Parent, nullptr) << row.name;
      EXPECT_EQ(cls->Parent->Name.Name, upper(row.parent)) << row.name;
      for (const db::DbProperty& p : row.properties) {
        const front::TPSDelphiClassItem* item = cls->FindItem(upper(p.name));
        if (item == nullptr || &item->Owner() != cls) leftOut.insert(std::string(row.name) + "." + std::string(p.name));
      }
    }
  };
  s.Script = {"begin", "end."};
  ASSERT_TRUE(s.Compile());
  EXPECT_EQ(leftOut, (std::set<std::string>{"TDataSet.Designer", "TDataSet.FilterOptions", "TField.AsBCD",
                                            "TField.ValidChars", "TField.FieldKind", "TFieldDef.FieldClass",
                                            "TParam.AsFMTBCD", "TFMTBCDField.Value"}));

  for (const db::ClassRow& row : db::kClasses) {
    const vm::TPSRuntimeClass* cls = s.ClassImporter().FindClass(row.name);
    ASSERT_NE(cls, nullptr) << row.name;
    ASSERT_NE(cls->Parent(), nullptr) << row.name;
    EXPECT_EQ(cls->Parent()->Name(), upper(row.parent)) << row.name;
  }
}

}  // namespace
}  // namespace ostrel::bindings

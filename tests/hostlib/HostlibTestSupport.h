// Small helpers shared by the host-function tests.
#pragma once

#include <string>
#include <vector>

#include "ostrel/hostlib/PathFunctions.h"
#include "ostrel/ui/Strings.h"

namespace ostrel::test {

inline std::vector<std::string> itemsOf(const ui::TStrings& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list.Get(i));
  return out;
}

// Makes `folder` the current folder for a scope and goes back to the old one afterwards.
class InFolder {
public:
  explicit InFolder(const std::string& folder) : old_(hostlib::GetCurrentDir()) { hostlib::SetCurrentDir(folder); }
  ~InFolder() { hostlib::SetCurrentDir(old_); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

private:
  std::string old_;
};

}  // namespace ostrel::test

#pragma once

// Where each byte of the preprocessed text came from.
//
// The preprocessor writes every source byte to exactly one output byte (dropped bytes become
// blanks), and an included file's text is written in full where the include stands. The output is
// therefore a sequence of runs, each a contiguous piece of one visit of one source file. A visit
// records its file's line starts as offsets in the file's own text, so an output position maps to
// (file, offset in that file, row, column) through its run alone, however many files were included
// before it on the same line. The end of the output maps to the end of the main file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::front {

// One visit of one source file.
struct TPSLineInfo {
  std::string FileName;                    // as given back by the include callback
  std::uint32_t StartPos = 0;              // output offset where the visit began
  std::uint32_t EndPos = 0;                // output offset just past it, included files inside
  std::vector<std::uint32_t> LineOffsets;  // offset of each line's first byte in the file's text
};

struct TPSLineInfoResults {
  std::string Name;       // file name
  std::uint32_t Pos = 0;  // 0-based offset in that file's text
  std::uint32_t Row = 0;  // 1-based
  std::uint32_t Col = 0;  // 1-based
};

class TPSLineInfoList {
 public:
  std::size_t Count() const { return visits_.size(); }
  const TPSLineInfo& operator[](std::size_t i) const { return visits_[i]; }

  // Maps an output position. With an empty module name any file's position qualifies; otherwise
  // only positions inside a visit of the file of that name (letter case ignored). False when the
  // position lies in no such visit; `result` is then left unchanged.
  bool GetLineInfo(std::string_view moduleName, std::uint32_t pos, TPSLineInfoResults& result) const;

  // Building, in output order. BeginVisit starts the visit's first run at offset 0 of its file;
  // ContinueVisit starts a further run of it after an included file.
  void Clear();
  std::size_t BeginVisit(std::string fileName, std::uint32_t outPos);
  void AddLineOffset(std::size_t visit, std::uint32_t fileOffset);
  void ContinueVisit(std::size_t visit, std::uint32_t outPos, std::uint32_t fileOffset);
  void EndVisit(std::size_t visit, std::uint32_t outPos);

 private:
  struct Run {
    std::uint32_t outStart;  // the run ends where the next one starts, or at the output's end
    std::uint32_t visit;
    std::uint32_t fileStart;  // offset in the visit's file of the run's first byte
  };

  std::uint32_t RunEnd(std::size_t run) const;
  void Resolve(const Run& run, std::uint32_t pos, TPSLineInfoResults& result) const;

  std::vector<TPSLineInfo> visits_;
  std::vector<Run> runs_;
  std::uint32_t outputEnd_ = 0;
};

}  // namespace ostrel::front

#include "ostrel/front/LineInfo.h"

#include <algorithm>

#include "TextScan.h"

namespace ostrel::front {

void TPSLineInfoList::Clear() {
  visits_.clear();
  runs_.clear();
  outputEnd_ = 0;
}

std::size_t TPSLineInfoList::BeginVisit(std::string fileName, std::uint32_t outPos) {
  TPSLineInfo& visit = visits_.emplace_back();
  visit.FileName = std::move(fileName);
  visit.StartPos = visit.EndPos = outPos;
  const std::size_t index = visits_.size() - 1;
  ContinueVisit(index, outPos, 0);
  return index;
}

void TPSLineInfoList::AddLineOffset(std::size_t visit, std::uint32_t fileOffset) {
  visits_[visit].LineOffsets.push_back(fileOffset);
}

void TPSLineInfoList::ContinueVisit(std::size_t visit, std::uint32_t outPos, std::uint32_t fileOffset) {
  runs_.push_back(Run{outPos, static_cast<std::uint32_t>(visit), fileOffset});
  outputEnd_ = std::max(outputEnd_, outPos);
}

void TPSLineInfoList::EndVisit(std::size_t visit, std::uint32_t outPos) {
  visits_[visit].EndPos = outPos;
  outputEnd_ = std::max(outputEnd_, outPos);
}

std::uint32_t TPSLineInfoList::RunEnd(std::size_t run) const {
  return run + 1 < runs_.size() ? runs_[run + 1].outStart : outputEnd_;
}

void TPSLineInfoList::Resolve(const Run& run, std::uint32_t pos, TPSLineInfoResults& result) const {
  const TPSLineInfo& visit = visits_[run.visit];
  const std::uint32_t offset = run.fileStart + (pos - run.outStart);
  const auto& lines = visit.LineOffsets;
  // The row is the number of line starts at or before the offset; the first line starts at 0.
  const auto after = std::upper_bound(lines.begin(), lines.end(), offset);
  const std::uint32_t row = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(after - lines.begin()));
  const std::uint32_t lineStart = after == lines.begin() ? 0 : *(after - 1);
  result.Name = visit.FileName;
  result.Pos = offset;
  result.Row = row;
  result.Col = offset - lineStart + 1;
}

bool TPSLineInfoList::GetLineInfo(std::string_view moduleName, std::uint32_t pos,
                                  TPSLineInfoResults& result) const {
  if (runs_.empty() || pos > outputEnd_) return false;
  if (moduleName.empty()) {
    // Runs are in output order. An empty run (an empty included file) is followed by a run that
    // starts at the same offset, and the search takes the last run starting at or before `pos`.
    const auto it = std::upper_bound(runs_.begin(), runs_.end(), pos,
                                     [](std::uint32_t p, const Run& r) { return p < r.outStart; });
    Resolve(*(it - 1), pos, result);
    return true;
  }
  const std::string wanted = UpperCased(moduleName);
  for (std::size_t i = runs_.size(); i-- > 0;) {
    const Run& run = runs_[i];
    const TPSLineInfo& visit = visits_[run.visit];
    if (UpperCased(visit.FileName) != wanted) continue;
    const std::uint32_t end = RunEnd(i);
    // The end of a visit belongs to that visit's file (a position just past its last byte).
    if ((pos >= run.outStart && pos < end) || (pos == end && end == visit.EndPos)) {
      Resolve(run, pos, result);
      return true;
    }
  }
  return false;
}

}  // namespace ostrel::front

/*
 * Turns the directives in a script's comments and in its listing file into one Expectations
 * record, and cuts procedure listings out of a disassembly to compare with it. A single Reader
 * goes over both texts in turn and adds to the same record. Mistakes are collected as Problems and
 * do not stop the reading. Expected and actual listing lines both pass through normaliseBlanks, so
 * column widths do not matter.
 */
#include "Expectations.h"

namespace ostrel::conformance {
namespace {

// The views point into the text, which must outlive them. Text ending in a newline yields a last
// empty line, and empty text yields one empty line.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == text.size()) break;
    pos = end + 1;
  }
  return lines;
}

bool startsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Reads directives line by line. `commented` lines carry them after "//"; the lines of a listing
// file carry them bare.
class Reader {
public:
  explicit Reader(Expectations& out) : out_(out) {}

  // `where` names the text in messages, as in "script:12: ...". No listing block stays open from
  // one call to the next.
  void Read(std::string_view text, bool commented, std::string_view where) {
    int number = 0;
    for (std::string_view line : splitLines(text)) {
      ++number;
      std::string_view body;
      if (commented) {
        // A directive may follow code on its line: "WriteLn('a'); // expect: a".
        const size_t at = line.find("//");
        // Inside a block each script line needs its "//", even a blank one; the first without it
        // ends the block.
        if (at == std::string_view::npos) {
          if (listing_ != nullptr) Problem(where, number, "listing block not closed by \"end disasm\"");
          continue;
        }
        body = line.substr(at + 2);
        if (!body.empty() && body.front() == ' ') body.remove_prefix(1);
      } else {
        body = line;
      }
      Directive(body, where, number);
    }
    if (listing_ != nullptr) Problem(where, number, "listing block not closed by \"end disasm\"");
    listing_ = nullptr;
  }

private:
  // Also gives up the open listing, so that one unclosed block is reported once and not again at
  // the end of the text.
  void Problem(std::string_view where, int line, std::string text) {
    out_.Problems.push_back(std::string(where) + ":" + std::to_string(line) + ": " + text);
    listing_ = nullptr;
  }

  void Directive(std::string_view body, std::string_view where, int number) {
    const std::string_view t = trimmed(body);
    // Within a block every line is listing text, even one that looks like a directive.
    if (listing_ != nullptr) {
      if (t == "end disasm") {
        listing_ = nullptr;
      } else if (!t.empty()) {
        listing_->Lines.push_back(normaliseBlanks(t));
      }
      return;
    }
    if (startsWith(t, "disasm ")) {
      out_.Listings.push_back({std::string(trimmed(t.substr(7))), {}, number});
      // The pointer stays good because no listing is added to the vector while a block is open.
      listing_ = &out_.Listings.back();
      return;
    }
    if (startsWith(t, "answer:")) {
      std::string_view line = t.substr(7);
      if (!line.empty() && line.front() == ' ') line.remove_prefix(1);
      out_.Answers.emplace_back(line);
      return;
    }
    // Any comment that begins with "expect" is taken for a directive, so "// expected result" is
    // reported for its lack of a colon.
    if (!startsWith(t, "expect")) return;  // an ordinary comment
    const size_t colon = t.find(':');
    if (colon == std::string_view::npos) {
      Problem(where, number, "directive without ':'");
      return;
    }
    // Only the first colon separates: "expect warning: 3:9: text" gives the kind "warning" and the
    // value "3:9: text".
    const std::string_view kind = trimmed(t.substr(6, colon - 6));
    std::string_view value = t.substr(colon + 1);
    if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    if (kind.empty()) {
      // The output line keeps its inner and trailing blanks: "// expect: a  b".
      std::string_view raw = body.substr(body.find(':') + 1);
      if (!raw.empty() && raw.front() == ' ') raw.remove_prefix(1);
      out_.Output.emplace_back(raw);
    } else if (kind == "error") {
      if (out_.Error) Problem(where, number, "a compile stops at its first error; one \"expect error\" only");
      out_.Error = std::string(value);
    } else if (kind == "warning") {
      out_.Warnings.emplace_back(value);
    } else if (kind == "hint") {
      out_.Hints.emplace_back(value);
      // One expected hint makes the whole hint list count; "no hints" does the same with an empty
      // list.
      out_.HintsChecked = true;
    } else if (kind == "no hints") {
      out_.HintsChecked = true;
    } else if (kind == "runtime error") {
      out_.RuntimeError = std::string(value);
    } else {
      Problem(where, number, "unknown directive \"expect " + std::string(kind) + ":\"");
    }
  }

  Expectations& out_;
  GoldenListing* listing_ = nullptr;
};

}  // namespace

std::string normaliseBlanks(std::string_view line) {
  std::string out;
  bool blank = false;
  for (char c : trimmed(line)) {
    const bool isBlank = c == ' ' || c == '\t';
    if (isBlank && blank) continue;
    out.push_back(isBlank ? ' ' : c);
    blank = isBlank;
  }
  return out;
}

Expectations parseExpectations(std::string_view script, std::string_view listingFile) {
  Expectations out;
  Reader reader(out);
  reader.Read(script, true, "script");
  reader.Read(listingFile, false, "listing file");
  if (out.Error && (!out.Output.empty() || out.RuntimeError)) {
    out.Problems.push_back("a script that expects a compile error cannot expect a run");
  }
  // Answers alone do not count as an expectation, while "expect no hints:" does.
  if (out.Empty()) out.Problems.push_back("the script states no expectation");
  return out;
}

std::optional<std::vector<std::string>> procListing(std::string_view disassembly,
                                                    std::string_view proc) {
  std::optional<std::vector<std::string>> found;
  if (proc == "*") {
    found.emplace();
    for (std::string_view line : splitLines(disassembly)) {
      if (!line.empty() && line.front() != ';') found->push_back(normaliseBlanks(line));
    }
    return found;
  }
  // The quotes make the name match whole: "F" does not find "FIB".
  const std::string header = "export \"" + std::string(proc) + "\"";
  for (std::string_view line : splitLines(disassembly)) {
    // Table entries start in the first column and code lines are indented, which is how the end of
    // a procedure is recognised.
    const bool entry = !line.empty() && line.front() != ' ';
    if (found && entry) break;  // the next table entry ends the listing
    if (found) {
      if (!line.empty()) found->push_back(normaliseBlanks(line));
    } else if (startsWith(line, "proc ") && line.find(" internal ") != std::string_view::npos &&
               line.find(header) != std::string_view::npos) {
      // The header line itself is not kept. A procedure without code gives an empty list, not
      // nullopt.
      found.emplace();
    }
  }
  return found;
}

}  // namespace ostrel::conformance

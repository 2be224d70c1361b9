#include "ostrel/script/Script.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

namespace ostrel::script {

namespace {

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// Clears a flag on every way out of a scope.
class FlagGuard {
 public:
  explicit FlagGuard(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagGuard() { flag_ = false; }
  FlagGuard(const FlagGuard&) = delete;
  FlagGuard& operator=(const FlagGuard&) = delete;

 private:
  bool& flag_;
};

}  // namespace

// The executor with the component's notification-variant events.
class TPSScript::Executor final : public vm::TPSExec {
 public:
  explicit Executor(TPSScript& owner) : owner_(owner) {}

  void GetNotificationVariant(std::string_view name, void* variantOut) override {
    if (!owner_.OnGetNotificationVariant) throw EPSScriptException(kUnableToReadVariantText);
    owner_.OnGetNotificationVariant(owner_, name, variantOut);
  }
  void SetNotificationVariant(std::string_view name, const void* variant) override {
    if (!owner_.OnSetNotificationVariant) throw EPSScriptException(kUnableToWriteVariantText);
    owner_.OnSetNotificationVariant(owner_, name, variant);
  }

 private:
  TPSScript& owner_;
};

std::string JoinLines(const std::vector<std::string>& lines) {
  std::size_t size = 0;
  for (const std::string& line : lines) size += line.size() + 1;
  std::string text;
  text.reserve(size);
  for (const std::string& line : lines) {
    text += line;
    text += '\n';
  }
  return text;
}

TPSScript::TPSScript()
    : exec_(std::make_unique<Executor>(*this)), classImporter_(std::make_unique<vm::TPSRuntimeClassImporter>()) {
  classImporter_->AttachTo(*exec_);
  compiler_.OnUses = [this](front::TPSPascalCompiler& compiler, const std::string& unitName) {
    // Units other than the standard one are not provided by the component.
    return unitName == "SYSTEM" && ImportSystemUnit(compiler);
  };
  compiler_.OnExportCheck = [this](front::TPSPascalCompiler&, front::TPSInternalProcedure& proc,
                                   const std::string& decl) {
    if (!OnVerifyProc) return true;
    bool error = false;
    OnVerifyProc(*this, proc, decl, error);
    return !error;
  };
  // The compiler's own library is declared on demand like the plug-ins and the host's routines.
  compiler_.OnCanName = [this](front::TPSPascalCompiler&, std::string_view identifier) { return Names(identifier); };
}

TPSScript::~TPSScript() {
  // Script objects and bound members refer to the importer: unload first, then detach it from the
  // executor while both still exist.
  exec_->Unload();
  classImporter_.reset();
}

void TPSScript::ResetExecutor() {
  vm::TPSExec& exec = *exec_;
  exec.Unload();
  exec.ClearException();
  exec.ClearSpecialImporters();
  exec.ClearHostProcs();
  exec.RegisterBuiltins();
}

bool TPSScript::ImportSystemUnit(front::TPSPascalCompiler& compiler) {
  for (TPSPlugin* plugin : activePlugins_) plugin->CompOnUses(*this);
  for (TPSPlugin* plugin : activePlugins_) plugin->CompileImport1(*this);
  if (OnCompImport) OnCompImport(*this, compiler);
  for (TPSPlugin* plugin : activePlugins_) plugin->CompileImport2(*this);
  if (OnCompile) OnCompile(*this);
  return !compiler.HasError();
}

bool TPSScript::Preprocess(std::string source, std::string& output) {
  preprocessor_.Clear();
  for (const std::string& define : Defines) preprocessor_.Defines().push_back(define);
  preprocessor_.SetOnNeedFile([this](front::TPSPreProcessor&, const std::string& callingFile,
                                     std::string& fileName, std::string& text) {
    if (OnNeedFile && OnNeedFile(*this, callingFile, fileName, text)) return true;
    return OnFindUnknownFile && OnFindUnknownFile(*this, callingFile, fileName, text);
  });
  preprocessor_.SetOnProcessDirective(OnProcessDirective);
  preprocessor_.SetOnProcessUnknownDirective(OnProcessUnknownDirective);
  preprocessor_.SetMainFileName(MainFileName);
  preprocessor_.SetMainFile(std::move(source));
  const auto error = preprocessor_.TryPreProcess(MainFileName, output);
  // Read once: the compile that follows should not hold the script's text twice.
  preprocessor_.SetMainFile(std::string());
  if (error) {
    preprocessError_ = std::make_unique<front::TPSPascalCompilerMessages>();
    preprocessError_->Add(front::ToCompilerError(*error));
    return false;
  }
  return true;
}

void TPSScript::MapMessagePositions() {
  const front::TPSLineInfoList& lines = preprocessor_.CurrentLineInfo();
  for (std::size_t i = 0; i < compiler_.MsgCount(); ++i) {
    front::TPSPascalCompilerMessage& message = compiler_.Msg(i);
    front::TPSLineInfoResults found;
    if (lines.GetLineInfo(message.ModuleName(), message.Pos(), found)) {
      message.SetCustomPos(found.Pos, found.Row, found.Col);
      message.SetModuleName(std::move(found.Name));
    }
  }
}

namespace {

char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
uint64_t lengthBit(std::size_t length) { return uint64_t{1} << std::min<std::size_t>(length, 63); }
uint64_t initialBit(char c) { return uint64_t{1} << (static_cast<unsigned char>(upperAscii(c)) & 63); }

// Every identifier-shaped word of `text`, upper-cased: a superset of the names it can use. Read
// once per compile over the whole text, so it is kept to a table look-up per character and an
// allocation per distinct word.
template <class WordSet>
void CollectWords(std::string_view text, WordSet& words) {
  enum : unsigned char { kOther, kDigit, kLetter };
  static constexpr auto kClass = [] {
    std::array<unsigned char, 256> table{};
    for (int c = '0'; c <= '9'; ++c) table[c] = kDigit;
    for (int c = 'A'; c <= 'Z'; ++c) table[c] = table[c + 'a' - 'A'] = kLetter;
    table['_'] = kLetter;
    return table;
  }();
  const auto classOf = [&](std::size_t i) { return kClass[static_cast<unsigned char>(text[i])]; };
  std::string word;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char kind = classOf(i);
    if (kind == kOther) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < text.size() && classOf(i) != kOther) ++i;
    if (kind == kDigit) continue;  // a number's digits and letters ("1E5", "$FF") name nothing
    word.assign(text.substr(start, i - start));
    for (char& c : word) c = upperAscii(c);
    if (!words.contains(word)) words.insert(word);
  }
}

}  // namespace

bool TPSScript::Names(std::string_view identifier) const {
  if (namesEverything_) return true;
  if (identifier.empty() || (wordLengths_ & lengthBit(identifier.size())) == 0 ||
      (wordInitials_ & initialBit(identifier[0])) == 0)
    return false;
  // Plug-ins ask for hundreds of names on every compile: upper-cased on the stack, not the heap.
  char buffer[128];
  std::string longName;
  char* upper = buffer;
  if (identifier.size() > sizeof buffer) {
    longName.resize(identifier.size());
    upper = longName.data();
  }
  for (std::size_t i = 0; i < identifier.size(); ++i) upper[i] = upperAscii(identifier[i]);
  return words_.contains(std::string_view(upper, identifier.size()));
}

bool TPSScript::NamesAny(std::span<const std::string_view> names) const {
  return std::any_of(names.begin(), names.end(), [this](std::string_view name) { return Names(name); });
}

bool TPSScript::Compile() { return CompileText(JoinLines(Script)); }

bool TPSScript::CompileText(std::string source) {
  if (Running()) throw EPSScriptException(kEngineRunningText);
  ResetExecutor();
  loadPending_ = false;
  preprocessError_.reset();
  classImporter_ = std::make_unique<vm::TPSRuntimeClassImporter>();
  compiler_.CompilerOptions = CompilerOptions;
  // Cleared however the compile ends: a later AddFunction must see that no compile runs.
  FlagGuard compiling(compiling_);

  // The text comes first: with DeclareOnDemand what it names decides what is registered.
  std::string text;
  const bool preprocessed = !UsePreProcessor || Preprocess(std::move(source), text);
  if (!UsePreProcessor) text = std::move(source);
  words_.clear();
  // Reading the words of a long text costs more than declaring the whole library: such a script
  // gets everything.
  constexpr std::size_t kLongestScannedText = 256 * 1024;
  namesEverything_ = !DeclareOnDemand || text.size() > kLongestScannedText;
  wordLengths_ = wordInitials_ = 0;
  if (!namesEverything_) {
    CollectWords(text, words_);
    for (const std::string& word : words_) {
      wordLengths_ |= lengthBit(word.size());
      wordInitials_ |= initialBit(word[0]);
    }
  }
  activePlugins_.clear();
  for (TPSPlugin* plugin : Plugins)
    if (namesEverything_ || plugin->NeededBy(*this)) activePlugins_.push_back(plugin);

  for (TPSPlugin* plugin : activePlugins_) plugin->ExecImport1(*this);
  if (OnExecImport) OnExecImport(*this, *exec_, *classImporter_);
  for (TPSPlugin* plugin : activePlugins_) plugin->ExecImport2(*this);
  classImporter_->AttachTo(*exec_);
  for (TPSPlugin* plugin : activePlugins_) plugin->ExecOnUses(*this);
  if (!preprocessed) {
    compiler_.Clear();
    return false;
  }

  const bool ok = compiler_.Compile(std::move(text));
  if (UsePreProcessor) MapMessagePositions();
  if (!ok) return false;
  if (DeferLoad) {
    loadPending_ = true;
    return true;
  }
  return LoadCompiled();
}

bool TPSScript::LoadCompiled() {
  loadPending_ = false;
  // Loaded from the compiler's own container: a copy would only be thrown away after the load.
  const std::string_view container = compiler_.Output();
  if (container.empty()) return false;
  // The executor has no debugging variant yet: UseDebugInfo only decides nothing more for now.
  return exec_->LoadContainer(container);
}

bool TPSScript::Execute() {
  if (Running()) throw EPSScriptException(kEngineRunningText);
  if (loadPending_ && !LoadCompiled()) return false;
  if (OnExecute) OnExecute(*this);
  if (OnLine)
    exec_->SetInstructionHook([this](vm::TPSExec&) { OnLine(*this); });
  else
    exec_->SetInstructionHook(nullptr);
  bool ok = false;
  if (exec_->Status() != vm::stNotLoaded) ok = exec_->Run() && exec_->ExceptionCode() == vm::ErNoError;
  if (OnAfterExecute) OnAfterExecute(*this);
  return ok;
}

void TPSScript::Stop() {
  const vm::TPSStatus status = exec_->Status();
  if (status != vm::stRunning && status != vm::stPaused) throw EPSScriptException(kNotRunningText);
  exec_->RequestStop();
}

bool TPSScript::AddFunction(std::string_view declaration, TPSHostBinder bind) {
  if (!compiling_ || !compiler_.IsCompiling()) return false;
  front::TPSRegProc* proc = compiler_.AddDelphiFunction(declaration);
  if (proc == nullptr) return false;
  bind(*exec_, proc->Name.Name);
  return true;
}

vm::Slot* TPSScript::GetVariable(std::string_view name) const {
  return exec_->FindExportedVarSlot(UpperAscii(name));
}

bool TPSScript::SetVarToInstance(std::string_view name, void* handle) {
  vm::Slot* slot = GetVariable(name);
  if (slot == nullptr) return false;
  if (slot->Type != nullptr && slot->Type->BaseType == vm::tcClass) std::memcpy(slot->value(), &handle, sizeof handle);
  return true;
}

namespace {

// One statement record of the compiler's debug output.
struct StatementRecord {
  std::string_view fileName;
  std::uint32_t procNo = 0;
  std::uint32_t codePos = 0;  // where the statement's code starts in its routine
  std::uint32_t sourcePos = 0;
  std::uint32_t row = 0;
  std::uint32_t col = 0;
};

// Walks the statement records of a debug output, in the order written. The output holds routine
// name records (0x02 and 0x03, each a number and names up to 0x00) and statement records (0x04),
// and ends at a 0x00 with the global name tables; anything malformed ends the walk.
template <class Visit>
void ForEachStatement(std::string_view debug, Visit visit) {
  std::size_t at = 0;
  const auto u32 = [&](std::uint32_t& value) {
    if (debug.size() - at < 4) return false;
    value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(debug[at + i]);
    at += 4;
    return true;
  };
  while (at < debug.size()) {
    const char kind = debug[at++];
    std::uint32_t procNo = 0;
    if (kind == '\x02' || kind == '\x03') {
      const std::size_t end = debug.find('\0', at + 4);
      if (!u32(procNo) || end == std::string_view::npos) return;
      at = end + 1;
    } else if (kind == '\x04') {
      const std::size_t end = debug.find('\x01', at);
      if (end == std::string_view::npos) return;
      StatementRecord record;
      record.fileName = debug.substr(at, end - at);
      at = end + 1;
      if (!u32(record.procNo) || !u32(record.codePos) || !u32(record.sourcePos) || !u32(record.row) ||
          !u32(record.col))
        return;
      visit(record);
    } else {
      return;
    }
  }
}

}  // namespace

bool TPSScript::ErrorPosition(front::TPSLineInfoResults& where) const {
  if (exec_->ExceptionCode() == vm::ErNoError) return false;
  const std::uint32_t procNo = exec_->ExceptionProcNo();
  // The error's position is the end of the instruction that failed: the statement that holds it
  // is the last one to start before that, the innermost one among those starting there.
  const std::uint32_t end = exec_->ExceptionPos();
  std::string debug;
  if (!compiler_.GetDebugOutput(debug)) return false;
  std::optional<StatementRecord> found;
  ForEachStatement(debug, [&](const StatementRecord& record) {
    if (record.procNo == procNo && record.codePos < end && (!found || record.codePos >= found->codePos))
      found = record;
  });
  if (!found) return false;
  if (UsePreProcessor && preprocessor_.CurrentLineInfo().GetLineInfo("", found->sourcePos, where)) return true;
  where.Name = found->fileName.empty() ? MainFileName : std::string(found->fileName);
  where.Pos = found->sourcePos;
  where.Row = found->row;
  where.Col = found->col;
  return true;
}

std::size_t TPSScript::MessageCount() const {
  return preprocessError_ ? preprocessError_->Count() : compiler_.MsgCount();
}

const front::TPSPascalCompilerMessage& TPSScript::Message(std::size_t i) const {
  return preprocessError_ ? (*preprocessError_)[i] : compiler_.Msg(i);
}

}  // namespace ostrel::script

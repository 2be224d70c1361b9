#include "ostrel/script/Script.h"

#include <cstring>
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
  std::string text;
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
  for (TPSPlugin* plugin : Plugins) plugin->CompOnUses(*this);
  for (TPSPlugin* plugin : Plugins) plugin->CompileImport1(*this);
  if (OnCompImport) OnCompImport(*this, compiler);
  for (TPSPlugin* plugin : Plugins) plugin->CompileImport2(*this);
  if (OnCompile) OnCompile(*this);
  return !compiler.HasError();
}

bool TPSScript::Preprocess(std::string& output) {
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
  preprocessor_.SetMainFile(JoinLines(Script));
  if (auto error = preprocessor_.TryPreProcess(MainFileName, output)) {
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

bool TPSScript::Compile() {
  if (Running()) throw EPSScriptException(kEngineRunningText);
  ResetExecutor();
  loadPending_ = false;
  preprocessError_.reset();
  classImporter_ = std::make_unique<vm::TPSRuntimeClassImporter>();

  for (TPSPlugin* plugin : Plugins) plugin->ExecImport1(*this);
  if (OnExecImport) OnExecImport(*this, *exec_, *classImporter_);
  for (TPSPlugin* plugin : Plugins) plugin->ExecImport2(*this);
  classImporter_->AttachTo(*exec_);
  for (TPSPlugin* plugin : Plugins) plugin->ExecOnUses(*this);

  compiler_.CompilerOptions = CompilerOptions;
  bool ok;
  {
    // Cleared however the compile ends: a later AddFunction must see that no compile runs.
    FlagGuard compiling(compiling_);
    if (UsePreProcessor) {
      std::string text;
      if (!Preprocess(text)) {
        compiler_.Clear();
        return false;
      }
      ok = compiler_.Compile(text);
      MapMessagePositions();
    } else {
      ok = compiler_.Compile(JoinLines(Script));
    }
  }
  if (!ok) return false;
  if (DeferLoad) {
    loadPending_ = true;
    return true;
  }
  return LoadCompiled();
}

bool TPSScript::LoadCompiled() {
  loadPending_ = false;
  std::string container;
  if (!compiler_.GetOutput(container)) return false;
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

std::size_t TPSScript::MessageCount() const {
  return preprocessError_ ? preprocessError_->Count() : compiler_.MsgCount();
}

const front::TPSPascalCompilerMessage& TPSScript::Message(std::size_t i) const {
  return preprocessError_ ? (*preprocessError_)[i] : compiler_.Msg(i);
}

}  // namespace ostrel::script

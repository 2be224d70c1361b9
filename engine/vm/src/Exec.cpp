/*
 * Sets up, looks up and tears down the executor's state around the run loop. Registered handlers
 * and importers wait until BindExternal matches a procedure record against them; a host
 * procedure's handler and data are copied into the record, so clearing the registrations later
 * leaves bound records as they are. Loaded state ends in Unload, which the destructor shares and
 * whose order matters, since finalising a value may call host code.
 */
#include "ostrel/vm/Exec.h"

#include <stdexcept>

#include "ExecInternal.h"
#include "ostrel/vm/Values.h"

namespace ostrel::vm {
namespace {

// Only a to z change; other bytes, accented letters included, stay.
std::string upperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace

TPSExec::TPSExec() {
  // By-reference slots anywhere may designate call-stack slots; they are checked against it.
  globals_.SetViewStack(&callStack_);
  temps_.SetViewStack(&callStack_);
  RegisterBuiltins();
}

TPSExec::~TPSExec() {
  // Unload returns at once while a run is marked, which would skip the whole teardown here.
  inRun_ = false;
  TPSExec::Unload();
}

size_t TPSExec::TranslatedProcCount() const {
  size_t count = 0;
  // Records of called procedures are created empty, so only those with a run count as translated.
  for (const auto& tp : translated_) count += tp != nullptr && !tp->runs.empty();
  return count;
}

size_t TPSExec::TranslatedBytes() const {
  size_t total = translated_.capacity() * sizeof(translated_[0]);
  for (const auto& tp : translated_)
    if (tp != nullptr) total += tp->bytes();
  return total;
}

void TPSExec::Unload() {
  if (inRun_) return;  // rule 5
  // Weak pointers from LoadToken expire here; the next call makes a new token.
  loadToken_.reset();
  // Rule 1: values first (finalising one may call into host code), resources last.
  frames_.clear();
  current_ = nullptr;
  currentProc_ = nullptr;
  currentProcNo_ = kNoPosition;
  currentPos_ = kNoPosition;
  resumeAt_ = nullptr;
  runEnded_ = false;
  callStack_.Clear();
  translated_.clear();  // pooled constants are values too
  temps_.Clear();
  globals_.Clear();
  exportedVars_.clear();
  procs_.clear();
  // Rule 2: last-to-first.
  while (!types_.empty()) types_.pop_back();

  std::vector<Resource> resources;
  // Swapped out first, so a release callback that attaches or detaches changes resources_ and not
  // the list being walked.
  resources.swap(resources_);
  for (auto it = resources.rbegin(); it != resources.rend(); ++it) it->release(*this, it->data);

  pcharTexts_.clear();
  mainProc_ = kNoMainProc;
  version_ = 0;
  status_ = stNotLoaded;
  frameBase_ = kNoPosition;
}

std::weak_ptr<TPSExec* const> TPSExec::LoadToken() {
  if (!loadToken_) loadToken_ = std::make_shared<TPSExec* const>(this);
  return loadToken_;
}

void TPSExec::ResetGlobals() {
  if (status_ != stLoaded || inRun_) return;
  callStack_.Clear();
  temps_.Clear();
  for (size_t i = 0; i < globals_.Count(); ++i) {
    Slot* s = globals_[i];
    // The slot keeps its address and type, which translated operands have stored; only its value
    // starts afresh.
    finalizeValue(s->value(), s->Type);
    initValues(s->value(), s->Type);
  }
}

const TPSTypeRec* TPSExec::FirstTypeOfCode(TypeCode code) const {
  for (const auto& t : types_)
    if (t->BaseType == code) return t.get();
  return nullptr;
}

int64_t TPSExec::FindExportedVar(std::string_view name) const {
  const uint32_t h = nameHash(name);
  // Searched from the back, so the latest of two equal names wins; the name comparison settles
  // hash collisions.
  for (auto it = exportedVars_.rbegin(); it != exportedVars_.rend(); ++it)
    if (it->NameHash == h && it->Name == name) return it->VarIndex;
  return -1;
}

Slot* TPSExec::FindExportedVarSlot(std::string_view name) const {
  const int64_t i = FindExportedVar(name);
  return i < 0 ? nullptr : GlobalVarSlot(size_t(i));
}

void TPSExec::RegisterHostProc(std::string_view name, TPSCallHandler handler, void* data1,
                               void* data2) {
  hostProcs_[upperAscii(name)] = HostProc{handler, data1, data2, false, {}};
}

void TPSExec::RegisterHostProc(std::string_view name, TPSCallHandler handler, void* data1,
                               void* data2, std::string requiredModes) {
  hostProcs_[upperAscii(name)] = HostProc{handler, data1, data2, true, std::move(requiredModes)};
}

void TPSExec::ClearHostProcs() { hostProcs_.clear(); }

void TPSExec::RegisterSpecialImporter(std::string_view prefix, TPSSpecialImporter importer,
                                      void* user) {
  specialImporters_.push_back({std::string(prefix), nameHash(prefix), importer, user});
}

void TPSExec::ClearSpecialImporters() { specialImporters_.clear(); }

void TPSExec::UnregisterSpecialImporter(TPSSpecialImporter importer, void* user) {
  std::erase_if(specialImporters_,
                [&](const SpecialImporter& e) { return e.importer == importer && e.user == user; });
}

void TPSExec::RegisterAttributeType(std::string_view typeName, TPSAttributeHandler handler) {
  attributeTypes_.push_back({std::string(typeName), nameHash(typeName), std::move(handler)});
}

bool TPSExec::BindExternal(TPSExternalProcRec& proc) {
  if (!proc.Name.empty()) {
    // Keys were upper-cased on registration and Name is used as it stands, so it must already be
    // upper case to match.
    auto it = hostProcs_.find(proc.Name);
    if (it == hostProcs_.end()) return false;
    if (it->second.checked && proc.Declaration != it->second.requiredModes) return false;
    proc.CallHandler = it->second.handler;
    proc.BinderData1 = it->second.data1;
    proc.BinderData2 = it->second.data2;
    return true;
  }
  const std::string_view decl = proc.Declaration;
  const size_t colon = decl.find(':');
  // With "dll:a.b" the prefix is "dll"; without a colon the whole declaration is the prefix.
  const std::string_view prefix = colon == std::string_view::npos ? decl : decl.substr(0, colon);
  const uint32_t h = nameHash(prefix);
  for (auto it = specialImporters_.rbegin(); it != specialImporters_.rend(); ++it) {
    // The latest importer is asked first, and an empty prefix matches whatever declaration reaches
    // it; a false result passes the procedure on to the next.
    if (!it->prefix.empty() && (it->hash != h || it->prefix != prefix)) continue;
    if (it->importer(*this, proc, it->user)) return true;
  }
  return false;
}

void TPSExec::AttachResource(TPSResourceRelease release, void* data) {
  resources_.push_back({release, data});
}

bool TPSExec::DetachResource(void* data) {
  for (auto it = resources_.rbegin(); it != resources_.rend(); ++it) {
    if (it->data == data) {
      // A reverse iterator's base lies one element past it, hence the step forward; the release
      // function is not called.
      resources_.erase(std::next(it).base());
      return true;
    }
  }
  return false;
}

void* TPSExec::FindResourceByRelease(TPSResourceRelease release) const {
  for (const auto& r : resources_)
    if (r.release == release) return r.data;
  return nullptr;
}

void TPSExec::SetException(TIFException code, std::string param, uint32_t procNo, uint32_t pos) {
  // Only records the error; unlike RaiseScriptError it asks for no unwinding.
  exception_ = TPSExceptionInfo{code, std::move(param), procNo, pos, {}};
}

const char* TPSExec::InternPChar(std::string_view text) {
  if (text.empty()) return "";
  // Equal texts share one stored string, whose pointer holds until Unload clears the set.
  return pcharTexts_.emplace(text).first->c_str();
}

void TPSExec::GetNotificationVariant(std::string_view, void*) {
  throw std::runtime_error("Unable to read variant");
}

void TPSExec::SetNotificationVariant(std::string_view, const void*) {
  throw std::runtime_error("Unable to write variant");
}

}  // namespace ostrel::vm

// Loading a container into an executor: the run-time records built from the reader's entries.
#include <new>
#include <stdexcept>

#include "ostrel/vm/ContainerReader.h"
#include "ostrel/vm/Exec.h"
#include "ostrel/vm/Values.h"

namespace ostrel::vm {

// Appends one run-time record to the executor for each type, procedure and variable the reader
// announces. Entries refer to types by index, so the order of arrival must be kept. A returned
// error makes LoadContainer discard the whole load.
class ContainerLoader final : public ContainerVisitor {
public:
  explicit ContainerLoader(TPSExec& exec) : exec_(exec) {}

  ContainerError OnHeader(const ContainerHeader& h) override {
    exec_.version_ = h.Version;
    mainProc_ = h.MainProc;
    return {};
  }

  ContainerError OnType(const TypeEntry& e) override {
    auto& types = exec_.types_;
    std::unique_ptr<TPSTypeRec> rec = newTypeRec(e.Code);
    switch (e.Code) {
      case tcRecord: {
        auto* r = static_cast<TPSTypeRec_Record*>(rec.get());
        r->FieldTypes.reserve(e.FieldTypes.size());
        // Referenced types must already be in the list. The raw pointers stay valid as the list
        // grows, because each record is a separate heap object.
        for (uint32_t f : e.FieldTypes) r->FieldTypes.push_back(types[f].get());
        break;
      }
      case tcArray:
        static_cast<TPSTypeRec_Array*>(rec.get())->ElementType = types[e.ElementType].get();
        break;
      case tcStaticArray: {
        auto* a = static_cast<TPSTypeRec_StaticArray*>(rec.get());
        a->ElementType = types[e.ElementType].get();
        a->ElementCount = e.ElementCount;
        a->LowBound = e.LowBound;
        break;
      }
      case tcSet:
        static_cast<TPSTypeRec_Set*>(rec.get())->BitCount = e.BitCount;
        break;
      case tcClass:
        static_cast<TPSTypeRec_Class*>(rec.get())->ClassName = e.Text;
        break;
      case tcInterface:
        static_cast<TPSTypeRec_Interface*>(rec.get())->InterfaceGuid = e.InterfaceGuid;
        break;
      case tcProcPtr:
        static_cast<TPSTypeRec_ProcPtr*>(rec.get())->ParamModes = e.Text;
        break;
      default:
        break;
    }
    rec->ExportName = e.ExportName;
    rec->NameHash = nameHash(e.ExportName);
    // Runs after the switch, since the size of a record or static array depends on the members
    // filled in there.
    const bool fits = rec->ComputeSize();
    types.push_back(std::move(rec));
    if (!fits) return {erOutOfMemory, {}};
    // Attributes that follow are added to this type until another type or procedure is announced.
    attributes_ = &types.back()->Attributes;
    return {};
  }

  ContainerError OnProc(const ProcEntry& e) override {
    auto& procs = exec_.procs_;
    if (e.External) {
      auto rec = std::make_unique<TPSExternalProcRec>();
      rec->ProcNo = e.Index;
      rec->Name = e.Name;
      rec->Declaration = e.Declaration;
      // Taken before the move, which leaves rec empty. The record is already in the list when
      // BindExternal sees it.
      TPSExternalProcRec& ref = *rec;
      procs.push_back(std::move(rec));
      attributes_ = &ref.Attributes;
      if (!exec_.BindExternal(ref))
        return {erCannotImport, std::string(e.Name.empty() ? e.Declaration : e.Name)};
      return {};
    }
    auto rec = std::make_unique<TPSInternalProcRec>();
    rec->ProcNo = e.Index;
    rec->CodeLength = static_cast<uint32_t>(e.Code.size());
    rec->Code = std::make_unique<uint8_t[]>(e.Code.size());
    // The code is copied, so the procedure does not depend on the container's bytes after loading.
    std::copy(e.Code.begin(), e.Code.end(), rec->Code.get());
    rec->ExportName = e.ExportName;
    rec->ExportNameHash = nameHash(e.ExportName);
    rec->ExportDeclaration = e.ExportDeclaration;
    attributes_ = &rec->Attributes;
    procs.push_back(std::move(rec));
    return {};
  }

  ContainerError OnAttribute(const AttributeEntry& e) override {
    TPSRuntimeAttribute attr;
    attr.TypeName = e.TypeName;
    attr.TypeNameHash = nameHash(e.TypeName);
    attr.Values.reserve(e.Values.size());
    for (const AttributeValueEntry& v : e.Values) {
      const TPSTypeRec* type = exec_.types_[v.TypeIndex].get();
      // The value is first created with its type, then the decoder fills its storage in place.
      attr.Values.emplace_back(type);
      TPSAttributeValue& value = attr.Values.back();
      size_t consumed = 0;
      // The reader has measured the value, so decoding cannot come up short.
      decodeConstant(type, true, v.Encoded, value.data(), consumed, &value.pcharText());
    }
    // Stored before the handlers run, so they receive the attribute kept in the executor, not a
    // temporary.
    attributes_->push_back(std::move(attr));
    TPSRuntimeAttribute& stored = attributes_->back();

    // Handlers of this attribute type, from the last registered to the first.
    const auto& handlers = exec_.attributeTypes_;
    // The test uses the old i and the body the reduced one: with two handlers it visits 1, then 0,
    // and with none it stops at once without wrapping below zero.
    for (size_t i = handlers.size(); i-- > 0;) {
      const auto& h = handlers[i];
      // The hash is a quick filter; the name comparison settles collisions.
      if (h.hash != stored.TypeNameHash || h.name != stored.TypeName) continue;
      // Cleared so that an error code found after a refusal comes from this handler and not an
      // earlier one.
      exec_.ClearException();
      if (!h.handler(exec_, stored.TypeName, stored, i)) {
        // A handler that refuses without recording an error still fails the load, as an internal
        // error. One that accepts lets the next matching handler run.
        if (exec_.ExceptionCode() == ErNoError) return {ErInternalError, {}};
        return {exec_.ExceptionCode(), exec_.ExceptionParam()};
      }
    }
    return {};
  }

  ContainerError OnVar(const VarEntry& e) override {
    const TPSTypeRec* type = exec_.types_[e.TypeIndex].get();
    // Each variable takes a slot, exported or not; only exported ones get a name entry as well.
    if (exec_.globals_.Push(type) == nullptr) return {erOutOfMemory, {}};
    if (e.Exported)
      exec_.exportedVars_.push_back({std::string(e.ExportName), nameHash(e.ExportName), e.Index});
    return {};
  }

  uint32_t mainProc() const { return mainProc_; }

private:
  TPSExec& exec_;
  TPSRuntimeAttributes* attributes_ = nullptr;  // of the entry announced last
  uint32_t mainProc_ = kNoMainProc;
};

bool TPSExec::LoadContainer(std::string_view container) {
  if (inRun_) return false;  // rule 5 of Exec.h: nothing the run uses goes away under it
  // Starts from an empty executor, so that the indices in the container match positions in the
  // lists.
  Unload();
  ClearException();
  ContainerLoader loader(*this);
  ContainerError error;
  // The two memory exceptions derive from std::exception and must be caught ahead of it to be
  // reported as out of memory.
  try {
    error = readContainer(
        std::span(reinterpret_cast<const uint8_t*>(container.data()), container.size()), loader);
  } catch (const std::bad_alloc&) {
    error = {erOutOfMemory, {}};
  } catch (const std::length_error&) {
    error = {erOutOfMemory, {}};
  } catch (const std::exception& e) {  // thrown by a host importer or attribute handler
    error = {erException, e.what()};
  } catch (...) {
    error = {erException, {}};
  }
  if (error) {
    // Removes the records added before the failure. The error is recorded after this step.
    Unload();
    SetException(error.Code, std::move(error.Param));
    return false;
  }
  // Taken over only once the whole container has been accepted.
  mainProc_ = loader.mainProc();
  status_ = stLoaded;
  ClearException();  // a handler may have recorded an error it then did not insist on
  return true;
}

}  // namespace ostrel::vm

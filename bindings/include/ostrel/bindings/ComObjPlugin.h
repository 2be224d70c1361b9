#pragma once

// The COM helpers as a plug-in of the script component: the types HResult, TGUID, TCLSID and TIID,
// and OleCheck, StringToGUID, CreateComObject, CreateOleObject and GetActiveOleObject.
//
// There is no COM on this platform. The GUID routines work: StringToGUID reads the braced text
// form ("{6F9619FF-8B86-4011-B42D-00C04FC964FF}", hex digits in either case), anything else is the
// script exception "'<text>' is not a valid GUID value"; OleCheck raises "OLE error XXXXXXXX" for
// a negative (failure) HResult. Creating or getting a COM or OLE object is the script exception
// "<routine>: COM is not available on this platform".

#include "ostrel/script/Plugin.h"

namespace ostrel::bindings {

class TPSImport_ComObj : public script::TPSPlugin {
 public:
  void CompileImport1(script::TPSScript& script) override;
};

}  // namespace ostrel::bindings

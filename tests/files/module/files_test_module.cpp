// A stand-in for a plug-in: a shared object with its own resources and module
// state, reached through C exports the way a host reaches a plug-in.
#include <windows.h>

#include "afxstate.h"

#include <stdexcept>

namespace {

const VT_STRINGRES g_strings[] = {
    {100, "module string"},
    {101, "模組"},
};
const VT_RESOURCES g_resources = {g_strings, 2, nullptr, 0, nullptr, 0};

}  // namespace

VT_REGISTER_RESOURCES(g_resources)

extern "C" {

// The module's own state, as its exports switch to it.
VT_API AFX_MODULE_STATE* FilesTestModuleState() { return AfxGetStaticModuleState(); }

// The instance handle of this object, found from an address inside it.
VT_API HINSTANCE FilesTestModuleInstance() { return VtInstanceFromAddress(&g_resources); }

// An export as a plug-in writes it: switch state, load string 100 through the
// current resource handle, and report which state was current inside.
VT_API int FilesTestModuleLoadString(char* buf, int n, AFX_MODULE_STATE** ppInside) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (ppInside != nullptr) *ppInside = AfxGetModuleState();
    return LoadString(AfxGetResourceHandle(), 100, buf, n);
}

// Throws out of a managed scope; the caller checks that its state came back.
VT_API void FilesTestModuleThrow() {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    throw std::runtime_error("thrown inside the module's state");
}

}  // extern "C"

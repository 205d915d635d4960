// COM stand-in: per-thread initialisation counts, the task allocator and object creation.
#include <malloc.h>

#include <cstdlib>

#include "objbase.h"
#include "shell_internal.h"
#include "shlobj.h"

namespace {

// Per-thread count of CoInitializeEx calls not yet balanced by CoUninitialize; t_mode keeps the
// apartment bit from the call that raised it from zero.
thread_local int t_init_count = 0;
thread_local DWORD t_mode = 0;

class TaskMalloc final : public IMalloc {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IMalloc) {
            *ppv = static_cast<IMalloc*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The allocator lives as long as the program.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    void* Alloc(SIZE_T cb) override { return CoTaskMemAlloc(cb); }
    void* Realloc(void* pv, SIZE_T cb) override { return CoTaskMemRealloc(pv, cb); }
    void Free(void* pv) override { CoTaskMemFree(pv); }
    SIZE_T GetSize(void* pv) override { return pv ? malloc_usable_size(pv) : (SIZE_T)-1; }
    // -1 for any non-null pointer is IMalloc's "cannot tell" answer; 0 for null.
    int DidAlloc(void* pv) override { return pv ? -1 : 0; }
    void HeapMinimize() override {}
};

TaskMalloc g_malloc;

}  // namespace

HRESULT CoInitializeEx(LPVOID, DWORD dwCoInit) {
    // Only the apartment bit is compared, so other flags never count as a mode change. Example:
    // CoInitialize, then CoInitializeEx(nullptr, 0) on the same thread, returns RPC_E_CHANGED_MODE
    // and leaves the count at 1.
    DWORD mode = dwCoInit & COINIT_APARTMENTTHREADED;
    if (t_init_count > 0 && mode != t_mode) return RPC_E_CHANGED_MODE;
    t_mode = mode;
    // The first call on a thread gives S_OK and later ones give S_FALSE. Each successful call,
    // S_FALSE included, needs its own CoUninitialize.
    return t_init_count++ == 0 ? S_OK : S_FALSE;
}

HRESULT CoInitialize(LPVOID pvReserved) { return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED); }

void CoUninitialize() {
    // Extra calls are ignored, so the count never drops below zero.
    if (t_init_count > 0) --t_init_count;
}

HRESULT OleInitialize(LPVOID pvReserved) { return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED); }
void OleUninitialize() { CoUninitialize(); }

// A zero-size request is raised to one byte, so asking for 0 bytes still gets a real block.
LPVOID CoTaskMemAlloc(SIZE_T cb) { return std::malloc(cb ? cb : 1); }
LPVOID CoTaskMemRealloc(LPVOID pv, SIZE_T cb) { return std::realloc(pv, cb ? cb : 1); }
void CoTaskMemFree(LPVOID pv) { std::free(pv); }

HRESULT CoGetMalloc(DWORD, LPMALLOC* ppMalloc) {
    if (!ppMalloc) return E_POINTER;
    *ppMalloc = &g_malloc;
    return S_OK;
}

HRESULT SHGetMalloc(LPMALLOC* ppMalloc) { return CoGetMalloc(1, ppMalloc); }

HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // The shell link is the only class created here, and only when the in-process server is
    // allowed.
    if (rclsid != CLSID_ShellLink || !(dwClsContext & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
    if (pUnkOuter) return CLASS_E_NOAGGREGATION;
    IUnknown* obj = shell::new_shell_link();
    if (!obj) return E_OUTOFMEMORY;
    HRESULT hr = obj->QueryInterface(riid, ppv);
    // Drops the reference taken at creation. On success, the one QueryInterface put in *ppv is
    // left for the caller to release.
    obj->Release();
    return hr;
}

// COM stand-in: initialisation, object creation, interfaces and reference counts.
#include <gtest/gtest.h>

#include <thread>

#include "objbase.h"
#include "shlobj.h"

namespace {

// Runs on its own thread so the counts start fresh: OleInitialize after CoInitialize returns
// S_FALSE, asking for multithreaded mode then returns RPC_E_CHANGED_MODE, and after the balancing
// uninitialise calls multithreaded mode succeeds.
TEST(Com, InitialisationCountsPerThread) {
    std::thread t([] {
        EXPECT_EQ(S_OK, CoInitialize(nullptr));
        EXPECT_EQ(S_FALSE, OleInitialize(nullptr));
        EXPECT_EQ(RPC_E_CHANGED_MODE, CoInitializeEx(nullptr, COINIT_MULTITHREADED));
        OleUninitialize();
        CoUninitialize();
        EXPECT_EQ(S_OK, CoInitializeEx(nullptr, COINIT_MULTITHREADED));
        CoUninitialize();
    });
    t.join();
}

// Only the shell link in-process can be created; p starts non-null to prove a failure clears the
// output, and aggregation is refused with CLASS_E_NOAGGREGATION.
TEST(Com, CreatesOnlyTheShellLinkInProcess) {
    void* p = (void*)1;
    const CLSID other = {0x12345678, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
    EXPECT_EQ(REGDB_E_CLASSNOTREG, CoCreateInstance(other, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &p));
    EXPECT_EQ(nullptr, p);
    EXPECT_EQ(REGDB_E_CLASSNOTREG, CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, &p));
    EXPECT_EQ(E_NOINTERFACE, CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IStream, &p));
    EXPECT_EQ(nullptr, p);

    IUnknown* unk = nullptr;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_ALL, IID_IUnknown, (void**)&unk));
    EXPECT_EQ(CLASS_E_NOAGGREGATION, CoCreateInstance(CLSID_ShellLink, unk, CLSCTX_INPROC_SERVER, IID_IUnknown, &p));
    EXPECT_EQ(0u, unk->Release());
}

// Both IUnknown pointers must be equal, and each successful QueryInterface adds one reference,
// which the Release results count down.
TEST(Com, InterfacesOfTheLinkShareOneIdentityAndCount) {
    IShellLinkA* sl = nullptr;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, (void**)&sl));
    IPersistFile* pf = nullptr;
    ASSERT_EQ(S_OK, sl->QueryInterface(IID_IPersistFile, (void**)&pf));
    IUnknown *u1 = nullptr, *u2 = nullptr;
    ASSERT_EQ(S_OK, sl->QueryInterface(IID_IUnknown, (void**)&u1));
    ASSERT_EQ(S_OK, pf->QueryInterface(IID_IUnknown, (void**)&u2));
    EXPECT_EQ(u1, u2);
    CLSID clsid{};
    EXPECT_EQ(S_OK, pf->GetClassID(&clsid));
    EXPECT_TRUE(clsid == CLSID_ShellLink);
    void* none = (void*)1;
    EXPECT_EQ(E_NOINTERFACE, pf->QueryInterface(IID_IMalloc, &none));
    EXPECT_EQ(nullptr, none);
    // Four references now: sl, pf, u1, u2.
    EXPECT_EQ(3u, u1->Release());
    EXPECT_EQ(2u, u2->Release());
    EXPECT_EQ(1u, pf->Release());
    EXPECT_EQ(0u, sl->Release());
}

// A zero-byte block is still non-null, and IMalloc from SHGetMalloc must report and free blocks
// from CoTaskMemAlloc; freeing null is accepted.
TEST(Com, TaskAllocator) {
    void* p = CoTaskMemAlloc(0);
    ASSERT_NE(nullptr, p);
    p = CoTaskMemRealloc(p, 100);
    ASSERT_NE(nullptr, p);
    IMalloc* m = nullptr;
    ASSERT_EQ(S_OK, SHGetMalloc(&m));
    EXPECT_GE(m->GetSize(p), 100u);
    m->Free(p);
    CoTaskMemFree(nullptr);
    m->Release();
}

}  // namespace

/*
 * Covers the COM basics and two security calls: per-thread initialisation, creating objects
 * through a registered class, BSTR strings, the administrator check and the signature check.
 * Counter is a small object that counts its living instances, so the first test can see leaks as
 * well as return codes. That test depends on its order, since creating an object is tried before,
 * during and after the time COM is initialised.
 */
#include "platform/shell/objbase.h"
#include "platform/shell/securitybaseapi.h"
#include "platform/shell/shobjidl.h"
#include "platform/shell/wintrust.h"

#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>

namespace platform_com_test {

namespace {

// {6A0D5E4B-1C0F-4E1A-9B44-5D7A2C1E0F01}: a class of the test's own.
constexpr CLSID kCounterClass = {0x6A0D5E4B, 0x1C0F, 0x4E1A, {0x9B, 0x44, 0x5D, 0x7A, 0x2C, 0x1E, 0x0F, 0x01}};

// Goes up in the constructor and down at the last Release, so a value of 0 means no Counter has
// leaked.
int g_liveCounters = 0;

// Starts with one reference, which belongs to whoever made it, and deletes itself when the last
// one is released.
struct Counter final : IUnknown {
    ULONG refs = 1;
    Counter() { ++g_liveCounters; }
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!(riid == IID_IUnknown)) {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        // The caller receives a reference of its own and has to release it.
        AddRef();
        *ppv = static_cast<IUnknown*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override {
        // The count is copied first, because refs is gone once the object has deleted itself.
        ULONG left = --refs;
        if (left == 0) {
            --g_liveCounters;
            delete this;
        }
        return left;
    }
};

// Creation gives one reference and a successful QueryInterface a second; releasing the first
// leaves the caller's. If the interface is refused, that same Release drops the count from 1 to 0
// and deletes the object.
HRESULT CreateCounter(REFIID riid, void** ppv) {
    auto* counter = new Counter;
    HRESULT hr = counter->QueryInterface(riid, ppv);
    counter->Release();
    return hr;
}

TEST(ComTest, ThreadsInitialiseOnceAndObjectsComeFromTheClassTable) {
    platform::RegisterComClass(kCounterClass, &CreateCounter);
    void* object = nullptr;
    EXPECT_EQ(CoCreateInstance(kCounterClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object),
              CO_E_NOTINITIALIZED);

    // The first call on a thread gives S_OK, a repeat with the same model S_FALSE, and another
    // model is refused. Only the first two succeed, so two uninitialise calls balance them at the
    // end.
    EXPECT_EQ(OleInitialize(nullptr), S_OK);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
    std::thread([] {
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK) << "each thread chooses its own";
        CoUninitialize();
    }).join();

    ASSERT_EQ(CoCreateInstance(kCounterClass, nullptr, CLSCTX_ALL, IID_IUnknown, &object), S_OK);
    EXPECT_EQ(g_liveCounters, 1);
    static_cast<IUnknown*>(object)->Release();
    EXPECT_EQ(g_liveCounters, 0);

    // The class is found but lacks this interface, so a Counter is made and must be destroyed
    // again; the count below checks that.
    EXPECT_EQ(CoCreateInstance(kCounterClass, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3, &object),
              E_NOINTERFACE);
    // The class is registered for use in this process only, so a request for a local server does
    // not find it.
    EXPECT_EQ(CoCreateInstance(kCounterClass, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, &object),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_ALL, IID_ITaskbarList3, &object),
              REGDB_E_CLASSNOTREG)
        << "no task-bar list here";
    // The pointer still held the released object's address after the successful call, so null here
    // shows that a failed call clears it.
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(g_liveCounters, 0);
    CoUninitialize();
    OleUninitialize();
    EXPECT_EQ(CoCreateInstance(kCounterClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object),
              CO_E_NOTINITIALIZED);
}

TEST(ComTest, BstrKeepsItsLengthIncludingEmbeddedZeros) {
    BSTR text = SysAllocString(L"Orvalen");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(SysStringLen(text), 7u);
    EXPECT_EQ(SysStringByteLen(text), 7u * sizeof(OLECHAR));
    EXPECT_STREQ(text, L"Orvalen");
    SysFreeString(text);

    // The length comes from the count passed in, not from the first zero. Index 3 lies past the
    // three counted characters and holds the added terminator.
    const OLECHAR withZero[] = {L'a', L'\0', L'b'};
    BSTR counted = SysAllocStringLen(withZero, 3);
    EXPECT_EQ(SysStringLen(counted), 3u);
    EXPECT_EQ(counted[2], L'b');
    EXPECT_EQ(counted[3], L'\0');
    SysFreeString(counted);

    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);
}

TEST(SecurityTest, AdministratorIsTheSuperuser) {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID admins = nullptr;
    ASSERT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0,
                                         0, &admins));
    // If the call left this at 2, it would read as membership and fail the check for an ordinary
    // user.
    BOOL member = 2;
    EXPECT_TRUE(CheckTokenMembership(nullptr, admins, &member));
    EXPECT_EQ(member != FALSE, geteuid() == 0);
    FreeSid(admins);

    PSID users = nullptr;
    // A different group under the same authority: the answer must be no even for the superuser.
    ASSERT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, 0x221, 0, 0, 0, 0, 0, 0, &users));
    EXPECT_TRUE(CheckTokenMembership(nullptr, users, &member));
    EXPECT_FALSE(member);
    FreeSid(users);
}

TEST(SecurityTest, EveryFileIsReportedNotSigned) {
    WINTRUST_FILE_INFO file{sizeof(WINTRUST_FILE_INFO), L"/proc/self/exe", nullptr, nullptr};
    WINTRUST_DATA data{};
    data.cbStruct = sizeof data;
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &file;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    EXPECT_EQ(WinVerifyTrust(nullptr, &action, &data), TRUST_E_NOSIGNATURE);
    // The same data goes in a second time to close what the verify step opened, and this must
    // succeed although no signature was found.
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    EXPECT_EQ(WinVerifyTrust(nullptr, &action, &data), 0);
}

}  // namespace

}  // namespace platform_com_test

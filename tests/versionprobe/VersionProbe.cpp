// A program that reads its own version resource and loads its language
// resource module, as the viewer does at start-up, and prints what it found,
// one "key=value" line each. Built several times, each with its own version
// resource; the foundation tests run the builds and read their lines.
#include "foundation/ModuleVersion.h"
#include "platform/mfc/resource_handle.h"
#include "platform/win32/utf8.h"

#include <cstdio>

#include "ProbeIds.h"

namespace {

void Print(const char* key, const CString& value) {
    std::printf("%s=%s\n", key, platform::WideToUtf8(static_cast<LPCWSTR>(value)).c_str());
}

void Print(const char* key, long long value) { std::printf("%s=%lld\n", key, value); }

}  // namespace

int main() {
    CModuleVersion version;
    Print("read", version.GetFileVersionInfo(nullptr) ? 1 : 0);
    Print("language", version.GetLanguage());
    Print("product", version.GetValue(L"ProductName"));
    Print("code", GetResourceLanguageCode());
    int major = -1;
    int minor = -1;
    Print("version", GetProductVersion(major, minor));
    Print("major", major);
    Print("minor", minor);
    Print("loaded", LoadLanguageDll() ? 1 : 0);
    Print("module", AfxGetResourceHandle() == ::GetModuleHandleW(nullptr) ? CString(L"program") : CString(L"other"));
    CString greeting;
    greeting.LoadString(IDS_PROBE_GREETING);
    Print("greeting", greeting);
    return 0;
}

// The application's name: set by the program, else the title in the string
// table, else the program file's name.
#include "platform/mfc/appname.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/mfc/resource_handle.h"

namespace platform_app_name_test {

TEST(AppName, TitleFromTheStringTableUntilSetAndTheProgramFileWithoutOne) {
    EXPECT_EQ(std::wstring(AfxGetAppName()), L"Orvalen");
    platform::SetAppName(L"Orvalen viewer");
    EXPECT_EQ(std::wstring(AfxGetAppName()), L"Orvalen viewer");

    // A resource module without the title (no module at all here) leaves the program file's name.
    AfxSetResourceHandle(reinterpret_cast<HINSTANCE>(static_cast<UINT_PTR>(0x7FF0)));
    platform::SetAppName(nullptr);
    EXPECT_EQ(std::wstring(AfxGetAppName()), L"platform_mfc_tests");
    AfxSetResourceHandle(nullptr);
    platform::SetAppName(nullptr);
    EXPECT_EQ(std::wstring(AfxGetAppName()), L"Orvalen");
}

}  // namespace platform_app_name_test

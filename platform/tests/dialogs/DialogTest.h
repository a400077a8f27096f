// Dialogs compiled from a resource script in the test, an owner window, and
// an answerer that records what it was asked.
#pragma once

#include "platform/afxwin/afxwin.h"
#include "platform/dialogs/dialogs.h"
#include "platform/tests/gdi/ResourceModule.h"
#include "platform/user/messagebox.h"
#include "tests/support/PumpMessages.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace dialogs_test {

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"DialogTestOwner";
        RegisterClassW(&wc);
        owner_ = CreateWindowExW(0, L"DialogTestOwner", L"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 600, 400,
                                 nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(owner_, nullptr);
    }
    void TearDown() override {
        platform::SetMessageBoxAnswerer(nullptr);
        AfxSetResourceHandle(previousResources_);
        if (IsWindow(owner_))
            DestroyWindow(owner_);
        Pump();
    }

    // Compiles the script into the module dialogs are loaded from.
    HINSTANCE Compile(const std::string& script) {
        module_ = resources_.Compile(script);
        previousResources_ = AfxGetResourceHandle();
        AfxSetResourceHandle(module_);
        return module_;
    }

    // Answers every modal window with the function, recording what it was asked.
    void Answer(std::function<int(const platform::MessageBoxRequest&)> answer) {
        platform::SetMessageBoxAnswerer([this, answer](const platform::MessageBoxRequest& r) {
            asked_.push_back(r);
            return answer(r);
        });
    }

    static void Pump() { test::PumpMessages(); }

    static std::wstring Text(HWND dialog, int id) {
        wchar_t text[256] = {};
        GetDlgItemTextW(dialog, id, text, 256);
        return text;
    }

    static RECT RectIn(HWND dialog, int id) {
        RECT r{};
        GetWindowRect(GetDlgItem(dialog, id), &r);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }

    gdi_test::ResourceModule resources_;
    HINSTANCE module_ = nullptr;
    HINSTANCE previousResources_ = nullptr;
    HWND owner_ = nullptr;
    std::vector<platform::MessageBoxRequest> asked_;
};

}  // namespace dialogs_test

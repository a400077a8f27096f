// What the common dialogs' tests share: a scratch folder whose recent files
// list is the test's own, and answerers removed when the test ends.
#pragma once

#include "platform/commdlg/dialog_answers.h"
#include "platform/tests/win32/ScratchFolder.h"
#include "platform/user/messagebox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

class AnsweredDialogTest : public testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("XDG_DATA_HOME"))
            m_oldDataHome = old;
        std::filesystem::create_directory(m_folder.Path() / "data");
        ::setenv("XDG_DATA_HOME", (m_folder.Path() / "data").string().c_str(), 1);
    }

    void TearDown() override {
        platform::SetFileDialogAnswerer({});
        platform::SetColorDialogAnswerer({});
        platform::SetFolderDialogAnswerer({});
        platform::SetMessageBoxAnswerer({});
        if (m_oldDataHome)
            ::setenv("XDG_DATA_HOME", m_oldDataHome->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }

    ScratchFolder m_folder;

private:
    std::optional<std::string> m_oldDataHome;
};

// A fresh folder in the temporary folder for one test, removed with the test.
#pragma once

#include "platform/win32/utf8.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvalen-win32-XXXXXX").string();
        if (char* made = ::mkdtemp(pattern.data()))
            m_path = made;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(m_path, ignored);
    }

    const std::filesystem::path& Path() const { return m_path; }

    // The wide path of a name in the folder.
    std::wstring operator/(const std::string& name) const { return platform::Utf8ToWide((m_path / name).string()); }

    // Creates a file holding text and returns its wide path.
    std::wstring MakeFile(const std::string& name, const std::string& text = "") const {
        std::ofstream(m_path / name, std::ios::binary) << text;
        return *this / name;
    }

    std::string ReadFile(const std::string& name) const {
        std::ifstream file(m_path / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

private:
    std::filesystem::path m_path;
};

// A desktop of one test's own: a private PATH (with fake helper programs), a
// home, XDG folders and a documents folder, all in a fresh temporary folder.
// The environment is restored when the test ends.
#pragma once

#include "platform/win32/utf8.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScopedUmask.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

class PrivateDesktop {
public:
    PrivateDesktop() {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvalen-shell-XXXXXX").string();
        if (char* made = ::mkdtemp(pattern.data()))
            m_root = made;
        for (const char* folder : {"bin", "home", "config", "data", "system-data", "system-config", "work"})
            std::filesystem::create_directories(m_root / folder);
        Set("PATH", (m_root / "bin").string());
        Set("HOME", (m_root / "home").string());
        Set("XDG_CONFIG_HOME", (m_root / "config").string());
        Set("XDG_DATA_HOME", (m_root / "data").string());
        // The system's MIME database stays readable; nothing else of the system.
        std::filesystem::create_directories(m_root / "system-mime");
        std::filesystem::create_directory_symlink("/usr/share/mime", m_root / "system-mime/mime");
        Set("XDG_DATA_DIRS", (m_root / "system-data").string() + ":" + (m_root / "system-mime").string());
        Set("XDG_CONFIG_DIRS", (m_root / "system-config").string());
    }

    ~PrivateDesktop() {
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    const std::filesystem::path& Root() const { return m_root; }
    std::filesystem::path Path(const std::string& relative) const { return m_root / relative; }
    std::wstring Wide(const std::string& relative) const { return platform::NativeToWide(Path(relative).native()); }

    void Set(const std::string& name, const std::string& value) { m_environment.Set(name, value); }

    // Writes a file (folders made as needed); executable when asked.
    std::filesystem::path Write(const std::string& relative, const std::string& text, bool executable = false) const {
        std::filesystem::path path = m_root / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        ::chmod(path.c_str(), executable ? 0755 : 0644);
        return path;
    }

    // The permission bits of a file, -1 when it does not exist.
    int Mode(const std::string& relative) const {
        struct stat info {};
        return ::stat((m_root / relative).c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
    }

    std::string Read(const std::string& relative) const {
        std::ifstream file(m_root / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    // A script on the private PATH that records its arguments, each ended by a
    // zero byte, in <name>.args and exits with the code given.
    void FakeProgram(const std::string& name, int exitCode = 0) const {
        Write("bin/" + name,
              "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" + Path(name + ".args").string() + "'\nexit " +
                  std::to_string(exitCode) + "\n",
              true);
    }

    // The arguments a fake program was called with (none when it did not run).
    std::optional<std::vector<std::string>> RecordedArguments(const std::string& name) const {
        if (!std::filesystem::exists(m_root / (name + ".args")))
            return std::nullopt;
        std::string text = Read(name + ".args");
        std::vector<std::string> args;
        std::size_t start = 0;
        for (std::size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1)
            args.push_back(text.substr(start, end - start));
        return args;
    }

private:
    std::filesystem::path m_root;
    test::ScopedEnvironment m_environment;
};

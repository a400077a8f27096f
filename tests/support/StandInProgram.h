// A stand-in for the viewer, for tests of how the desktop starts it: a shell
// script at a path of the test's choosing (any folder name) that notes the
// arguments it was started with beside itself.
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace test {

class StandInProgram {
public:
    explicit StandInProgram(std::filesystem::path path) : m_path(std::move(path)) {
        std::filesystem::create_directories(m_path.parent_path());
        std::error_code ignored;  // notes of an earlier stand-in at the path
        std::filesystem::remove(m_path.string() + ".args", ignored);
        std::filesystem::remove(m_path.string() + ".done", ignored);
        // The shell's own commands only: the desktop may start it with any PATH,
        // and through a link ($0), so it notes beside its own path.
        const std::string self = ShellQuoted(m_path.string());
        std::ofstream(m_path, std::ios::binary)
            << "#!/bin/sh\n"
               "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > "
            << self << "'.args'\n: > " << self << "'.done'\n";
        ::chmod(m_path.c_str(), 0755);
    }

    const std::filesystem::path& Path() const { return m_path; }

    // The arguments of its start, waiting up to 20 s for it; nothing when it
    // was not started.
    std::optional<std::vector<std::string>> Arguments() const {
        const std::filesystem::path noted = m_path.string() + ".args";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!std::filesystem::exists(m_path.string() + ".done")) {
            if (std::chrono::steady_clock::now() > deadline)
                return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::ifstream in(noted, std::ios::binary);
        const std::string bytes(std::istreambuf_iterator<char>(in), {});
        std::vector<std::string> arguments;
        for (std::size_t at = 0, end; (end = bytes.find('\0', at)) != std::string::npos; at = end + 1)
            arguments.push_back(bytes.substr(at, end - at));
        return arguments;
    }

private:
    static std::string ShellQuoted(const std::string& text) {
        std::string quoted = "'";
        for (char c : text)
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return quoted + "'";
    }

    std::filesystem::path m_path;
};

}  // namespace test

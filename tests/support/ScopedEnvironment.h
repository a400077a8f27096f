// Environment variables set for one test: each keeps the value it had
// before (or its absence), put back when the object goes out of scope.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace test {

class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment() {
        for (auto at = saved_.rbegin(); at != saved_.rend(); ++at) {
            if (at->second)
                ::setenv(at->first.c_str(), at->second->c_str(), 1);
            else
                ::unsetenv(at->first.c_str());
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    void Set(const std::string& name, const std::string& value) {
        bool seen = false;
        for (const auto& entry : saved_)
            seen = seen || entry.first == name;
        if (!seen) {
            const char* old = std::getenv(name.c_str());
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        }
        ::setenv(name.c_str(), value.c_str(), 1);
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;  // first values, in order set
};

}  // namespace test

// Where in a resource script something was, and the error the compiler stops with.
#pragma once

#include <stdexcept>
#include <string>

namespace platform::rc {

struct SourceLocation {
    std::string file;
    int line = 0;
};

// The first error ends the compilation; its text reads "file:line: error: message".
class CompileError : public std::runtime_error {
public:
    CompileError(const SourceLocation& where, const std::string& message)
        : std::runtime_error(where.file + ":" + std::to_string(where.line) + ": error: " + message), where(where) {}

    SourceLocation where;
};

}  // namespace platform::rc

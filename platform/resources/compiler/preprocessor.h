// The preprocessor of resource scripts: #include, object-like #define and
// #undef, #if/#ifdef/#ifndef/#elif/#else/#endif, #pragma (ignored) and #error.
// The result is the script's tokens with the directives done and macros expanded.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/resources/compiler/lexer.h"

namespace platform::rc {

class Preprocessor {
public:
    // includeDirs are searched after the including file's folder; defines are
    // NAME=VALUE or NAME (which stands for 1).
    Preprocessor(std::vector<std::filesystem::path> includeDirs, const std::vector<std::string>& defines);

    std::vector<Token> RunFile(const std::filesystem::path& file);
    // Text: quoted #include files are looked for in folder first.
    std::vector<Token> RunText(const std::string& text, const std::string& name, const std::filesystem::path& folder);

    // Every file read, the script itself included.
    const std::vector<std::filesystem::path>& Dependencies() const { return m_dependencies; }

private:
    struct Conditional {
        bool active;      // this branch's tokens are kept
        bool taken;       // some branch of this #if was active
        bool parentActive;
    };

    void Process(Lexer& lexer, const std::filesystem::path& folder, int depth);
    void Directive(const std::vector<Token>& line, const std::filesystem::path& folder, int depth);
    void Include(const std::vector<Token>& line, const std::filesystem::path& folder, int depth);
    void Define(const std::vector<Token>& line);
    bool Evaluate(const std::vector<Token>& line);
    void Expand(const Token& token, std::vector<Token>& out, std::set<std::string>& expanding) const;
    bool Active() const { return m_conditionals.empty() || m_conditionals.back().active; }

    std::vector<std::filesystem::path> m_includeDirs;
    std::map<std::string, std::vector<Token>> m_macros;
    std::vector<Conditional> m_conditionals;
    std::vector<Token> m_output;
    std::vector<std::filesystem::path> m_dependencies;
};

// Reads a whole file; throws CompileError at where when it cannot.
std::string ReadWholeFile(const std::filesystem::path& file, const SourceLocation& where);

}  // namespace platform::rc

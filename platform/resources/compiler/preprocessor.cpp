/*
 * Turns a script into a flat token list, reading it through the lexer and collecting what survives
 * in m_output, which the run methods hand to the caller. Process is the main loop: it cuts out
 * lines that begin with '#' for Directive and sends other tokens through Expand while Active()
 * holds. Include calls Process again for the named file, so macros, conditionals and output are
 * shared across nested files. Evaluate decides #if and #elif from the same macro table. Errors in
 * the script end the run with a CompileError.
 */
#include "platform/resources/compiler/preprocessor.h"

#include <fstream>
#include <iterator>
#include <strings.h>

#include "platform/resources/compiler/expression.h"

namespace platform::rc {
namespace {

// The script itself is depth 0, so includes at depths 1 to 32 are read and one at 33 fails. This
// stops a file that includes itself.
constexpr int kMaxIncludeDepth = 32;

// Headers of the Windows build whose symbols the compiler knows itself.
bool IsBuiltinHeader(const std::string& name) {
    static const char* const kHeaders[] = {"windows.h", "winres.h",  "winresrc.h", "afxres.h", "winver.h",
                                           "verrsrc.h", "commctrl.h", "winuser.h",  "dlgs.h"};
    // Case is ignored, so <Windows.h> matches too.
    for (const char* header : kHeaders)
        if (strcasecmp(name.c_str(), header) == 0)
            return true;
    return false;
}

}  // namespace

std::string ReadWholeFile(const std::filesystem::path& file, const SourceLocation& where) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw CompileError(where, "cannot read \"" + file.string() + "\"");
    return std::string(std::istreambuf_iterator<char>(in), {});
}

Preprocessor::Preprocessor(std::vector<std::filesystem::path> includeDirs, const std::vector<std::string>& defines)
    : m_includeDirs(std::move(includeDirs)) {
    for (const std::string& define : defines) {
        std::size_t equals = define.find('=');
        // Without '=', equals is npos and substr takes the whole string. "A=1=2" splits at the
        // first '=' into A and 1=2, and "A=" gives a macro with no tokens.
        std::string name = define.substr(0, equals);
        std::string body = equals == std::string::npos ? "1" : define.substr(equals + 1);
        Lexer lexer(body, "<command line>");
        std::vector<Token>& tokens = m_macros[name];
        // End is not stored, as it would otherwise land in the middle of the output wherever the
        // macro is used.
        for (Token t = lexer.Next(); t.kind != TokenKind::End; t = lexer.Next())
            tokens.push_back(t);
    }
}

std::vector<Token> Preprocessor::RunFile(const std::filesystem::path& file) {
    m_dependencies.push_back(std::filesystem::absolute(file));
    Lexer lexer(ReadWholeFile(file, {file.string(), 0}), file.string());
    Process(lexer, file.parent_path(), 0);
    // The move leaves m_output empty for another run, but macros and dependencies stay.
    return std::move(m_output);
}

std::vector<Token> Preprocessor::RunText(const std::string& text, const std::string& name,
                                         const std::filesystem::path& folder) {
    Lexer lexer(text, name);
    Process(lexer, folder, 0);
    return std::move(m_output);
}

void Preprocessor::Process(Lexer& lexer, const std::filesystem::path& folder, int depth) {
    // Each file must leave the conditional stack as deep as it found it, so an #if cannot be
    // closed in a different file.
    const std::size_t openConditionals = m_conditionals.size();
    Token token = lexer.Next();
    while (token.kind != TokenKind::End) {
        if (token.startsLine && token.IsPunct("#")) {
            std::vector<Token> line;
            // A directive runs to the next token that starts a line, so End must have startsLine
            // set too. Afterwards token already holds the next line's first token, which is why
            // both continues skip lexer.Next().
            for (token = lexer.Next(); !token.startsLine; token = lexer.Next())
                line.push_back(token);
            if (line.empty())
                continue;  // a lone '#'
            Directive(line, folder, depth);
            continue;
        }
        if (Active()) {
            std::set<std::string> expanding;
            Expand(token, m_output, expanding);
        }
        token = lexer.Next();
    }
    if (m_conditionals.size() != openConditionals)
        throw CompileError(token.where, "#if without #endif");
    // Included files add no End of their own; a single one closes the whole output.
    if (depth == 0) {
        Token end;
        end.where = token.where;
        m_output.push_back(end);
    }
}

// Expands recursively, depth first. The expanding set holds the macros now being replaced, and a
// name in it is emitted as is: with A defined as B and B as A, the token A yields A instead of
// endless recursion.
void Preprocessor::Expand(const Token& token, std::vector<Token>& out, std::set<std::string>& expanding) const {
    auto macro = token.kind == TokenKind::Identifier ? m_macros.find(token.text) : m_macros.end();
    if (macro == m_macros.end() || expanding.count(token.text)) {
        out.push_back(token);
        return;
    }
    expanding.insert(token.text);
    bool first = true;
    for (Token body : macro->second) {
        // Body tokens take the place of use, so later errors point there and not at the #define.
        body.where = token.where;
        body.startsLine = first && token.startsLine;
        body.spaceBefore = first ? token.spaceBefore : body.spaceBefore;
        first = false;
        Expand(body, out, expanding);
    }
    // Erased again so that a sibling token can expand the same macro: with B as 1 and A as B+B, A
    // gives 1+1.
    expanding.erase(token.text);
}

void Preprocessor::Directive(const std::vector<Token>& line, const std::filesystem::path& folder, int depth) {
    const Token& name = line[0];
    const std::vector<Token> rest(line.begin() + 1, line.end());
    const auto needName = [&] {
        if (rest.empty() || rest[0].kind != TokenKind::Identifier)
            throw CompileError(name.where, "#" + name.text + " needs a name");
        return rest[0].text;
    };
    // Conditionals are tracked in skipped regions too, to pair each #endif with its own #if, but
    // the #if expression is not evaluated there.
    if (name.text == "if" || name.text == "ifdef" || name.text == "ifndef") {
        bool condition = name.text == "if" ? Active() && Evaluate(rest)
                                           : (m_macros.count(needName()) != 0) == (name.text == "ifdef");
        bool parent = Active();
        m_conditionals.push_back({parent && condition, parent && condition, parent});
        return;
    }
    if (name.text == "elif" || name.text == "else" || name.text == "endif") {
        if (m_conditionals.empty())
            throw CompileError(name.where, "#" + name.text + " without #if");
        Conditional& c = m_conditionals.back();
        if (name.text == "endif") {
            m_conditionals.pop_back();
        } else {
            // The expression is evaluated only if its result can matter. For #if 0, #elif 1,
            // #else, the #elif becomes active and sets taken, which keeps the #else inactive.
            bool condition = name.text == "else" || (c.parentActive && !c.taken && Evaluate(rest));
            c.active = c.parentActive && !c.taken && condition;
            c.taken = c.taken || c.active;
        }
        return;
    }
    if (!Active())
        return;
    if (name.text == "include")
        Include(rest, folder, depth);
    else if (name.text == "define")
        Define(rest);
    else if (name.text == "undef")
        m_macros.erase(needName());
    else if (name.text == "pragma")
        return;
    else if (name.text == "error")
        throw CompileError(name.where, "#error");
    else
        throw CompileError(name.where, "unknown directive #" + name.text);
}

void Preprocessor::Include(const std::vector<Token>& line, const std::filesystem::path& folder, int depth) {
    if (line.empty())
        throw CompileError({}, "#include needs a file");
    const SourceLocation& where = line[0].where;
    std::string file;
    bool system = false;
    if (line[0].kind == TokenKind::String) {
        for (wchar_t c : line[0].string)
            file += static_cast<char>(c);  // file names are ASCII
    } else if (line[0].IsPunct("<")) {
        system = true;
        for (std::size_t i = 1; i < line.size() && !line[i].IsPunct(">"); ++i)
            file += line[i].text;
    } else {
        throw CompileError(where, "#include needs \"file\" or <file>");
    }
    // Compared by file name alone and before any search, so a file of that name in a script's
    // folder is not read either.
    if (IsBuiltinHeader(std::filesystem::path(file).filename().string()))
        return;
    if (depth + 1 > kMaxIncludeDepth)
        throw CompileError(where, "#include nested too deeply");
    std::vector<std::filesystem::path> folders;
    if (!system)
        folders.push_back(folder);
    folders.insert(folders.end(), m_includeDirs.begin(), m_includeDirs.end());
    for (const std::filesystem::path& dir : folders) {
        std::filesystem::path candidate = dir / file;
        if (std::filesystem::is_regular_file(candidate)) {
            m_dependencies.push_back(std::filesystem::absolute(candidate));
            Lexer lexer(ReadWholeFile(candidate, where), candidate.string());
            // The included file's own folder is passed on, so its quoted includes are looked for
            // beside it first.
            Process(lexer, candidate.parent_path(), depth + 1);
            return;
        }
    }
    throw CompileError(where, "cannot find include file \"" + file + "\"");
}

void Preprocessor::Define(const std::vector<Token>& line) {
    if (line.empty() || line[0].kind != TokenKind::Identifier)
        throw CompileError(line.empty() ? SourceLocation{} : line[0].where, "#define needs a name");
    // A blank before the parenthesis makes it part of the body: "#define A (1)" is accepted,
    // "#define A(x)" is not.
    if (line.size() > 1 && line[1].IsPunct("(") && !line[1].spaceBefore)
        throw CompileError(line[0].where, "macros with parameters are not supported");
    // The body is stored unexpanded, so macros inside it get the values they have at the point of
    // use. A repeated #define replaces the earlier one.
    m_macros[line[0].text] = std::vector<Token>(line.begin() + 1, line.end());
}

bool Preprocessor::Evaluate(const std::vector<Token>& line) {
    std::vector<Token> expanded;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // Handled before expansion, because the operand must remain a name: with X defined as 5,
        // expanding first would leave "defined 5".
        if (line[i].IsKeyword("defined") && line[i].text == "defined") {
            bool parenthesised = i + 1 < line.size() && line[i + 1].IsPunct("(");
            std::size_t at = i + (parenthesised ? 2 : 1);
            if (at >= line.size() || line[at].kind != TokenKind::Identifier)
                throw CompileError(line[i].where, "defined needs a name");
            Token value = line[at];
            value.kind = TokenKind::Number;
            value.number = m_macros.count(line[at].text) ? 1 : 0;
            expanded.push_back(value);
            // Stops on the last token consumed, as the loop adds one. For "defined ( X )" at 0, at
            // is 2 and i becomes 3.
            i = at + (parenthesised ? 1 : 0);
            continue;
        }
        std::set<std::string> expanding;
        Expand(line[i], expanded, expanding);
    }
    Token end;
    end.where = line.empty() ? SourceLocation{} : line.back().where;
    expanded.push_back(end);
    ExpressionParser parser(expanded, 0, ExpressionParser::UnknownIsZero);
    std::int64_t value = parser.ParseCondition();
    // Anything left after a complete expression is an error, so "#if 1 2" fails at the 2.
    if (expanded[parser.Position()].kind != TokenKind::End)
        throw CompileError(expanded[parser.Position()].where, "unexpected token in #if");
    return value != 0;
}

}  // namespace platform::rc

// The list of environment variables in docs/environment.md against the
// repository's code: every variable the code, the tests, the scripts and the
// build read or set is listed, however the code names it (a literal of the
// environment call, a constant, an entry of a list it walks, or an argument
// of a function of its own that hands its parameter on); the list names none
// of ours that is gone; and none is read under the build options' prefix.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace environment_list_test {

namespace {

namespace fs = std::filesystem;

std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool IsNameCharacter(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }
bool IsWordCharacter(char c) { return IsNameCharacter(c) || (c >= 'a' && c <= 'z'); }
bool IsVariableName(const std::string& text) {
    return !text.empty() && !(text[0] >= '0' && text[0] <= '9') && std::all_of(text.begin(), text.end(), IsNameCharacter);
}

struct CodeFile {
    std::string relative;
    std::string text;
    bool cpp = false;
    bool script = false;
};

// Sources, headers, scripts and build files: everything but prose and the
// build folders.
std::vector<CodeFile> CodeFiles() {
    std::vector<CodeFile> files;
    const fs::path root(ORV_SOURCE_DIR);
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        if (it->is_directory() && (name == "build" || name == ".git")) {
            it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file())
            continue;
        const std::string extension = it->path().extension().string();
        const std::string folder = it->path().parent_path().filename().string();
        const bool cpp = extension == ".cpp" || extension == ".h";
        const bool script = (folder == "scripts" || folder == ".ci") && extension.empty();
        if (cpp || script || extension == ".cmake" || name == "CMakeLists.txt")
            files.push_back({fs::relative(it->path(), root).generic_string(), ReadWhole(it->path()), cpp, script});
    }
    return files;
}

// --- C++: the names handed to the environment calls

// The calls of the C library, Qt and the platform layer that read or set a
// variable by name (first argument).
const std::set<std::string>& EnvironmentCalls() {
    static const std::set<std::string> calls{
        "getenv",  "secure_getenv", "setenv", "unsetenv", "qgetenv", "qputenv", "qunsetenv",
        "qEnvironmentVariable", "qEnvironmentVariableIsSet", "qEnvironmentVariableIsEmpty",
        "qEnvironmentVariableIntValue", "GetEnvironmentVariableW", "GetEnvironmentVariableA",
        "SetEnvironmentVariableW", "SetEnvironmentVariableA"};
    return calls;
}

// The end of the string or character literal that starts at at.
std::size_t SkipLiteral(const std::string& text, std::size_t at) {
    const char quote = text[at];
    for (++at; at < text.size() && text[at] != quote; ++at)
        if (text[at] == '\\')
            ++at;
    return at;
}

// Which characters of a C++ text are code rather than comments or literals.
std::vector<bool> CodeMask(const std::string& text) {
    std::vector<bool> code(text.size(), true);
    for (std::size_t at = 0; at < text.size(); ++at) {
        std::size_t end = at;
        if (text.compare(at, 2, "//") == 0) {
            end = std::min(text.find('\n', at), text.size() - 1);
        } else if (text.compare(at, 2, "/*") == 0) {
            end = std::min(text.find("*/", at + 2), text.size() - 2) + 1;
        } else if (text.compare(at, 2, "R\"") == 0 && (at == 0 || !IsWordCharacter(text[at - 1]))) {
            const std::string delimiter = ")" + text.substr(at + 2, text.find('(', at) - at - 2) + "\"";
            end = std::min(text.find(delimiter, at), text.size() - delimiter.size()) + delimiter.size() - 1;
        } else if (text[at] == '"' || (text[at] == '\'' && (at == 0 || !IsWordCharacter(text[at - 1])))) {
            end = std::min(SkipLiteral(text, at), text.size() - 1);
        } else {
            continue;
        }
        std::fill(code.begin() + static_cast<std::ptrdiff_t>(at), code.begin() + static_cast<std::ptrdiff_t>(end) + 1,
                  false);
        at = end;
    }
    return code;
}

struct Call {
    std::size_t at = 0;  // of the function's name
    std::vector<std::string> arguments;
};

// The calls of function in text (and its declarations, whose arguments are
// no names): each argument as written, split at the commas outside brackets
// and literals.
std::vector<Call> CallsOf(const std::string& text, const std::vector<bool>& code, const std::string& function) {
    std::vector<Call> calls;
    for (std::size_t at = text.find(function); at != std::string::npos; at = text.find(function, at + 1)) {
        if (!code[at] || (at > 0 && IsWordCharacter(text[at - 1])))
            continue;
        std::size_t open = at + function.size();
        while (open < text.size() && (text[open] == ' ' || text[open] == '\t'))
            ++open;
        if (open >= text.size() || text[open] != '(' || IsWordCharacter(text[at + function.size()]))
            continue;
        Call call{at, {""}};
        int depth = 0;
        for (std::size_t i = open + 1; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '"' || c == '\'') {
                const std::size_t end = SkipLiteral(text, i);
                call.arguments.back() += text.substr(i, end - i + 1);
                i = end;
                continue;
            }
            if (depth == 0 && c == ')')
                break;
            if (depth == 0 && c == ',') {
                call.arguments.emplace_back();
                continue;
            }
            depth += (c == '(' || c == '[' || c == '{') ? 1 : (c == ')' || c == ']' || c == '}') ? -1 : 0;
            call.arguments.back() += c;
        }
        calls.push_back(std::move(call));
    }
    return calls;
}

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The text of a string literal ("NAME", L"NAME"), or nothing.
std::optional<std::string> LiteralText(const std::string& argument) {
    std::string text = Trimmed(argument);
    if (text.rfind("L\"", 0) == 0 || text.rfind("u8\"", 0) == 0)
        text = text.substr(text.find('"'));
    if (text.size() < 2 || text.front() != '"' || text.back() != '"')
        return std::nullopt;
    return text.substr(1, text.size() - 2);
}

// The name an argument passes when it is one: "kName", "ns::kName",
// "name.c_str()" -> the identifier; nothing for any other expression.
std::optional<std::string> IdentifierOf(const std::string& argument) {
    std::string text = Trimmed(argument);
    for (const char* suffix : {".c_str()", ".data()"})
        if (text.size() > std::char_traits<char>::length(suffix) &&
            text.compare(text.size() - std::char_traits<char>::length(suffix), std::string::npos, suffix) == 0)
            text.resize(text.size() - std::char_traits<char>::length(suffix));
    if (const std::size_t colons = text.rfind("::"); colons != std::string::npos)
        text = text.substr(colons + 2);
    if (text.empty() || !std::all_of(text.begin(), text.end(), IsWordCharacter) || (text[0] >= '0' && text[0] <= '9'))
        return std::nullopt;
    return text;
}

// Whether identifier stands at at as a whole word.
bool WordAt(const std::string& text, std::size_t at, const std::string& identifier) {
    return text.compare(at, identifier.size(), identifier) == 0 && (at == 0 || !IsWordCharacter(text[at - 1])) &&
           (at + identifier.size() >= text.size() || !IsWordCharacter(text[at + identifier.size()]));
}

std::size_t SkipBlanks(const std::string& text, std::size_t at) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'))
        ++at;
    return at;
}

// The literals a constant or a walked list gives identifier in text:
// "kName = \"X\"", "kName[] = \"X\"", "kName{\"X\"}", "#define kName \"X\"",
// "for (const char* name : {\"X\", \"Y\"})".
std::vector<std::string> LiteralsOf(const std::string& text, const std::vector<bool>& code,
                                    const std::string& identifier) {
    std::vector<std::string> found;
    for (std::size_t at = text.find(identifier); at != std::string::npos; at = text.find(identifier, at + 1)) {
        if (!code[at] || !WordAt(text, at, identifier))
            continue;
        std::size_t next = SkipBlanks(text, at + identifier.size());
        const bool walked = next < text.size() && text[next] == ':' && text.compare(next, 2, "::") != 0;
        if (walked) {
            next = SkipBlanks(text, next + 1);
            if (next >= text.size() || text[next] != '{')
                continue;
            const std::size_t end = text.find('}', next);
            for (std::size_t quote = text.find('"', next); quote < end; quote = text.find('"', quote + 1)) {
                const std::size_t close = SkipLiteral(text, quote);
                found.push_back(text.substr(quote + 1, close - quote - 1));
                quote = close;
            }
            continue;
        }
        if (text.compare(next, 1, "[") == 0)
            next = SkipBlanks(text, text.find(']', next) + 1);
        const bool defined = text.compare(next, 1, "{") == 0 ||
                             (text.compare(next, 1, "=") == 0 && text.compare(next, 2, "==") != 0) ||
                             (at >= 8 && text.compare(at - 8, 8, "#define ") == 0);
        if (!defined)
            continue;
        if (text[next] == '{' || text[next] == '=')
            next = SkipBlanks(text, next + 1);
        if (const auto literal = LiteralText(text.substr(next, text.find_first_of(";\n,}", next) - next)))
            found.push_back(*literal);
    }
    return found;
}

// The function whose definition takes identifier as a parameter, nearest
// before at: its name and the parameter's place.
std::optional<std::pair<std::string, std::size_t>> EnclosingParameter(const std::string& text,
                                                                     const std::vector<bool>& code, std::size_t at,
                                                                     const std::string& identifier) {
    for (std::size_t use = text.rfind(identifier, at); use != std::string::npos && use > 0;
         use = text.rfind(identifier, use - 1)) {
        if (!code[use] || !WordAt(text, use, identifier))
            continue;
        // The parameter list around use, if any: its '(' and ')'.
        int depth = 0;
        std::size_t open = use;
        std::size_t commas = 0;
        while (open > 0) {
            const char c = text[--open];
            if (c == ')' || c == ']')
                ++depth;
            else if ((c == '(' || c == '[') && depth-- == 0)
                break;
            else if (c == ',' && depth == 0)
                ++commas;
            else if (c == ';' || c == '{' || c == '}')
                break;
        }
        if (text[open] != '(')
            continue;
        const std::size_t close = text.find(')', use);
        std::size_t body = SkipBlanks(text, close + 1);
        for (const char* word : {"const", "noexcept", "override"})
            if (text.compare(body, std::char_traits<char>::length(word), word) == 0)
                body = SkipBlanks(text, body + std::char_traits<char>::length(word));
        std::size_t nameEnd = open;
        while (nameEnd > 0 && text[nameEnd - 1] == ' ')
            --nameEnd;
        std::size_t nameStart = nameEnd;
        while (nameStart > 0 && IsWordCharacter(text[nameStart - 1]))
            --nameStart;
        if (close != std::string::npos && body < text.size() && text[body] == '{' && nameStart < nameEnd)
            return std::make_pair(text.substr(nameStart, nameEnd - nameStart), commas);
    }
    return std::nullopt;
}

class NameFinder {
public:
    explicit NameFinder(const std::vector<CodeFile>& files) {
        for (const CodeFile& file : files)
            if (file.cpp)
                m_cpp.push_back({&file, {}});
    }

    std::set<std::string> Find() {
        for (Parsed& file : m_cpp)
            for (const std::string& function : EnvironmentCalls())
                if (file.file->text.find(function) != std::string::npos)
                    for (const Call& call : CallsOf(file.file->text, file.Code(), function))
                        TakeArgument(file, call, 0, 0);
        return m_names;
    }

private:
    // The names the argument at place of a call in file stands for.
    // A file and, once asked for, which of its characters are code.
    struct Parsed {
        const CodeFile* file;
        std::optional<std::vector<bool>> code;
        const std::vector<bool>& Code() {
            if (!code)
                code = CodeMask(file->text);
            return *code;
        }
    };

    void TakeArgument(Parsed& file, const Call& call, std::size_t place, int depth) {
        if (place >= call.arguments.size() || depth > 3)
            return;
        if (const auto literal = LiteralText(call.arguments[place])) {
            m_names.insert(*literal);
            return;
        }
        const auto identifier = IdentifierOf(call.arguments[place]);
        if (!identifier)
            return;
        std::vector<std::string> literals = LiteralsOf(file.file->text, file.Code(), *identifier);
        if (literals.empty())
            if (const auto wrapper = EnclosingParameter(file.file->text, file.Code(), call.at, *identifier)) {
                TakeWrapperCalls(file, wrapper->first, wrapper->second, depth + 1);
                return;
            }
        if (literals.empty())  // a constant of another file
            for (Parsed& other : m_cpp)
                if (other.file->text.find(*identifier) != std::string::npos)
                    for (const std::string& literal : LiteralsOf(other.file->text, other.Code(), *identifier))
                        literals.push_back(literal);
        m_names.insert(literals.begin(), literals.end());
    }

    // The calls of a function of file that hands its parameter at place to an
    // environment call: in file and in the files that include it.
    void TakeWrapperCalls(Parsed& file, const std::string& function, std::size_t place, int depth) {
        const std::string& relative = file.file->relative;
        if (!m_wrappers.insert(relative + ":" + function).second)
            return;
        const std::string name = fs::path(relative).filename().string();
        for (Parsed& caller : m_cpp) {
            const std::string& text = caller.file->text;
            const bool includes = text.find("#include \"" + relative + "\"") != std::string::npos ||
                                  (fs::path(caller.file->relative).parent_path() == fs::path(relative).parent_path() &&
                                   text.find("#include \"" + name + "\"") != std::string::npos);
            if (caller.file == file.file || includes)
                for (const Call& call : CallsOf(text, caller.Code(), function))
                    TakeArgument(caller, call, place, depth);
        }
    }

    std::vector<Parsed> m_cpp;
    std::set<std::string> m_names;
    std::set<std::string> m_wrappers;
};

// --- Scripts and the build

// What the shell itself sets.
bool IsShellVariable(const std::string& name) {
    static const std::set<std::string> shell{"SECONDS", "RANDOM", "LINENO", "PWD", "OLDPWD", "IFS", "PIPESTATUS"};
    return shell.count(name) != 0 || name.rfind("BASH", 0) == 0;
}

// "$NAME" and "${NAME" in a shell script.
void AddScriptReads(const std::string& text, std::set<std::string>& names) {
    for (std::size_t at = text.find('$'); at != std::string::npos; at = text.find('$', at + 1)) {
        std::size_t start = at + 1 + (text.compare(at + 1, 1, "{") == 0 ? 1 : 0);
        std::size_t end = start;
        while (end < text.size() && IsNameCharacter(text[end]))
            ++end;
        const std::string name = text.substr(start, end - start);
        if (IsVariableName(name) && (end >= text.size() || !IsWordCharacter(text[end])) && !IsShellVariable(name))
            names.insert(name);
    }
}

// CMake's "$ENV{NAME}" and the variables its tests get ("ENVIRONMENT
// \"NAME=value;NAME=value\"").
void AddBuildVariables(const std::string& text, std::set<std::string>& names) {
    for (std::size_t at = text.find("$ENV{"); at != std::string::npos; at = text.find("$ENV{", at + 1))
        names.insert(text.substr(at + 5, text.find('}', at) - at - 5));
    for (std::size_t at = text.find("ENVIRONMENT \""); at != std::string::npos;
         at = text.find("ENVIRONMENT \"", at + 1)) {
        const std::size_t start = at + 13;
        const std::string list = text.substr(start, text.find('"', start) - start);
        for (std::size_t entry = 0; entry < list.size(); entry = list.find(';', entry) + 1) {
            names.insert(list.substr(entry, list.find('=', entry) - entry));
            if (list.find(';', entry) == std::string::npos)
                break;
        }
    }
}

// --- The list

// Our variables' names in a text; a name that ends in "_" is a prefix.
std::set<std::string> OurNames(const std::string& text) {
    static const std::string kPrefix = "ORVALEN_";
    std::set<std::string> names;
    for (std::size_t at = text.find(kPrefix); at != std::string::npos; at = text.find(kPrefix, at + 1)) {
        if (at > 0 && IsWordCharacter(text[at - 1]))
            continue;
        std::size_t end = at + kPrefix.size();
        while (end < text.size() && IsNameCharacter(text[end]))
            ++end;
        if (text[end - 1] != '_' && (end == text.size() || !IsWordCharacter(text[end])))
            names.insert(text.substr(at, end - at));
    }
    return names;
}

// The names the list gives in backticks: "`HOME`", "`http_proxy`", and
// "`XDG_*`" for every name that begins so.
std::set<std::string> ListedNames(const std::string& list) {
    std::set<std::string> names;
    for (std::size_t at = list.find('`'); at != std::string::npos; at = list.find('`', at + 1)) {
        const std::size_t end = list.find('`', at + 1);
        if (end == std::string::npos)
            break;
        std::string name = list.substr(at + 1, end - at - 1);
        const std::string stem = !name.empty() && name.back() == '*' ? name.substr(0, name.size() - 1) : name;
        if (!stem.empty() && std::all_of(stem.begin(), stem.end(), IsWordCharacter))
            names.insert(name);
        at = end;
    }
    return names;
}

bool IsListed(const std::string& name, const std::set<std::string>& listed) {
    return listed.count(name) != 0 || std::any_of(listed.begin(), listed.end(), [&](const std::string& entry) {
               return entry.back() == '*' && name.rfind(entry.substr(0, entry.size() - 1), 0) == 0;
           });
}

TEST(EnvironmentList, EveryVariableTheCodeReadsIsListedAndEveryListedOneIsRead) {
    const std::vector<CodeFile> files = CodeFiles();
    std::set<std::string> used = NameFinder(files).Find();
    std::set<std::string> ours;
    for (const CodeFile& file : files) {
        if (file.script)
            AddScriptReads(file.text, used);
        else if (!file.cpp)
            AddBuildVariables(file.text, used);
        const std::set<std::string> names = OurNames(file.text);
        ours.insert(names.begin(), names.end());
    }
    const std::string list = ReadWhole(fs::path(ORV_SOURCE_DIR) / "docs" / "environment.md");
    ASSERT_FALSE(list.empty());
    const std::set<std::string> listed = ListedNames(list);

    std::vector<std::string> unlisted;
    std::vector<std::string> otherPrefix;
    for (const std::string& name : used) {
        if (!IsListed(name, listed))
            unlisted.push_back(name);
        if (name.rfind(std::string("ORV") + "_", 0) == 0)  // apart, so that this file names no variable
            otherPrefix.push_back(name);
    }
    for (const std::string& name : ours)
        if (!IsListed(name, listed))
            unlisted.push_back(name);
    std::vector<std::string> gone;
    for (const std::string& name : OurNames(list))
        if (!ours.count(name))
            gone.push_back(name);
    std::sort(unlisted.begin(), unlisted.end());
    unlisted.erase(std::unique(unlisted.begin(), unlisted.end()), unlisted.end());
    EXPECT_EQ(unlisted, std::vector<std::string>{}) << "add them to docs/environment.md";
    EXPECT_EQ(gone, std::vector<std::string>{}) << "no code reads them";
    EXPECT_EQ(otherPrefix, std::vector<std::string>{}) << "environment variables begin with ORVALEN_";
}

// The ways the code names a variable, each found: a literal, a constant, a
// walked list, a wrapper's parameter (and the wrapper's caller in a file that
// includes it), a constant of another file.
TEST(EnvironmentList, NamesAreFoundHoweverTheCodeWritesThem) {
    const std::vector<CodeFile> files{
        {"a/Reads.cpp",
         "constexpr const char* kTrace = \"A_TRACE\";\n"
         "#define SIGNAL_NAME \"A_SIGNAL\"\n"
         "void Run() {\n"
         "    std::getenv(\"A_LITERAL\");\n"
         "    const char* trace = std::getenv(kTrace);\n"
         "    ::setenv(SIGNAL_NAME, \"1\", 1);\n"
         "    for (const char* name : {\"A_FIRST\", \"A_SECOND\"})\n"
         "        ::unsetenv(name);\n"
         "    qEnvironmentVariableIsSet(kShared);\n"
         "}\n",
         true},
        {"a/Shared.h", "inline constexpr char kShared[] = \"A_SHARED\";\n", true},
        {"a/Look.h",
         "inline void Look(int ms, const std::string& variable) { std::getenv(variable.c_str()); }\n"
         "inline void LookTwice(const char* twice) { Look(2, twice); }\n",
         true},
        {"b/UsesLook.cpp", "#include \"a/Look.h\"\nvoid Test() { Look(1, \"B_LOOK\"); LookTwice(\"B_TWICE\"); }\n",
         true},
        {"c/Elsewhere.cpp", "void Other() { Look(1, \"C_NOT_INCLUDED\"); }\n", true},
    };
    EXPECT_EQ(NameFinder(files).Find(), (std::set<std::string>{"A_FIRST", "A_LITERAL", "A_SECOND", "A_SHARED",
                                                                "A_SIGNAL", "A_TRACE", "B_LOOK", "B_TWICE"}));
}

}  // namespace

}  // namespace environment_list_test

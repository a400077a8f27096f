/*
 * Handles the two layers of escaping around an Exec command. Reading goes through
 * DesktopEntryValue, which finds the key and undoes the string escapes, then SplitExec, which
 * undoes the argument quoting. Writing runs the other way: QuoteExecArgument for an argument, then
 * EscapeEntryValue for the value. The order matters because both layers use the backslash.
 */
#include "platform/shell/desktop_entry.h"

#include <sstream>

namespace platform::shell {

namespace {

std::string Trim(std::string_view text) {
    // The carriage return is included so that lines of a CRLF file compare like any others.
    std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    std::size_t last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

std::string UnescapeEntryValue(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (value[++i]) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '\\': out += '\\'; break;
        default:
            // An unknown escape keeps its backslash, as does a lone one at the end of the value.
            out += '\\';
            out += value[i];
        }
    }
    return out;
}

}  // namespace

std::optional<std::string> DesktopEntryValue(std::string_view contents, std::string_view key) {
    std::istringstream lines{std::string(contents)};
    std::string line;
    bool inMainGroup = false;
    while (std::getline(lines, line)) {
        std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == '#')
            continue;
        if (trimmed[0] == '[') {
            inMainGroup = trimmed == "[Desktop Entry]";
            continue;
        }
        // Splitting at the first equals sign lets the value hold more of them. The whole left side
        // must match, so Name[de] is not taken for Name.
        std::size_t equals = trimmed.find('=');
        if (!inMainGroup || equals == std::string::npos || Trim(trimmed.substr(0, equals)) != key)
            continue;
        // Trimming comes before unescaping, so a blank written as \s at either end survives.
        return UnescapeEntryValue(Trim(std::string_view(trimmed).substr(equals + 1)));
    }
    return std::nullopt;
}

std::optional<std::vector<std::string>> SplitExec(std::string_view exec) {
    std::vector<std::string> arguments;
    std::size_t i = 0;
    while (true) {
        while (i < exec.size() && (exec[i] == ' ' || exec[i] == '\t'))
            ++i;
        if (i == exec.size())
            return arguments;
        std::string argument;
        // A quote groups only at the start of an argument; later in an unquoted word it is an
        // ordinary character.
        if (exec[i] == '"') {
            for (++i;; ++i) {
                if (i == exec.size())
                    return std::nullopt;
                if (exec[i] == '"')
                    break;
                if (exec[i] == '\\' && i + 1 < exec.size())
                    ++i;
                argument += exec[i];
            }
            ++i;
        } else {
            while (i < exec.size() && exec[i] != ' ' && exec[i] != '\t')
                argument += exec[i++];
        }
        arguments.push_back(std::move(argument));
    }
}

std::string QuoteExecArgument(std::string_view argument) {
    // An empty argument is not plain: without quotes it would vanish from the line.
    bool plain = !argument.empty();
    for (char c : argument) {
        bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    std::string_view("-_./,+:=@").find(c) != std::string_view::npos;
        plain = plain && safe;
    }
    std::string out = plain ? "" : "\"";
    for (char c : argument) {
        if (!plain && (c == '"' || c == '`' || c == '$' || c == '\\'))
            out += '\\';
        out += c;
        // The percent sign is outside the plain set, so 50% comes out both quoted and doubled, as
        // "50%%".
        if (c == '%')
            out += '%';
    }
    if (!plain)
        out += '"';
    return out;
}

std::string EscapeEntryValue(std::string_view value) {
    std::string out;
    for (char c : value) {
        switch (c) {
        // The quoted argument "a\$b" is therefore written as "a\\$b".
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

}  // namespace platform::shell

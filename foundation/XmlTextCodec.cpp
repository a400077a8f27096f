#include "foundation/XmlTextCodec.h"

#include <cstdarg>

#include "foundation/FormatHelpers.h"

namespace DM::xml {
namespace {

// Drops the line feed and tab that open a value written on a new line, and the
// line feed and tabs of the end tag's indentation.
std::string_view WithoutFraming(std::string_view value) {
    if (value.size() < 2 || value[0] != '\n' || value[1] != '\t')
        return value;
    value.remove_prefix(1);
    while (!value.empty() && value.back() == '\t')
        value.remove_suffix(1);
    if (!value.empty() && value.back() == '\n')
        value.remove_suffix(1);
    return value;
}

// The bytes a reference stands for, or the reference itself when it is not one
// that the writer produces.
std::string_view ResolveReference(std::string_view reference) {
    if (reference == "&gt;")
        return ">";
    if (reference == "&lt;")
        return "<";
    if (reference == "&amp;")
        return "&";
    if (reference == "&x9;")
        return "\t";
    return reference;
}

}  // namespace

void AppendEscapedText(std::string& out, std::string_view text, std::string_view lineBreak) {
    for (char c : text) {
        switch (c) {
            case '\t': out += "&x9;"; break;
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '\n': out += lineBreak; break;
            default: out += c; break;
        }
    }
}

void AppendAttributeValue(std::string& out, std::string_view value) {
    for (char c : value) {
        if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
}

std::string DecodeText(std::string_view value) {
    value = WithoutFraming(value);
    std::string decoded;
    decoded.reserve(value.size());
    std::string reference;  // from an "&" up to its ";", while one is open
    for (char c : value) {
        if (c == '\t')
            continue;  // indentation; real tabs were written as "&x9;"
        if (c == '&') {
            decoded += reference;  // an unfinished reference stays as it is
            reference = "&";
        } else if (!reference.empty()) {
            reference += c;
            if (c == ';') {
                decoded += ResolveReference(reference);
                reference.clear();
            }
        } else {
            decoded += c;
        }
    }
    decoded += reference;
    return decoded;
}

void AppendReindented(std::string& out, std::string_view markup, std::size_t depth) {
    std::size_t start = markup.find_first_not_of('\n');
    if (start == std::string_view::npos)
        return;
    bool lineBreakDue = false;
    for (char c : markup.substr(start)) {
        if (c == '\t')
            continue;
        if (c == '\n') {
            lineBreakDue = true;
            continue;
        }
        if (lineBreakDue) {
            out += '\n';
            out.append(depth, '\t');
            lineBreakDue = false;
        }
        out += c;
    }
}

void AppendFormatted(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    out += FormatStdStringV(format, args);
    va_end(args);
}

}  // namespace DM::xml

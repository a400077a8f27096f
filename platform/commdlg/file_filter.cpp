// File dialog filters: parsing, matching without regard to case, Qt's form.
#include "platform/commdlg/internal/file_filter.h"

#include <QRegularExpression>
#include <QStringList>

#include <cwchar>

namespace platform::commdlg {

namespace {

// Turns the filter list of a file dialog into entries and applies them in two ways: as globs for
// Qt's dialog, and as regular expressions for testing a single file name. Both ways ignore case
// and treat "*.*" as every name, so a person's dialog and a test by Matches follow the same rule.
// Nothing is kept between calls.
bool MatchesEverything(std::wstring_view pattern) { return pattern == L"*.*" || pattern == L"*"; }

std::vector<std::wstring> SplitPatterns(std::wstring_view text) {
    std::vector<std::wstring> patterns;
    while (!text.empty()) {
        std::size_t end = text.find(L';');
        // Blanks around a pattern and empty pieces are dropped: "*.c; *.h ;" gives "*.c" and
        // "*.h". When no ';' is left, the piece runs to the end of the text.
        std::wstring_view one = text.substr(0, end);
        while (!one.empty() && one.front() == L' ')
            one.remove_prefix(1);
        while (!one.empty() && one.back() == L' ')
            one.remove_suffix(1);
        if (!one.empty())
            patterns.emplace_back(one);
        if (end == std::wstring_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return patterns;
}

// A pattern as the dialog matches it: '*' any run of characters, '?' any one,
// everything else itself, without regard to case.
QRegularExpression PatternExpression(std::wstring_view pattern) {
    // The anchors make the pattern cover the whole name; without them "*.c" would also match
    // "a.cpp".
    QString expression = QStringLiteral("\\A");
    for (wchar_t c : pattern) {
        if (c == L'*')
            expression += QStringLiteral(".*");
        else if (c == L'?')
            expression += QLatin1Char('.');
        else
            expression += QRegularExpression::escape(QString::fromWCharArray(&c, 1));
    }
    expression += QStringLiteral("\\z");
    return QRegularExpression(expression, QRegularExpression::CaseInsensitiveOption);
}

}  // namespace

std::vector<FileFilter> ParseFilterList(LPCWSTR list) {
    std::vector<FileFilter> filters;
    if (list == nullptr)
        return filters;
    while (*list != L'\0') {
        std::wstring_view name(list);
        LPCWSTR patterns = list + name.size() + 1;
        // Stopping here also keeps the walk inside the list: stepping over empty patterns would
        // move past the closing zero.
        if (*patterns == L'\0')
            break;
        std::wstring_view text(patterns);
        filters.push_back(FileFilter{std::wstring(name), SplitPatterns(text)});
        list = patterns + text.size() + 1;
    }
    return filters;
}

QString QtGlob(std::wstring_view pattern) {
    if (MatchesEverything(pattern))
        return QStringLiteral("*");
    QString glob;
    for (QChar c : QString::fromWCharArray(pattern.data(), static_cast<qsizetype>(pattern.size()))) {
        QChar lower = c.toLower();
        QChar upper = c.toUpper();
        // Characters without case, such as '*', '?', '.' and digits, fall through unchanged, so
        // "*.c1" becomes "*.[cC]1".
        if (lower != upper)
            glob += QLatin1Char('[') + lower + upper + QLatin1Char(']');
        else if (c == QLatin1Char('[') || c == QLatin1Char(']'))
            glob += QLatin1Char('[') + c + QLatin1Char(']');  // a bracket stands for itself
        else
            glob += c;
    }
    return glob;
}

// An entry "C files" with "*.c" and "*.h" becomes "C files (*.[cC] *.[hH])". The file dialog
// compares this text to find which entry was chosen.
QString QtNameFilter(const FileFilter& filter) {
    QStringList globs;
    for (const std::wstring& pattern : filter.patterns)
        globs << QtGlob(pattern);
    return QString::fromStdWString(filter.name) + QStringLiteral(" (") + globs.join(QLatin1Char(' ')) +
           QLatin1Char(')');
}

}  // namespace platform::commdlg

namespace platform {

bool FileFilter::Matches(std::wstring_view fileName) const {
    const QString name = QString::fromWCharArray(fileName.data(), static_cast<qsizetype>(fileName.size()));
    for (const std::wstring& pattern : patterns) {
        // This test comes first because the expression for "*.*" would demand a dot and miss a
        // name such as "Makefile". An entry without patterns matches nothing.
        if (commdlg::MatchesEverything(pattern))
            return true;
        if (commdlg::PatternExpression(pattern).match(name).hasMatch())
            return true;
    }
    return false;
}

}  // namespace platform

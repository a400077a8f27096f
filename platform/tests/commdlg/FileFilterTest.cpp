/*
 * Checks how a filter list of zero-separated texts is split into names and patterns, and which
 * file names those patterns let through. The same rows are run through the layer's own matching
 * and through Qt's wildcard matching of the globs made from the patterns, so that the two cannot
 * drift apart.
 */
#include "platform/commdlg/dialog_answers.h"
#include "platform/commdlg/internal/file_filter.h"
#include "platform/win32/utf8.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <string>

namespace platform_file_filter_test {

namespace {

// Whether Qt's dialog lists the name under the glob it was given: Qt's own
// case-sensitive wildcard matching.
bool QtLists(const QString& glob, const std::wstring& name) {
    // The expression made from a wildcard is anchored at both ends, so the whole name has to
    // match: "*.orv" does not list "trace.orv.bak".
    QRegularExpression expression(QRegularExpression::wildcardToRegularExpression(glob));
    return expression.match(QString::fromStdWString(name)).hasMatch();
}

TEST(FileFilterTest, PatternsMatchWithoutRegardToCaseHereAndInQtsDialog) {
    struct Case {
        const wchar_t* patterns;  // as in a filter list
        const wchar_t* name;
        bool listed;
    };
    const Case cases[] = {
        {L"*.orv", L"trace.orv", true},
        {L"*.orv", L"TRACE.ORV", true},
        {L"*.orv", L"Trace.Orv", true},
        {L"*.orv", L"trace.orv.bak", false},
        {L"*.orv", L"traceorv", false},
        {L"*.orv;*.csv", L"table.CSV", true},
        {L"*.orv; *.csv", L"table.csv", true},
        {L"data?.txt", L"DATA1.TXT", true},
        {L"data?.txt", L"data12.txt", false},
        {L"*.*", L"README", true},
        {L"*", L"any.thing", true},
        {L"run[1].log", L"RUN[1].LOG", true},
        {L"run[1].log", L"run1.log", false},
        {L"*.äöu", L"x.ÄÖU", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << platform::WideToUtf8(c.patterns) << " / " << platform::WideToUtf8(c.name));
        // Appended piece by piece because the zeros belong to the text: for "*.orv" the list is
        // "Files", zero, "*.orv", zero, zero.
        std::wstring list = std::wstring(L"Files") + L'\0' + c.patterns + L'\0' + L'\0';
        std::vector<platform::FileFilter> filters = platform::commdlg::ParseFilterList(list.c_str());
        ASSERT_EQ(filters.size(), 1u);
        EXPECT_EQ(filters.front().Matches(c.name), c.listed);
        // A name is listed as soon as one glob of the filter matches it, as with "table.CSV" under
        // "*.orv;*.csv".
        bool qtLists = false;
        for (const std::wstring& pattern : filters.front().patterns)
            qtLists = qtLists || QtLists(platform::commdlg::QtGlob(pattern), c.name);
        EXPECT_EQ(qtLists, c.listed) << "Qt's dialog";
    }
}

TEST(FileFilterTest, FilterListsEndAtTheirDoubleZeroOrAtANameWithoutPatterns) {
    struct Case {
        std::wstring list;
        std::vector<std::wstring> names;
    };
    // The lengths keep the inner zeros, which a plain literal would lose: 6 characters for A, 6
    // for B and the last zero make 13. In the second list B has no patterns and is dropped.
    const std::vector<Case> cases = {
        {std::wstring(L"A\0*.a\0B\0*.b\0\0", 13), {L"A", L"B"}},
        {std::wstring(L"A\0*.a\0B\0\0", 9), {L"A"}},
        {std::wstring(L"\0", 1), {}},
    };
    for (const Case& c : cases) {
        std::vector<std::wstring> names;
        for (const platform::FileFilter& filter : platform::commdlg::ParseFilterList(c.list.c_str()))
            names.push_back(filter.name);
        EXPECT_EQ(names, c.names);
    }
    EXPECT_TRUE(platform::commdlg::ParseFilterList(nullptr).empty());
    // Qt shows the entry under its own name; the globs follow in parentheses.
    EXPECT_EQ(platform::commdlg::QtNameFilter({L"Traces (*.orv)", {L"*.orv", L"*.*"}}),
              QStringLiteral("Traces (*.orv) (*.[oO][rR][vV] *)"));
}

}  // namespace

}  // namespace platform_file_filter_test

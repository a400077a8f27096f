/*
 * Checks the folder tables that hold a configured and a last used folder for each kind, and the
 * file dialog filter built from an application's document templates. The folder tests write
 * through one setter and read back through the matching getter, so what they compare is the stored
 * form, not the text passed in. The tables are global and nothing resets them. The filter test
 * needs no resources, because a small template class supplies the strings itself.
 */
#include "foundation/gui/Folders.h"

#include "platform/afxwin/afxwin.h"

#include <gtest/gtest.h>

namespace folders_test {

namespace {

// Each test uses kinds of its own: the tables live as long as the program.

TEST(Folders, ConfiguredFolderEndsWithSeparator) {
    // An empty path stays empty; with a separator added it would turn into "/", the root folder.
    const struct {
        const wchar_t* path;
        const wchar_t* stored;
    } cases[] = {
        {L"/data/traces", L"/data/traces/"},
        {L"/data/traces/", L"/data/traces/"},
        {L"/data/v1.2", L"/data/v1.2/"},  // a point in a folder name is no extension
        {L"", L""},
    };
    // All rounds write the same kind, so each call must also replace what the previous one stored.
    for (const auto& c : cases) {
        SetDefaultFolder(FOLDER_TRACES, c.path);
        EXPECT_EQ(GetDefaultFolder(FOLDER_TRACES), c.stored) << c.path;
    }
    // A path beyond the shell's MAX_PATH is kept whole, with its separator.
    CString longPath = L"/" + CString(L'x', MAX_PATH + 5);
    // One slash and MAX_PATH + 5 letters make 266 characters, since MAX_PATH is 260; a fixed
    // buffer of that size would cut the path.
    SetDefaultFolder(FOLDER_TRACES, longPath);
    EXPECT_EQ(GetDefaultFolder(FOLDER_TRACES), longPath + L"/");
}

TEST(Folders, LastFolderStartsAsTheConfiguredOneAndKeepsIt) {
    SetDefaultFolder(FOLDER_SCRIPTS, L"/home/user/scripts");
    EXPECT_EQ(GetLastFolder(FOLDER_SCRIPTS), L"/home/user/scripts/");
    // The last folder already has a value here, so a new configured folder no longer reaches it.
    // Only SetLastFolder changes it from now on.
    SetDefaultFolder(FOLDER_SCRIPTS, L"/elsewhere");
    EXPECT_EQ(GetLastFolder(FOLDER_SCRIPTS), L"/home/user/scripts/");
    SetLastFolder(FOLDER_SCRIPTS, L"/tmp/used");
    EXPECT_EQ(GetLastFolder(FOLDER_SCRIPTS), L"/tmp/used/");
}

TEST(Folders, KindsOutsideTheTablesAreIgnored) {
    // Written before the bad kinds and read after them, to show that their calls did not spill
    // into a valid entry.
    SetLastFolder(FOLDER_MISC, L"/misc/");
    for (int kind : {-1, 4, 100}) {
        SetDefaultFolder(static_cast<FolderKind>(kind), L"/x");
        SetLastFolder(static_cast<FolderKind>(kind), L"/y");
        EXPECT_EQ(GetDefaultFolder(static_cast<FolderKind>(kind)), L"") << kind;
        EXPECT_EQ(GetLastFolder(static_cast<FolderKind>(kind)), L"") << kind;
    }
    EXPECT_EQ(GetLastFolder(FOLDER_MISC), L"/misc/");
}

// A template whose document strings the test gives.
class NamedTemplate : public CMultiDocTemplate {
public:
    // The zero resource id and null classes suffice because the template is only asked for its
    // strings; it opens no document.
    NamedTemplate(const wchar_t* filterName, const wchar_t* filterExt)
        : CMultiDocTemplate(0, nullptr, nullptr, nullptr), m_filterName(filterName), m_filterExt(filterExt) {}
    BOOL GetDocString(CString& text, DocStringIndex index) const override {
        // Any index other than these two gives an empty text and so FALSE.
        text = index == filterName ? m_filterName : index == filterExt ? m_filterExt : CString();
        return !text.IsEmpty();
    }

private:
    CString m_filterName;
    CString m_filterExt;
};

TEST(Folders, DocTemplateFilterListsEveryTemplateAndTakesTheFirstExtension) {
    CWinApp application;
    // Filled beforehand, so the empty results prove that both strings are cleared even when there
    // are no templates.
    CString filter = L"stale";
    CString extension = L"stale";
    GetDocTemplateFilter(&application, filter, extension);
    EXPECT_EQ(filter, L"");
    EXPECT_EQ(extension, L"");

    application.AddDocTemplate(new NamedTemplate(L"Trace files (*.ovtrace)", L".ovtrace"));
    application.AddDocTemplate(new NamedTemplate(L"Templates (*.ovtemplate)", L".ovtemplate"));
    GetDocTemplateFilter(&application, filter, extension);
    // Every template adds its name, a bar, "*" with its extension, and another bar. The default
    // extension comes from the first template and loses its point: ".ovtrace" gives "ovtrace".
    EXPECT_EQ(filter, L"Trace files (*.ovtrace)|*.ovtrace|Templates (*.ovtemplate)|*.ovtemplate|");
    EXPECT_EQ(extension, L"ovtrace");

    GetDocTemplateFilter(nullptr, filter, extension);
    EXPECT_EQ(filter, L"");
    EXPECT_EQ(extension, L"");
}

}  // namespace

}  // namespace folders_test

// The recent-file list: its order, its registry values, its menu items and
// their commands.
#include "platform/tests/appframe/FrameworkFixture.h"

#include "platform/win32/utf8.h"

namespace platform_recent_files_test {

using namespace frames_test;

namespace {

// Software, then the company, the program and the section: the key where the second test's
// profile, given these same names, puts its values.
const wchar_t* const kSection = L"Software\\Frames company\\Frames test\\Recent File List";

// The registry's value, or "(none)".
std::wstring Stored(const wchar_t* name) {
    // Reads the registry directly instead of through the list, so a test sees what was really
    // written. A missing key, a missing value, another type than REG_SZ and a text too long for
    // the buffer all give "(none)".
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSection, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return L"(none)";
    wchar_t text[512] = {};
    // The size goes in as bytes, not characters.
    DWORD size = sizeof(text);
    DWORD type = 0;
    LONG result = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS && type == REG_SZ ? std::wstring(text) : L"(none)";
}

// Copies every slot, unused ones as empty strings, so an expected vector must be as long as the
// list's size.
std::vector<std::wstring> Entries(CRecentFileList& list) {
    std::vector<std::wstring> out;
    for (int i = 0; i < list.GetSize(); ++i)
        out.emplace_back(list[i].GetString());
    return out;
}

}  // namespace

TEST_F(Framework, RecentFilesMoveToTheTopAndTheOldestDropsOut) {
    m_app->LoadStdProfileSettings(4);
    CRecentFileList& list = *m_app->m_pRecentFileList;
    ASSERT_EQ(list.GetSize(), 4);
    const std::wstring a = File("a", false), b = File("b", false), c = File("c", false), d = File("d", false),
                       e = File("e", false), upperC = File("C", false);
    // Each Add puts its path on top, so adding d, c, b, a leaves a, b, c, d.
    for (const std::wstring& path : {d, c, b, a})
        list.Add(path.c_str());
    struct Case {
        std::wstring added;
        std::vector<std::wstring> after;
    };
    // The cases run in order on one list, each starting from the result before it. Adding c to a,
    // b, c, d only moves it up; adding e then makes five, so d drops out.
    const Case cases[] = {
        {c, {c, a, b, d}},
        {e, {e, c, a, b}},
        {m_folder.wstring() + L"/./a", {a, e, c, b}},  // the same file by another spelling
        {upperC, {upperC, a, e, c}},                   // another name: case counts
    };
    for (const Case& step : cases) {
        list.Add(step.added.c_str());
        EXPECT_EQ(Entries(list), step.after);
    }
}

TEST_F(Framework, TheListIsReadFromAndWrittenToItsRegistrySection) {
    {
        // The values must be in the registry before LoadStdProfileSettings reads them. File3 is
        // left out on purpose, to give the list a gap.
        CRegistryProfile profile;
        profile.SetApplicationName(L"Frames test");
        profile.SetRegistryKey(L"Frames company");
        profile.WriteProfileString(L"Recent File List", L"File1", L"/data/one.trace");
        profile.WriteProfileString(L"Recent File List", L"File2", L"/data/two.trace");
        profile.WriteProfileString(L"Recent File List", L"File4", L"/data/stale.trace");
    }
    m_app->LoadStdProfileSettings(3);
    CRecentFileList& list = *m_app->m_pRecentFileList;
    EXPECT_EQ(Entries(list), (std::vector<std::wstring>{L"/data/one.trace", L"/data/two.trace", L""}));

    // Removing one.trace moves two.trace to the top, and three.trace then goes above it. The third
    // slot stays empty, so no File3 value appears.
    list.Remove(0);
    list.Add(L"/data/three.trace");
    // Ending the application writes the list back.
    m_app->ExitInstance();
    EXPECT_EQ(Stored(L"File1"), L"/data/three.trace");
    EXPECT_EQ(Stored(L"File2"), L"/data/two.trace");
    EXPECT_EQ(Stored(L"File3"), L"(none)");
    EXPECT_EQ(Stored(L"File4"), L"/data/stale.trace");  // beyond the list's size: not its business
}

TEST_F(Framework, TheMenuListsTheRecentFilesAndTheirCommandsOpenThem) {
    m_app->LoadStdProfileSettings(4);
    HMENU file = UpdatePopup(0);
    // Empty list: the placeholder item stays, greyed.
    EXPECT_FALSE(Enabled(file, ID_FILE_MRU_FILE1));

    const std::wstring first = File("first.trace");
    const std::wstring gone = File("gone.trace", false);
    m_app->AddToRecentFileList(gone.c_str());
    m_app->AddToRecentFileList(first.c_str());
    // The items are filled in when the pop-up is updated, so it is updated again after the list
    // changed.
    file = UpdatePopup(0);
    wchar_t text[256] = {};
    ::GetMenuStringW(file, ID_FILE_MRU_FILE1, text, 256, MF_BYCOMMAND);
    EXPECT_EQ(std::wstring(text), L"&1 " + first);
    ::GetMenuStringW(file, ID_FILE_MRU_FILE2, text, 256, MF_BYCOMMAND);
    EXPECT_EQ(std::wstring(text), L"&2 " + gone);
    EXPECT_TRUE(Enabled(file, ID_FILE_MRU_FILE2));
    // GetMenuState gives this value for an item that does not exist: two files make two items, and
    // empty slots add none.
    EXPECT_EQ(::GetMenuState(file, ID_FILE_MRU_FILE3, MF_BYCOMMAND), 0xFFFFFFFFu);

    // A file that no longer opens leaves the list; one that opens goes to its top.
    m_main->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE2);
    // The failed open leaves no document behind, and first.trace keeps its place at the top, so
    // the next command still finds it under the first item.
    EXPECT_EQ(m_app->GetOpenDocumentCount(), 0);
    EXPECT_EQ(Entries(*m_app->m_pRecentFileList), (std::vector<std::wstring>{first, L"", L"", L""}));
    m_main->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE1);
    EXPECT_EQ(m_app->GetOpenDocumentCount(), 1);
}

// A name that is not UTF-8 keeps its bytes through the registry and the menu,
// and its command opens that file.
TEST_F(Framework, ARecentFileWhoseNameIsNotUtf8KeepsItsBytesAndOpens) {
    m_app->LoadStdProfileSettings(4);
    const std::wstring odd = File("tr\xff\xfe.trace");
    // The bytes 0xFF and 0xFE never occur in UTF-8. The wide form must turn back into them
    // exactly, or the comparisons below would prove nothing.
    ASSERT_EQ(platform::WideToNative(odd), (m_folder / "tr\xff\xfe.trace").string());
    m_app->AddToRecentFileList(odd.c_str());
    CRecentFileList& list = *m_app->m_pRecentFileList;
    list.WriteList();
    EXPECT_EQ(Stored(L"File1"), odd);
    // Emptying the slot makes sure that the name compared next was read from the registry and is
    // not left over in memory.
    list[0] = L"";
    list.ReadList();
    EXPECT_EQ(std::wstring(list[0].GetString()), odd);

    HMENU file = UpdatePopup(0);
    wchar_t text[256] = {};
    ::GetMenuStringW(file, ID_FILE_MRU_FILE1, text, 256, MF_BYCOMMAND);
    EXPECT_EQ(std::wstring(text), L"&1 " + odd);
    m_main->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE1);
    EXPECT_EQ(m_app->GetOpenDocumentCount(), 1);
}

}  // namespace platform_recent_files_test

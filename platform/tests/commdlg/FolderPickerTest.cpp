/*
 * Exercises the folder picker together with the callback its caller passes in. SHBrowseForFolderW
 * first tells the callback that it is set up, the callback answers by selecting a start folder,
 * and then the registered answerer changes the selection and ends the dialog. The callback writes
 * what it hears into the fixture's state, which it reaches through the lParam of the browse
 * structure. The tests compare that record, the selections seen by the answerer and the item list
 * returned.
 */
#include "AnsweredDialog.h"

#include "platform/commdlg/browse_folder.h"
#include "platform/shell/objbase.h"
#include "platform/user/winuser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace platform_folder_picker_test {

namespace {

using platform::FolderDialogRequest;

// What the picker told its callback.
struct Heard {
    UINT message;
    std::wstring folder;  // BFFM_SELCHANGED's folder
    // Lets EXPECT_EQ compare whole lists of calls, message and folder together.
    bool operator==(const Heard&) const = default;
};

// Handed to the callback as a plain number, so it must stay in place for as long as the dialog
// runs.
struct CallbackState {
    std::wstring start;  // selected when the picker initialises
    std::vector<Heard> heard;
};

// Selects the start folder on initialisation, as the program's callback does.
int CALLBACK RecordingCallback(HWND hwnd, UINT message, LPARAM lParam, LPARAM data) {
    auto* state = reinterpret_cast<CallbackState*>(data);
    std::wstring folder;
    // Only this message is read as carrying an item list in lParam; for others the folder stays
    // empty.
    if (message == BFFM_SELCHANGED) {
        wchar_t path[MAX_PATH] = {};
        EXPECT_TRUE(SHGetPathFromIDListW(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam), path));
        folder = path;
    }
    // Recorded before the selection is sent: a BFFM_SELCHANGED that arrives from inside
    // SendMessageW then lands after BFFM_INITIALIZED in the list.
    state->heard.push_back({message, folder});
    if (message == BFFM_INITIALIZED)
        SendMessageW(hwnd, BFFM_SETSELECTION, TRUE, reinterpret_cast<LPARAM>(state->start.c_str()));
    return 0;
}

class FolderPickerTest : public AnsweredDialogTest {
protected:
    void SetUp() override {
        // The base comes first, as the folders below are made in its scratch folder.
        AnsweredDialogTest::SetUp();
        for (const char* name : {"start", "other folder", "by item"})
            std::filesystem::create_directory(m_folder.Path() / name);
        m_state.start = m_folder / "start";
    }

    BROWSEINFOW Info() {
        BROWSEINFOW bi{};
        // Points into the fixture, as lParam does, so the structure may be returned by value but
        // not used after the test.
        bi.pszDisplayName = m_displayName;
        bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_DONTGOBELOWDOMAIN | BIF_NEWDIALOGSTYLE;
        bi.lpfn = &RecordingCallback;
        bi.lParam = reinterpret_cast<LPARAM>(&m_state);
        return bi;
    }

    // The path of a returned item list, which is freed.
    static std::wstring PathOf(PIDLIST_ABSOLUTE item) {
        wchar_t path[MAX_PATH] = {};
        EXPECT_TRUE(SHGetPathFromIDListW(item, path));
        CoTaskMemFree(item);
        return path;
    }

    CallbackState m_state;
    // A known text, so a test can tell a name that was written from one left alone.
    wchar_t m_displayName[MAX_PATH] = L"unchanged";
};

TEST_F(FolderPickerTest, TheCallbackSelectsTheStartFolderAndHearsEveryChange) {
    const std::wstring other = m_folder / "other folder";
    const std::wstring byItem = m_folder / "by item";
    std::vector<std::wstring> shown;
    platform::SetFolderDialogAnswerer([&](FolderDialogRequest& r) {
        EXPECT_EQ(r.flags, BIF_RETURNONLYFSDIRS | BIF_DONTGOBELOWDOMAIN | BIF_NEWDIALOGSTYLE);
        shown.push_back(r.selection);
        r.Select(m_folder / "missing");  // no such folder: nothing changes
        shown.push_back(r.selection);
        r.Select(other);
        shown.push_back(r.selection);
        // A folder given by its item list, as BFFM_SETSELECTION with FALSE.
        PIDLIST_ABSOLUTE item = ILCreateFromPathW(byItem.c_str());
        SendMessageW(r.dialog, BFFM_SETSELECTIONW, FALSE, reinterpret_cast<LPARAM>(item));
        // SendMessageW has returned by now, so the item list is no longer needed by the call.
        ILFree(item);
        shown.push_back(r.selection);
        return true;
    });
    BROWSEINFOW bi = Info();
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&bi);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(PathOf(chosen), byItem);
    EXPECT_EQ(std::wstring(m_displayName), L"by item");
    // The start folder appears twice because selecting the missing folder left it in place.
    EXPECT_EQ(shown, (std::vector<std::wstring>{m_state.start, m_state.start, other, byItem}));
    // For the same reason the callback hears nothing about the missing folder: three selections
    // took effect, and three changes are reported.
    EXPECT_EQ(m_state.heard, (std::vector<Heard>{{BFFM_INITIALIZED, L""},
                                                 {BFFM_SELCHANGED, m_state.start},
                                                 {BFFM_SELCHANGED, other},
                                                 {BFFM_SELCHANGED, byItem}}));
}

TEST_F(FolderPickerTest, CancelOrNoFolderChosenReturnsNothingAndKeepsTheName) {
    struct Case {
        const char* what;
        bool ok;
        bool selectAtStart;
    };
    const Case cases[] = {
        {"cancelled", false, true},
        {"OK without a selection", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::SetFolderDialogAnswerer([&](FolderDialogRequest&) { return c.ok; });
        BROWSEINFOW bi = Info();
        // Without the callback nobody selects a start folder, so OK has nothing to return and ends
        // like a cancel.
        if (!c.selectAtStart)
            bi.lpfn = nullptr;
        EXPECT_EQ(SHBrowseForFolderW(&bi), nullptr);
        EXPECT_EQ(std::wstring(m_displayName), L"unchanged");
    }
}

}  // namespace

}  // namespace platform_folder_picker_test

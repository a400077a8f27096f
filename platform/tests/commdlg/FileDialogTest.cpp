/*
 * Drives the open and save dialogs with nobody at the screen. A test registers an answerer, calls
 * the dialog function or CFileDialog, and then checks both sides: the request the dialog built
 * from the caller's structure, and what came back in the buffer, the offsets, the filter index and
 * the extended error. The answerer has to be in place before the dialog is called, because it
 * supplies the choice during that call. Files are made in the scratch folder inherited from the
 * base fixture, so the rules about existing files and folders work on real ones.
 */
#include "AnsweredDialog.h"

#include "platform/afxwin/commondialogs.h"
#include "platform/commdlg/commdlg.h"
#include "platform/win32/utf8.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace platform_file_dialog_test {

namespace {

using namespace std::string_literals;
using platform::FileDialogRequest;

// Two filters, as the program's dialogs get them: zeros between the texts.
constexpr wchar_t kTraceFilter[] = L"Trace Files (*.orv)\0*.orv;*.orvx\0Text\0*.txt\0";

class FileDialogTest : public AnsweredDialogTest {
protected:
    // A dialog structure for a buffer, with the scratch folder to start in.
    OPENFILENAMEW Ofn(DWORD flags, std::vector<wchar_t>& buffer) const {
        // Fields not set below stay null or zero, so a test adds just the ones it is about.
        OPENFILENAMEW ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.lpstrFile = buffer.data();
        // The size counts characters, not bytes, and covers the whole vector. A test that keeps
        // guard characters at the end must lower it afterwards.
        ofn.nMaxFile = static_cast<DWORD>(buffer.size());
        // The structure only borrows its pointers: the buffer must not be resized while it is in
        // use, or lpstrFile would point at freed memory.
        ofn.lpstrInitialDir = m_start.c_str();
        ofn.lpstrFilter = kTraceFilter;
        // Filter indexes start at 1, so this is the "Trace Files" entry.
        ofn.nFilterIndex = 1;
        ofn.Flags = flags;
        return ofn;
    }

    // Answers every dialog with these files (names taken in its folder).
    void Answer(std::vector<std::wstring> files, DWORD filterIndex = 1) {
        // The files are captured by value because the dialog runs after Answer has returned. The
        // request is copied before the answer goes into it, so m_asked shows what the dialog asked
        // and not what it was told.
        platform::SetFileDialogAnswerer([this, files, filterIndex](FileDialogRequest& r) {
            m_asked.push_back(r);
            r.files = files;
            r.filterIndex = filterIndex;
            return true;
        });
    }

    // Taken from the base fixture's folder, which exists by now because base classes are
    // constructed before members.
    std::wstring m_start = platform::Utf8ToWide(m_folder.Path().string());
    std::vector<FileDialogRequest> m_asked;
};

TEST_F(FileDialogTest, OpenDialogShowsTheCallersSetupAndReturnsTheChosenFileAndFilter) {
    std::wstring chosen = m_folder.MakeFile("Data.ORV", "trace");
    // Answers with filter 2 although the caller asks for 1, so the check on nFilterIndex at the
    // end can tell a returned index from an untouched one.
    Answer({L"Data.ORV"}, 2);
    std::vector<wchar_t> buffer(MAX_PATH, L'\0');
    // Text already in the buffer is the suggested name; it must turn up as the request's fileName.
    std::wcscpy(buffer.data(), L"start.orv");
    wchar_t title[MAX_PATH] = {};
    OPENFILENAMEW ofn = Ofn(OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_DONTADDTORECENT, buffer);
    ofn.lpstrTitle = L"Open trace";
    ofn.lpstrDefExt = L"orv";
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = MAX_PATH;

    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    ASSERT_EQ(m_asked.size(), 1u);
    const FileDialogRequest& asked = m_asked.front();
    EXPECT_FALSE(asked.save);
    EXPECT_EQ(asked.title, L"Open trace");
    EXPECT_EQ(asked.folder, m_start);
    EXPECT_EQ(asked.fileName, L"start.orv");
    EXPECT_EQ(asked.defaultExtension, L"orv");
    EXPECT_EQ(asked.flags, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_DONTADDTORECENT);
    // The list ends at its explicit last zero plus the one that closes the literal, which leaves
    // two pairs of name and patterns.
    ASSERT_EQ(asked.filters.size(), 2u);
    EXPECT_EQ(asked.filters[0].name, L"Trace Files (*.orv)");
    EXPECT_EQ(asked.filters[0].patterns, (std::vector<std::wstring>{L"*.orv", L"*.orvx"}));
    EXPECT_EQ(asked.filters[1].name, L"Text");
    EXPECT_EQ(asked.filterIndex, 1u);

    // The answer was a bare name, yet the buffer holds the full path, with the capitals as they
    // were given.
    EXPECT_EQ(std::wstring(ofn.lpstrFile), chosen);
    // Both offsets count characters from the start of the buffer. The extension's offset lies past
    // the dot, hence "ORV" and not ".ORV".
    EXPECT_EQ(std::wstring(ofn.lpstrFile + ofn.nFileOffset), L"Data.ORV");
    EXPECT_EQ(std::wstring(ofn.lpstrFile + ofn.nFileExtension), L"ORV");
    EXPECT_EQ(std::wstring(title), L"Data.ORV");
    EXPECT_EQ(ofn.nFilterIndex, 2u);
}

TEST_F(FileDialogTest, SeveralChosenFilesComeBackAsFolderAndNamesAndWalkInOrder) {
    struct Case {
        std::vector<std::wstring> names;
        std::wstring text;  // what the buffer holds after the folder
    };
    const std::wstring folder = m_start;
    // The s suffix keeps the zeros inside the texts; built from a plain pointer, the first string
    // would end at once. A single file comes back as an ordinary path, several as folder and names
    // with zeros between them.
    const std::vector<Case> cases = {
        {{L"b.orv", L"a b.orv", L"c.orv"}, L"\0b.orv\0a b.orv\0c.orv\0\0"s},
        {{L"only.orv"}, L"/only.orv\0\0"s},
    };
    for (const Case& c : cases) {
        // OFN_FILEMUSTEXIST is set below, so each name needs a real file or the answer would be
        // refused.
        for (const std::wstring& name : c.names)
            m_folder.MakeFile(platform::WideToUtf8(name));
        Answer(c.names);
        // As the program opens several files: a class-library dialog with a
        // buffer of its own for 65,536 characters.
        CFileDialog dialog(TRUE, L"orv", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT);
        std::vector<wchar_t> buffer(65536, L'\0');
        dialog.m_ofn.lpstrFile = buffer.data();
        // Must be set together with the pointer and before DoModal, since the size tells the
        // dialog how far it may write.
        dialog.m_ofn.nMaxFile = static_cast<DWORD>(buffer.size());
        dialog.m_ofn.lpstrInitialDir = folder.c_str();
        ASSERT_EQ(dialog.DoModal(), IDOK);

        // Compares by length, as reading up to the first zero would show the folder alone. For the
        // three names the part after the folder is 1 + 5 + 1 + 7 + 1 + 5 + 2 = 22 characters.
        EXPECT_EQ(std::wstring(buffer.data(), folder.size() + c.text.size()), folder + c.text);
        std::vector<std::wstring> walked;
        // GetNextPathName moves the position on and sets it to null after the last file, so the
        // loop has no step of its own. The order is that of the answer: "b.orv" stays ahead of "a
        // b.orv".
        for (POSITION pos = dialog.GetStartPosition(); pos != nullptr;)
            walked.push_back(std::wstring(dialog.GetNextPathName(pos)));
        std::vector<std::wstring> expected;
        for (const std::wstring& name : c.names)
            expected.push_back(folder + L"/" + name);
        EXPECT_EQ(walked, expected);
        EXPECT_EQ(std::wstring(dialog.GetPathName()), expected.front());
        // The offset is folder length plus one in both cases: it skips a zero when several files
        // are returned and a slash when there is one.
        EXPECT_EQ(std::wstring(buffer.data() + dialog.m_ofn.nFileOffset), c.names.front());
    }
}

TEST_F(FileDialogTest, ResultsThatDoNotFitTheBufferFailWithoutCuttingOrOverrunning) {
    // A path longer than MAX_PATH: a long folder name and a long file name.
    std::filesystem::create_directory(m_folder.Path() / std::string(120, 'f'));
    // 120 + 1 + 150 + 4 = 275 characters, which is over MAX_PATH (260) even before the start
    // folder is put in front.
    const std::wstring longName = std::wstring(120, L'f') + L"/" + std::wstring(150, L'n') + L".orv";
    const std::wstring longPath = m_start + L"/" + longName;
    const std::wstring shortPath = m_start + L"/a.orv";
    // The extra one is for the closing zero.
    const DWORD shortFit = static_cast<DWORD>(shortPath.size() + 1);
    // Each 6 is five characters and a zero. With a start folder of 10 characters this gives 10 + 1
    // + 6 + 6 + 1 = 24.
    const DWORD severalFit = static_cast<DWORD>(m_start.size() + 1 + 6 + 6 + 1);  // folder, "a.orv", "b.orv", end
    struct Case {
        const char* what;
        DWORD flags;
        std::vector<std::wstring> files;
        DWORD size;  // nMaxFile
        bool fits;
        DWORD needed;
    };
    const std::vector<Case> cases = {
        {"a path of exactly the buffer's size", 0, {L"a.orv"}, shortFit, true, shortFit},
        {"a path one character too long", 0, {L"a.orv"}, shortFit - 1, false, shortFit},
        {"a path longer than MAX_PATH", 0, {longName}, MAX_PATH, false, static_cast<DWORD>(longPath.size() + 1)},
        {"several names that fit exactly", OFN_ALLOWMULTISELECT, {L"a.orv", L"b.orv"}, severalFit, true, severalFit},
        {"several names one character too long", OFN_ALLOWMULTISELECT, {L"a.orv", L"b.orv"}, severalFit - 1,
         false, severalFit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Answer(c.files);
        // The buffer is followed by guard characters the dialog must not touch.
        std::vector<wchar_t> buffer(c.size + 16, L'#');
        // Makes the suggested name empty. The rest stays '#', so any character the dialog writes
        // can be seen.
        buffer[0] = L'\0';
        OPENFILENAMEW ofn = Ofn(c.flags, buffer);
        // Ofn counted the 16 guard characters as well; the dialog must be told the smaller size.
        ofn.nMaxFile = c.size;
        EXPECT_EQ(GetOpenFileNameW(&ofn), c.fits ? TRUE : FALSE);
        // A cancel returns FALSE too; the extended error is what tells a short buffer from it.
        EXPECT_EQ(CommDlgExtendedError(), c.fits ? 0u : FNERR_BUFFERTOOSMALL);
        EXPECT_EQ(std::wstring(buffer.data() + c.size, 16), std::wstring(16, L'#')) << "overran";
        if (c.fits) {
            EXPECT_EQ(buffer[c.needed - 1], L'\0');
        } else {
            // On failure the first character carries a number instead of text: the size that would
            // have been enough, closing zeros included.
            EXPECT_EQ(static_cast<DWORD>(buffer[0]), c.needed) << "the size needed";
            // Everything after that first character must be as before, so no shortened path can be
            // mistaken for a result.
            EXPECT_EQ(std::wstring(buffer.data() + 1, c.size - 1), std::wstring(c.size - 1, L'#')) << "cut";
        }
    }
}

TEST_F(FileDialogTest, TheDialogsRulesDecideWhetherAnAnswerIsTaken) {
    m_folder.MakeFile("old.orv", "old");
    std::filesystem::create_directory(m_folder.Path() / "folder.orv");
    struct Case {
        const char* what;
        bool save;
        DWORD flags;
        std::vector<std::wstring> files;
        int replace;  // the message box's answer, 0: no box expected
        std::wstring result;  // the name chosen, empty: cancelled
    };
    // A refusing row breaks one rule at a time. In the row with two files "new.orv" does not
    // exist, but without OFN_FILEMUSTEXIST that is no reason to refuse, so the count alone
    // decides.
    const std::vector<Case> cases = {
        {"opening a missing file that must exist", false, OFN_FILEMUSTEXIST, {L"gone.orv"}, 0, L""},
        {"opening an existing file", false, OFN_FILEMUSTEXIST, {L"old.orv"}, 0, L"old.orv"},
        {"the default extension completes a name", false, OFN_FILEMUSTEXIST, {L"old"}, 0, L"old.orv"},
        {"two files without several allowed", false, 0, {L"old.orv", L"new.orv"}, 0, L""},
        {"a folder is no file", false, 0, {L"folder.orv"}, 0, L""},
        {"saving into a missing folder", true, OFN_PATHMUSTEXIST, {L"none/new.orv"}, 0, L""},
        {"saving a new file", true, OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT, {L"new"}, 0, L"new.orv"},
        {"replacing refused", true, OFN_OVERWRITEPROMPT, {L"old.orv"}, IDNO, L""},
        {"replacing confirmed", true, OFN_OVERWRITEPROMPT, {L"old.orv"}, IDYES, L"old.orv"},
        {"replacing without asking", true, 0, {L"old.orv"}, 0, L"old.orv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::wstring> boxes;
        // The captured row and list live for one pass of the loop; the next pass sets a new
        // answerer before it opens a dialog.
        platform::SetMessageBoxAnswerer([&](const platform::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return c.replace;
        });
        Answer(c.files);
        std::vector<wchar_t> buffer(MAX_PATH, L'\0');
        OPENFILENAMEW ofn = Ofn(c.flags | OFN_DONTADDTORECENT, buffer);
        ofn.lpstrDefExt = L"orv";
        BOOL ok = c.save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
        EXPECT_EQ(ok, c.result.empty() ? FALSE : TRUE);
        EXPECT_EQ(CommDlgExtendedError(), 0u) << "a refused answer is a cancel";
        // The buffer starts out as zeros and must still be empty after a refusal. On success a
        // bare "old" or "new" has become a full path with ".orv".
        EXPECT_EQ(std::wstring(buffer.data()), c.result.empty() ? L"" : m_start + L"/" + c.result);
        // Stops the test on a mismatch, so that front() below is not called on an empty list.
        ASSERT_EQ(boxes.size(), c.replace ? 1u : 0u);
        if (c.replace)
            EXPECT_NE(boxes.front().find(L"old.orv"), std::wstring::npos) << "the box names the file";
    }
}

TEST_F(FileDialogTest, ConfirmedFilesJoinTheRecentFilesUnlessTheCallerSaysNot) {
    m_folder.MakeFile("kept.orv", "trace");
    m_folder.MakeFile("private.orv", "trace");
    // A braced list needs elements of one type: std::pair turns both literals into plain pointers,
    // and DWORD{0} matches the type of the flag.
    for (auto [name, flags] : {std::pair{L"private.orv", OFN_DONTADDTORECENT}, std::pair{L"kept.orv", DWORD{0}}}) {
        Answer({name});
        std::vector<wchar_t> buffer(MAX_PATH, L'\0');
        OPENFILENAMEW ofn = Ofn(OFN_FILEMUSTEXIST | flags, buffer);
        ASSERT_TRUE(GetOpenFileNameW(&ofn));
    }
    std::string recent = m_folder.ReadFile("data/recently-used.xbel");
    // Finding the kept file shows that the list was written at all; without this, an empty list
    // would pass the next check.
    EXPECT_NE(recent.find("kept.orv"), std::string::npos) << recent;
    EXPECT_EQ(recent.find("private.orv"), std::string::npos) << recent;
}

TEST_F(FileDialogTest, ClassLibraryDialogTakesBarSeparatedFiltersAndAStartPath) {
    m_folder.MakeFile("report.csv", "a;b");
    Answer({L"report.csv"}, 2);
    // No initial folder is set here. The dialog has to split this path into the folder and the
    // suggested name "draft.csv".
    const std::wstring start = m_start + L"/draft.csv";
    // FALSE asks for a save dialog. In the filter text bars stand where the raw structure has
    // zeros, and a double bar ends the list.
    CFileDialog dialog(FALSE, L"csv", start.c_str(), OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_DONTADDTORECENT,
                       L"Trace Files|*.orv|Tables (*.csv)|*.CSV;*.txt|All Files|*.*||");
    ASSERT_EQ(dialog.DoModal(), IDOK);
    ASSERT_EQ(m_asked.size(), 1u);
    const FileDialogRequest& asked = m_asked.front();
    EXPECT_TRUE(asked.save);
    EXPECT_EQ(asked.title, L"Save As");
    EXPECT_EQ(asked.folder, m_start);
    EXPECT_EQ(asked.fileName, L"draft.csv");
    ASSERT_EQ(asked.filters.size(), 3u);
    EXPECT_EQ(asked.filters[1].name, L"Tables (*.csv)");
    EXPECT_EQ(asked.filters[1].patterns, (std::vector<std::wstring>{L"*.CSV", L"*.txt"}));
    // The request keeps patterns as the caller wrote them, "*.*" included.
    EXPECT_EQ(asked.filters[2].patterns, (std::vector<std::wstring>{L"*.*"}));
    EXPECT_EQ(std::wstring(dialog.GetPathName()), m_start + L"/report.csv");
    EXPECT_EQ(std::wstring(dialog.GetFileName()), L"report.csv");
    EXPECT_EQ(std::wstring(dialog.GetFileExt()), L"csv");
    EXPECT_EQ(dialog.m_ofn.nFilterIndex, 2u);
}

TEST_F(FileDialogTest, MalformedRequestsFailWithTheirError) {
    // An answer is ready, so a dialog that opened in spite of the bad structure would show up in
    // m_asked.
    Answer({L"a.orv"});
    std::vector<wchar_t> buffer(MAX_PATH, L'\0');
    OPENFILENAMEW wrongSize = Ofn(0, buffer);
    // Each structure has one thing wrong and is otherwise usable, so the error can be traced to
    // that field.
    wrongSize.lStructSize = 12;
    OPENFILENAMEW noBuffer = Ofn(0, buffer);
    noBuffer.lpstrFile = nullptr;
    for (auto [ofn, error] : {std::pair{&wrongSize, CDERR_STRUCTSIZE}, std::pair{&noBuffer, CDERR_INITIALIZATION}}) {
        EXPECT_FALSE(GetSaveFileNameW(ofn));
        EXPECT_EQ(CommDlgExtendedError(), error);
    }
    EXPECT_TRUE(m_asked.empty());
}

}  // namespace

}  // namespace platform_file_dialog_test

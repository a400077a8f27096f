// The import dialog driven as a person would, with test import libraries
// loaded: the file-dialog filter of the modules, the module each file is
// bound to, adding files (duplicates, unknown formats answered in the format
// dialog), the target-mode rules and control states, and the related-files
// menu of a document's attachments. Every dialog, pop-up and box is answered
// by the test.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "document/AttachmentList.h"
#include "foundation/StringTable.h"
#include "foundation/renderer/GraphEx.h"
#include "import/dialogs/CImportDlg.h"
#include "platform/commdlg/dialog_answers.h"
#include "platform/user/messagebox.h"
#include "platform/user/popupmenu.h"
#include "platform/user/simulate.h"
#include "resources/resource.h"
#include "services/remote/DovrentLink.h"
#include "services/remote/XmlRpc.h"
#include "tests/document/OrvalenDocSupport.h"
#include "tests/import/ImportDialogSupport.h"
#include "tests/import/XmlRpcAnswers.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/views/PictureFile.h"

namespace import_dialog_test {

namespace {

void Press(HWND dialog, int id) { SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)); }
bool Shown(HWND dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)); }
bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// Gives each loaded module an internal name, in load order.
void NameModules(const std::vector<std::wstring>& names) {
    CImportManager& imports = GetImportManager();
    ASSERT_EQ(imports.GetCount(), static_cast<INT_PTR>(names.size()));
    for (std::size_t i = 0; i < names.size(); ++i)
        imports.GetAt(static_cast<INT_PTR>(i))->m_internalName = names[i].c_str();
}

// The texts of a pop-up's items ("-" for a separator) and their ids.
std::vector<std::pair<std::wstring, UINT>> MenuItems(HMENU menu) {
    std::vector<std::pair<std::wstring, UINT>> items;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        wchar_t text[512] = {};
        GetMenuStringW(menu, static_cast<UINT>(i), text, 512, MF_BYPOSITION);
        const UINT id = GetMenuItemID(menu, i);
        items.emplace_back(id == 0 ? L"-" : text, id);
    }
    return items;
}

// A scratch folder with a trace in it; the import dialog by onDialog (then
// closed), the format dialog by onFormat (default: Cancel), every message box
// recorded and answered with OK, the file dialog with nextFiles under the
// filter at filterIndex, pop-ups by onMenu.
class ImportDialog : public doc_test::DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        GraphEx_Init();
        platform::SetMessageBoxAnswerer([this](const platform::MessageBoxRequest& request) {
            if (request.dialog != nullptr && GetDlgItem(request.dialog, IDC_IMPORT_FILE_LIST)) {
                if (onDialog)
                    onDialog(request.dialog);
                return IDCANCEL;
            }
            if (request.dialog != nullptr && GetDlgItem(request.dialog, IDC_FORMAT_LIST)) {
                formatFiles.push_back(GetDlgItem(request.dialog, IDC_FORMAT_SKIP) &&
                                      IsWindowVisible(GetDlgItem(request.dialog, IDC_FORMAT_SKIP)));
                return onFormat ? onFormat(request.dialog) : IDCANCEL;
            }
            boxes.push_back(request);
            return IDOK;
        });
        platform::SetFileDialogAnswerer([this](platform::FileDialogRequest& request) {
            fileDialogs.push_back(request);
            request.files = nextFiles;
            request.filterIndex = filterIndex;
            return !nextFiles.empty();
        });
        platform::SetPopupMenuAnswerer([this](const platform::PopupMenuRequest& request) -> UINT {
            menus.push_back(MenuItems(request.menu));
            return onMenu ? onMenu(request) : 0;
        });
    }
    void TearDown() override {
        platform::SetFileDialogAnswerer({});
        platform::SetPopupMenuAnswerer({});
        DocumentTest::TearDown();
    }

    // Runs the dialog for the document; script drives it while it is open.
    void Run(COrvalenDoc* document, const std::function<void(CImportDlg&, HWND)>& script) {
        CImportDlg dialog(document);
        onDialog = [&](HWND d) { script(dialog, d); };
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        onDialog = nullptr;
    }
    // Adds files through Add... and the file dialog (filter 1: all formats).
    void Add(HWND dialog, std::vector<std::wstring> files, DWORD filter = 1) {
        nextFiles = std::move(files);
        filterIndex = filter;
        Press(dialog, IDC_IMPORT_ADD);
    }
    std::wstring Touch(const std::string& name) {
        const std::wstring path = PathOf(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        doc_test::WriteBytes(path, "data");
        return path;
    }
    static std::vector<std::wstring> Listed(CImportDlg& dialog) {
        std::vector<std::wstring> paths;
        for (int i = 0; i < dialog.GetFileList().GetCount(); ++i)
            paths.push_back(dialog.GetFileList().GetItem(i)->sourcePath.GetString());
        return paths;
    }

    ImportModules m_modules;
    std::function<void(HWND)> onDialog;
    std::function<int(HWND)> onFormat;
    std::function<UINT(const platform::PopupMenuRequest&)> onMenu;
    std::vector<std::wstring> nextFiles;
    DWORD filterIndex = 1;
    std::vector<platform::FileDialogRequest> fileDialogs;
    std::vector<bool> formatFiles;  // per format dialog: whether Skip was offered
    std::vector<std::vector<std::pair<std::wstring, UINT>>> menus;
};

TEST_F(ImportDialog, TheFilterGroupsModulesByInternalNameWithoutRegardToCase) {
    m_modules.Load({{"import_multi", "multi.orvx", {L"Alpha data|*.aa; *.AB", L"Beta data|*.bb"}},
                    {"import_single", "single.orvx", {L"More alpha|*.AA;*.ac"}}});
    NameModules({L"Alpha", L"beta", L"ALPHA"});
    EXPECT_EQ(BuildImportFilterText(),
              L"All Supported Formats|*.aa;*.AB;*.ac;*.bb|Alpha (*.aa; *.AB; *.ac)|*.aa;*.AB;*.ac|"
              L"beta (*.bb)|*.bb|");
    // The open-file dialog offers it, under "Import", with "All Files" after it.
    COrvalenDoc* document = Open(Generate("t.ovtrace"));
    ASSERT_NE(document, nullptr);
    Run(document, [&](CImportDlg&, HWND d) { Add(d, {}); });
    ASSERT_EQ(fileDialogs.size(), 1u);
    EXPECT_EQ(fileDialogs[0].title, L"Import");
    ASSERT_EQ(fileDialogs[0].filters.size(), 4u);
    EXPECT_EQ(fileDialogs[0].filters[1].name, L"Alpha (*.aa; *.AB; *.ac)");
    EXPECT_EQ(fileDialogs[0].filters[2].patterns, std::vector<std::wstring>{L"*.bb"});
    Close(document);
}

TEST_F(ImportDialog, FindImportInfoForFileChoosesOneModule) {
    m_modules.Load({{"import_multi", "multi.orvx", {L"Alpha files|*.dat;*.aa", L"Beta files|*.bb"}},
                    {"import_single", "single.orvx", {L"Beta two|*.gg"}}});
    NameModules({L"Alpha", L"Beta", L"Beta2"});
    const std::wstring recognised = Touch("w.orvtest");
    const std::wstring plain = Touch("q.txt");
    const std::wstring fifo = PathOf("p.orvtest");
    ASSERT_EQ(::mkfifo(std::filesystem::path(fifo).c_str(), 0600), 0);
    CImportManager& imports = GetImportManager();
    struct Case {
        const char* name;
        const wchar_t* chosenFilter;
        std::wstring path;
        CImportDllInfo* expected;
    };
    const Case cases[] = {
        {"one module named, whatever the extension", L"Beta files|*.bb", PathOf("x.dat"), imports.GetAt(1)},
        {"\".DAT\" by extension", L"", PathOf("X.DAT"), imports.GetAt(0)},
        {"all formats: by extension first", L"All Supported Formats|*.dat;*.aa;*.bb;*.gg", PathOf("y.gg"),
         imports.GetAt(2)},
        {"CanImport when no extension fits", L"", recognised, imports.GetAt(0)},
        {"two named: by extension among them", L"Beta2 (*.gg)|*.gg", PathOf("z.GG"), imports.GetAt(2)},
        {"two named, none by extension: CanImport is not asked", L"Beta2 (*.gg)|*.gg", recognised, nullptr},
        {"none recognises it", L"", plain, nullptr},
        {"a FIFO is not read to recognise it", L"", fifo, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindImportInfoForFile(c.path.c_str(), c.chosenFilter), c.expected);
    }
}

// Twelve files already listed are named eight times and then "..."; the
// same name in another letter case is another file here, the same file
// written another way is no new one.
TEST_F(ImportDialog, ListedFilesAreNotAddedAgainAndEightAreNamed) {
    m_modules.Load({{"import_scripted", "scripted.orvx", {}}});
    Script().filterString = L"Scripted (*.dat)|*.dat";
    std::vector<std::wstring> twelve;
    for (int i = 1; i <= 12; ++i)
        twelve.push_back(Touch("d" + std::to_string(100 + i) + ".dat"));
    const std::wstring upper = Touch("Case.dat");
    const std::wstring lower = Touch("case.dat");
    std::filesystem::create_directories(m_folder / "sub");
    COrvalenDoc* document = Open(Generate("t.ovtrace"));
    ASSERT_NE(document, nullptr);
    Run(document, [&](CImportDlg& dialog, HWND d) {
        Add(d, twelve);
        EXPECT_EQ(Listed(dialog), twelve);
        EXPECT_TRUE(boxes.empty());
        Add(d, twelve);
        EXPECT_EQ(dialog.GetFileList().GetCount(), 12);
        ASSERT_EQ(boxes.size(), 1u);
        std::wstring named;
        for (int i = 0; i < 8; ++i)
            named += twelve[static_cast<std::size_t>(i)] + L"   \n";
        EXPECT_EQ(boxes[0].text, L"The import list already contains the following files:\n\n" + named + L"...");
        EXPECT_EQ(boxes[0].caption, L"Import");
        EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
        boxes.clear();
        Add(d, {upper, lower});
        EXPECT_EQ(dialog.GetFileList().GetCount(), 14);
        EXPECT_TRUE(boxes.empty());
        Add(d, {PathOf("sub/../Case.dat")});
        EXPECT_EQ(dialog.GetFileList().GetCount(), 14);
        EXPECT_EQ(boxes.size(), 1u);
        // Only the last batch stays selected.
        EXPECT_EQ(dialog.GetFileList().GetSelCount(), 0);
    });
    Close(document);
}

TEST_F(ImportDialog, UnknownFilesAreAnsweredInTheFormatDialog) {
    m_modules.Load({{"import_multi", "multi.orvx", {L"Alpha|*.aa", L"Beta|*.bb"}}});
    NameModules({L"Alpha", L"Beta"});
    std::vector<std::wstring> unknown;
    for (int i = 1; i <= 4; ++i)
        unknown.push_back(Touch("u" + std::to_string(i) + ".unk"));
    CImportManager& imports = GetImportManager();
    // One answer per format dialog: -1 Cancel, -2 Skip, else the row picked
    // (rows sorted: Alpha, Beta), +10 with "apply to all".
    struct Case {
        const char* name;
        std::vector<int> answers;
        std::vector<std::wstring> added;
        CImportDllInfo* module;
    };
    const Case cases[] = {
        {"Cancel on the second ends the batch", {0, -1}, {unknown[0]}, imports.GetAt(0)},
        {"Skip, then a format for all", {-2, 11}, {unknown[1], unknown[2], unknown[3]}, imports.GetAt(1)},
        {"a format each time", {1, 1, 1, 1}, unknown, imports.GetAt(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t asked = 0;
        formatFiles.clear();
        onFormat = [&](HWND f) {
            const int answer = asked < c.answers.size() ? c.answers[asked] : -1;
            ++asked;
            if (answer == -1)
                return IDCANCEL;
            if (answer == -2) {
                Press(f, IDC_FORMAT_SKIP);
                return 0;
            }
            const HWND list = GetDlgItem(f, IDC_FORMAT_LIST);
            SendMessageW(list, LB_SETCURSEL, answer % 10, 0);
            SendMessageW(f, WM_COMMAND, MAKEWPARAM(IDC_FORMAT_LIST, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
            if (answer >= 10)
                Press(f, IDC_FORMAT_APPLY_TO_ALL);
            return IDOK;
        };
        Run(nullptr, [&](CImportDlg& dialog, HWND d) {
            Add(d, unknown);
            EXPECT_EQ(Listed(dialog), c.added);
            for (int i = 0; i < dialog.GetFileList().GetCount(); ++i)
                EXPECT_EQ(dialog.GetFileList().GetItem(i)->module, c.module);
        });
        EXPECT_EQ(asked, c.answers.size());
        // Skip is offered while further files follow.
        for (std::size_t i = 0; i < formatFiles.size(); ++i)
            EXPECT_EQ(formatFiles[i], i < 3) << i;
    }
}

TEST_F(ImportDialog, TheTargetModeFollowsTheDocumentAndTheControlsTheMode) {
    m_modules.Load({{"import_scripted", "scripted.orvx", {}}});
    const std::wstring readOnly = Generate("read-only.ovtrace");
    ::chmod(std::filesystem::path(readOnly).c_str(), 0444);
    struct Case {
        const char* name;
        const char* file;  // none: no document
        bool asTemplate;
        bool mergeAllowed;
    };
    const Case cases[] = {
        {"no document", nullptr, false, false},
        {"a read-only document", "read-only.ovtrace", false, false},
        {"a template", "template.ovtrace", true, false},
        {"a document", "plain.ovtrace", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COrvalenDoc* document = nullptr;
        if (c.file != nullptr) {
            const std::wstring path = PathOf(c.file);
            if (!std::filesystem::exists(std::filesystem::path(path)))
                Generate(c.file);
            document = Open(path);
            ASSERT_NE(document, nullptr);
            if (c.asTemplate)
                document->SetPathName(PathOf("template.ovtemplate").c_str(), FALSE);
        }
        Run(document, [&](CImportDlg& dialog, HWND d) {
            EXPECT_EQ(dialog.GetTargetMode(), c.mergeAllowed ? 0 : 1);
            EXPECT_EQ(Checked(d, IDC_IMPORT_MODE_MERGE), c.mergeAllowed);
            EXPECT_EQ(Checked(d, IDC_IMPORT_MODE_SOURCE_FOLDER), !c.mergeAllowed);
            EXPECT_EQ(Enabled(d, IDC_IMPORT_MODE_MERGE), c.mergeAllowed);
            EXPECT_TRUE(Checked(d, IDC_IMPORT_OPEN_AFTER));
            // Nothing listed: nothing to remove or import; no run: no Abort, no progress.
            EXPECT_FALSE(Enabled(d, IDC_IMPORT_REMOVE));
            EXPECT_FALSE(Enabled(d, IDC_IMPORT_START));
            EXPECT_FALSE(Enabled(d, IDC_IMPORT_ABORT));
            EXPECT_TRUE(Enabled(d, IDCANCEL));
            EXPECT_FALSE(Shown(d, IDC_IMPORT_PROGRESS_BAR) || Shown(d, IDC_IMPORT_PROGRESS_LABEL));
            struct Mode {
                int radio;
                int mode;
                bool folder;  // edit and Browse
                bool openAfter;
            };
            const Mode modes[] = {{IDC_IMPORT_MODE_FOLDER, 2, true, true},
                                  {IDC_IMPORT_MODE_SOURCE_FOLDER, 1, false, true},
                                  {IDC_IMPORT_MODE_MERGE, 0, false, false}};
            for (const Mode& m : modes) {
                if (m.mode == 0 && !c.mergeAllowed)
                    continue;
                Press(d, m.radio);
                EXPECT_EQ(dialog.GetTargetMode(), m.mode);
                EXPECT_EQ(Enabled(d, IDC_IMPORT_FOLDER), m.folder) << m.mode;
                EXPECT_EQ(Enabled(d, IDC_IMPORT_BROWSE), m.folder) << m.mode;
                EXPECT_EQ(Enabled(d, IDC_IMPORT_OPEN_AFTER), m.openAfter) << m.mode;
            }
            // A file listed and selected: Remove and Import.
            Script().filterString = L"Scripted (*.dat)|*.dat";
            Add(d, {Touch("one.dat")});
            EXPECT_TRUE(Enabled(d, IDC_IMPORT_REMOVE));
            EXPECT_TRUE(Enabled(d, IDC_IMPORT_START));
            Press(d, IDC_IMPORT_REMOVE);
            EXPECT_EQ(dialog.GetFileList().GetCount(), 0);
            EXPECT_FALSE(Enabled(d, IDC_IMPORT_START));
        });
        if (document != nullptr)
            Close(document);
    }
}

// A document whose attachments are read by the scripted module: the menu of
// the split button that stands in Add...'s place, and what choosing its
// entries does.
class RelatedFiles : public ImportDialog {
protected:
    void SetUp() override {
        ImportDialog::SetUp();
        m_modules.Load({{"import_scripted", "scripted.orvx", {}}});
        Script().filterString = L"Scripted (*.dat)|*.dat;*.tcf";
        m_document = Open(Generate("t.ovtrace"));
        ASSERT_NE(m_document, nullptr);
        one = Touch("one/report.dat");
        two = Touch("two/report.dat");
        beta = Touch("Beta.dat");
        Touch("setup.tcf");
        Touch("zeta.dat");
        fifo = PathOf("pipe.dat");
        ASSERT_EQ(::mkfifo(std::filesystem::path(fifo).c_str(), 0600), 0);
        auto attach = [&](const std::wstring& path, bool doNotSave) {
            AttachmentEntry entry;
            entry.m_path = path;
            entry.m_doNotSave = doNotSave;
            m_document->GetAttachments()->m_entries.push_back(entry);
        };
        attach(one, false);
        attach(two, false);
        attach(L"Beta.dat", false);  // relative to the trace
        attach(PathOf("setup.tcf"), false);
        attach(PathOf("zeta.dat"), true);
        attach(PathOf("gone.dat"), false);
        attach(fifo, false);
        attach(PathOf("notes.txt"), false);  // no module reads it
    }
    void TearDown() override {
        if (m_document != nullptr)
            Close(m_document);
        ImportDialog::TearDown();
    }

    // Opens the menu and chooses the entry of that text.
    void Choose(HWND dialog, const std::wstring& text) {
        onMenu = [&](const platform::PopupMenuRequest& request) -> UINT {
            for (const auto& [item, id] : MenuItems(request.menu))
                if (item == text)
                    return id;
            ADD_FAILURE() << "no entry " << platform::WideToUtf8(text);
            return 0;
        };
        Press(dialog, IDC_IMPORT_ADD_MENU);
        onMenu = nullptr;
    }

    COrvalenDoc* m_document = nullptr;
    std::wstring one, two, beta, fifo;
};

TEST_F(RelatedFiles, TheMenuListsTheFilesAModuleReadsSorted) {
    Run(m_document, [&](CImportDlg&, HWND d) {
        EXPECT_FALSE(Shown(d, IDC_IMPORT_ADD));
        EXPECT_TRUE(Shown(d, IDC_IMPORT_ADD_MENU));
        RECT add{}, split{};
        GetWindowRect(GetDlgItem(d, IDC_IMPORT_ADD), &add);
        GetWindowRect(GetDlgItem(d, IDC_IMPORT_ADD_MENU), &split);
        EXPECT_TRUE(EqualRect(&add, &split));
        // Add... (Alt+A reaches the hidden button) opens the menu too.
        SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDC_IMPORT_ADD, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(d, IDC_IMPORT_ADD)));
        Press(d, IDC_IMPORT_ADD_MENU);
    });
    const std::vector<std::pair<std::wstring, UINT>> expected{
        {one, 65001}, {two, 65002}, {L"Beta.dat", 65003}, {L"gone.dat", 65004}, {L"pipe.dat", 65005},
        {L"-", 0},    {L"zeta.dat", 65006}, {L"-", 0}, {L"Browse...", 65000}};
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(menus[0], expected);
    EXPECT_EQ(menus[1], expected);
    // The document's own order is the trace file's: unchanged.
    EXPECT_EQ(m_document->GetAttachments()->m_entries[0].m_path, one);
    EXPECT_EQ(m_document->GetAttachments()->m_entries[2].m_path, L"Beta.dat");
}

TEST_F(RelatedFiles, ChoosingAnEntryAddsSelectsOrRefusesItsFile) {
    Run(m_document, [&](CImportDlg& dialog, HWND d) {
        CImportFileListBox& list = dialog.GetFileList();
        Choose(d, L"Beta.dat");
        ASSERT_EQ(Listed(dialog), std::vector<std::wstring>{beta});
        EXPECT_EQ(list.GetItem(0)->filter->m_attachment, &m_document->GetAttachments()->m_entries[2]);
        Choose(d, one);
        EXPECT_EQ(list.GetCount(), 2);
        EXPECT_EQ(Script().calls.back(), "settings");
        // Listed already: only selected, and its settings open again.
        Script().calls.clear();
        Choose(d, L"Beta.dat");
        EXPECT_EQ(list.GetCount(), 2);
        EXPECT_EQ(list.GetSelCount(), 1);
        EXPECT_GT(list.GetSel(0), 0);
        EXPECT_EQ(Script().calls, std::vector<std::string>{"settings"});
        // Cancelling them takes it off the list.
        Script().editSettings = 2;
        Choose(d, L"Beta.dat");
        EXPECT_EQ(Listed(dialog), std::vector<std::wstring>{one});
        Script().editSettings = 0;
        EXPECT_TRUE(boxes.empty());
        // A missing file and a FIFO are refused with the same text.
        for (const std::wstring& file : {PathOf("gone.dat"), fifo}) {
            boxes.clear();
            Choose(d, file == fifo ? L"pipe.dat" : L"gone.dat");
            EXPECT_EQ(list.GetCount(), 1);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, L"The following attached file was not found:\n\n" + file);
            EXPECT_EQ(boxes[0].caption, L"Import");
        }
        // Browse... is the file dialog.
        Choose(d, L"Browse...");
        EXPECT_EQ(fileDialogs.size(), 1u);
    });
}

// The settings key: Alt plus the 'S' of "&Settings..." presses the list's
// button of the one selected file; with none or several selected nothing.
TEST_F(RelatedFiles, TheSettingsAccessKeyOpensTheSettingsOfOneSelectedFile) {
    Run(m_document, [&](CImportDlg& dialog, HWND d) {
        Choose(d, L"Beta.dat");
        Choose(d, one);
        CImportFileListBox& list = dialog.GetFileList();
        struct Case {
            const char* name;
            std::vector<int> selected;
            std::vector<std::string> calls;
        };
        const Case cases[] = {{"none", {}, {}}, {"two", {0, 1}, {}}, {"one", {1}, {"settings"}}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            list.SetSel(-1, FALSE);
            for (int row : c.selected)
                list.SetSel(row, TRUE);
            list.PositionSettingsButton();
            Script().calls.clear();
            const LRESULT answer = SendMessageW(d, WM_MENUCHAR, MAKEWPARAM(L's', 0), 0);
            EXPECT_EQ(answer, 1);
            EXPECT_EQ(Script().calls, c.calls);
        }
    });
}

// Three related files listed and the menu open: the split button's arrow,
// the radio buttons and the menu's entries at named pixels. Saved as
// import-dialog.png (kept in ORVALEN_PICTURE_DIR when set).
TEST_F(RelatedFiles, PictureOfTheDialogWithThreeFilesAndTheMenuOpen) {
    Run(m_document, [&](CImportDlg& dialog, HWND d) {
        Choose(d, L"Beta.dat");
        Choose(d, one);
        Choose(d, two);
        ASSERT_EQ(dialog.GetFileList().GetCount(), 3);
        RedrawWindow(d, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        auto pixel = [&](int id, int x, int y) { return platform::GetWindowPixel(GetDlgItem(d, id), x, y); };
        auto dark = [](COLORREF c) { return GetRValue(c) < 110 && GetGValue(c) < 110 && GetBValue(c) < 110; };
        auto inkIn = [&](int id, const RECT& area) {
            int count = 0;
            for (int y = area.top; y < area.bottom; ++y)
                for (int x = area.left; x < area.right; ++x)
                    count += dark(pixel(id, x, y)) ? 1 : 0;
            return count;
        };
        // The split button: its arrow in the square at its right end.
        RECT split{};
        GetClientRect(GetDlgItem(d, IDC_IMPORT_ADD_MENU), &split);
        const int h = split.bottom;
        EXPECT_GT(inkIn(IDC_IMPORT_ADD_MENU, RECT{split.right - h + 4, 3, split.right - 3, h - 3}), 4);
        // The radio buttons: the checked one (beside the source; the
        // document is writable, but the first mode is "merge") has its dot.
        Press(d, IDC_IMPORT_MODE_FOLDER);
        RedrawWindow(d, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        RECT radio{};
        GetClientRect(GetDlgItem(d, IDC_IMPORT_MODE_FOLDER), &radio);
        const RECT circle{0, 0, radio.bottom, radio.bottom};
        const int checkedInk = inkIn(IDC_IMPORT_MODE_FOLDER, circle);
        const int uncheckedInk = inkIn(IDC_IMPORT_MODE_MERGE, circle);
        EXPECT_GT(checkedInk, uncheckedInk);
        // The list's three rows carry ink; the texts of the modes too.
        RECT list{};
        GetClientRect(GetDlgItem(d, IDC_IMPORT_FILE_LIST), &list);
        const int rowHeight = static_cast<int>(SendMessageW(GetDlgItem(d, IDC_IMPORT_FILE_LIST), LB_GETITEMHEIGHT, 0, 0));
        for (int row = 0; row < 3; ++row)
            EXPECT_GT(inkIn(IDC_IMPORT_FILE_LIST, RECT{30, row * rowHeight + 1, 200, row * rowHeight + rowHeight / 2}),
                      20)
                << row;
        // The menu as shown: its entries carry their texts' ink, the
        // separators none. The picture shows it over the dialog, below the
        // split button.
        std::vector<int> entryInk;
        CWnd* window = CWnd::FromHandle(d);
        views_test::WindowPicture shot(*window, true);
        onMenu = [&](const platform::PopupMenuRequest& request) -> UINT {
            POINT at = request.at;
            ::ScreenToClient(d, &at);
            RECT whole{};
            for (int i = 0; i < GetMenuItemCount(request.menu); ++i) {
                const RECT item = platform::PopupMenuItemRect(i);
                UnionRect(&whole, &whole, &item);
                int ink = 0;
                for (int y = item.top; y < item.bottom; ++y)
                    for (int x = item.left; x < item.right; ++x)
                        ink += dark(platform::PopupMenuPixel(x, y)) ? 1 : 0;
                entryInk.push_back(ink);
            }
            for (int y = 0; y < whole.bottom + 3; ++y)
                for (int x = 0; x < whole.right + 3; ++x)
                    if (const COLORREF c = platform::PopupMenuPixel(x, y); c != CLR_INVALID)
                        shot.memory.SetPixel(at.x + x, at.y + y, c);
            return 0;
        };
        Press(d, IDC_IMPORT_ADD_MENU);
        views_test::SavePicture(shot.memory, "import-dialog.png");
        ASSERT_EQ(entryInk.size(), 9u);
        for (int i : {0, 1, 2, 3, 4, 6, 8})
            EXPECT_GT(entryInk[static_cast<std::size_t>(i)], 15) << i;
        for (int i : {5, 7})
            EXPECT_LT(entryInk[static_cast<std::size_t>(i)], 15) << i;
    });
}

// The wait for a download the sibling viewer reports pending: it sleeps
// between status queries instead of asking without pause, and Escape or the
// time-out end it; an available file ends it at once.
TEST(DownloadWait, EscapeOrTheTimeOutEndAPendingDownload) {
    using namespace std::chrono_literals;
    auto status = [](int value) {
        return test::LoopbackHttpServer::Reply(xml_rpc_answers::HttpAnswer(xml_rpc_answers::OneParameter(
            "<string>{&quot;status&quot;:" + std::to_string(value) + ",&quot;msg&quot;:&quot;&quot;}</string>")));
    };
    struct Case {
        const char* name;
        bool escape;
        DWORD timeoutMs;
        int availableAfter;  // pending answers before "available"; -1: always pending
        bool result;
    };
    const Case cases[] = {
        {"Escape", true, 60'000, -1, false},
        {"time-out", false, 700, -1, false},
        {"available", false, 60'000, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<test::LoopbackHttpServer::Answer> answers;
        for (int i = 0; i < 40; ++i)
            answers.push_back(status(i == c.availableAfter ? CDovrentLink::kAvailable : CDovrentLink::kPending));
        test::LoopbackHttpServer server(answers);
        XmlRpcClient client(L"Orvalen", L"127.0.0.1", server.Port(), 1);
        CDovrentLink link(&client);
        if (c.escape) {
            // Peeking gives the thread its message queue.
            MSG msg;
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
            ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), WM_KEYDOWN, VK_ESCAPE, 0));
        }
        const auto began = std::chrono::steady_clock::now();
        EXPECT_EQ(WaitForArtifact(link, L"runs/a.trc", c.timeoutMs), c.result);
        const auto took = std::chrono::steady_clock::now() - began;
        const std::size_t queries = server.Requests().size();
        if (c.escape) {
            EXPECT_LT(took, 5s);
            EXPECT_EQ(queries, 1u);
        } else if (!c.result) {
            EXPECT_GE(took, 700ms);
            // About one query per quarter second, not a spin.
            EXPECT_LE(queries, 6u);
        } else {
            EXPECT_EQ(queries, 3u);
        }
    }
}

}  // namespace

}  // namespace import_dialog_test

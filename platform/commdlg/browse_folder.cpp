// SHBrowseForFolderW: a message-only window stands for the picker (the
// callback sends it BFFM_SETSELECTIONW), an answerer or a person (Qt's folder
// dialog) chooses, and the chosen folder comes back as an item list.
#include "platform/commdlg/browse_folder.h"
#include "platform/commdlg/internal/dialog_support.h"
#include "platform/user/qtmodal.h"

#include "platform/shell/item_list.h"
#include "platform/shell/objbase.h"
#include "platform/user/winuser.h"
#include "platform/win32/standard_error.h"
#include "platform/win32/utf8.h"

#include <QFileDialog>

#include <cwchar>
#include <filesystem>
#include <functional>

namespace {

namespace fs = std::filesystem;
using platform::FolderDialogRequest;

constexpr wchar_t kPickerClass[] = L"OrvalenFolderPicker";

// The picker's state; its window's GWLP_USERDATA points here.
struct Picker {
    FolderDialogRequest request;
    BFFCALLBACK callback = nullptr;
    LPARAM callbackData = 0;
    // Moves a person's dialog to a folder selected by a message.
    std::function<void(const std::wstring&)> showInDialog;

    void Notify(UINT message, LPARAM lParam) const {
        if (callback)
            callback(request.dialog, message, lParam, callbackData);
    }

    // Selects an existing folder and tells the callback.
    void Select(const std::wstring& folder) {
        std::error_code ec;
        // Brings the spellings of one folder to a single form, so that the comparison with the
        // current selection works: "/a/b/../c/" becomes "/a/c/", and dropping the trailing slash
        // gives "/a/c".
        fs::path path = fs::absolute(fs::path(platform::WideToNative(folder)), ec).lexically_normal();
        if (path.has_parent_path() && !path.has_filename())
            path = path.parent_path();
        if (ec || !fs::is_directory(path, ec))
            return;
        std::wstring selected = platform::NativeToWide(path.native());
        // Selecting the current folder again ends here, which also keeps a callback that answers
        // BFFM_SELCHANGED with the same folder from recursing.
        if (selected == request.selection)
            return;
        // Stored before the dialog and the callback hear of it, because the callback can lead back
        // into Select and must find the new value there.
        request.selection = selected;
        if (showInDialog)
            showInDialog(selected);
        // The list is freed right after the call, so a callback that wants to keep it needs its
        // own copy.
        PIDLIST_ABSOLUTE item = platform::shell::MakeItemList(path.string());
        Notify(BFFM_SELCHANGED, reinterpret_cast<LPARAM>(item));
        CoTaskMemFree(item);
    }
};

LRESULT CALLBACK PickerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Still null while CreateWindowExW runs, since the pointer is set only afterwards; messages
    // arriving that early go to DefWindowProcW.
    auto* picker = reinterpret_cast<Picker*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message == BFFM_SETSELECTIONW && picker != nullptr && lParam != 0) {
        if (wParam)
            picker->Select(reinterpret_cast<LPCWSTR>(lParam));
        else if (auto path = platform::shell::PathOfItemList(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam)))
            picker->Select(platform::NativeToWide(*path));
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND CreatePickerWindow(Picker& picker) {
    // Registered once per process; a failure is remembered too, and later pickers then fail to
    // open.
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &PickerProc;
        wc.lpszClassName = kPickerClass;
        return RegisterClassExW(&wc) != 0;
    }();
    if (!registered)
        return nullptr;
    HWND hwnd = CreateWindowExW(0, kPickerClass, picker.request.title.c_str(), 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                nullptr, nullptr);
    if (hwnd)
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&picker));
    return hwnd;
}

// A person chooses in Qt's folder dialog; the callback hears its selection.
bool AskPerson(Picker& picker) {
    FolderDialogRequest& r = picker.request;
    QFileDialog dialog(platform::commdlg::OwnerWidget(r.owner), QString::fromStdWString(r.title));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // True while the code itself moves the dialog, so that a currentChanged signal raised by the
    // move does not call Select again.
    bool moving = false;
    picker.showInDialog = [&](const std::wstring& folder) {
        moving = true;
        dialog.setDirectory(QString::fromStdWString(folder));
        dialog.selectFile(QString::fromStdWString(folder));
        moving = false;
    };
    QObject::connect(&dialog, &QFileDialog::currentChanged, [&](const QString& path) {
        if (!moving)
            picker.Select(path.toStdWString());
    });
    // Sent only after showInDialog and the signal are in place, so a start folder selected from
    // within the callback already moves the dialog.
    picker.Notify(BFFM_INITIALIZED, 0);
    bool ok = platform::user::RunQtDialogModal(dialog, r.owner);
    // The function refers to locals of this call and must not outlive them.
    picker.showInDialog = nullptr;
    // The dialog's own answer replaces the selection followed so far, without another
    // BFFM_SELCHANGED.
    if (ok && !dialog.selectedFiles().isEmpty())
        r.selection = dialog.selectedFiles().front().toStdWString();
    return ok;
}

}  // namespace

void platform::FolderDialogRequest::Select(const std::wstring& folder) const {
    // SendMessageW returns only once the message is handled, so the pointer into folder stays
    // valid long enough.
    SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(folder.c_str()));
}

PIDLIST_ABSOLUTE SHBrowseForFolderW(LPBROWSEINFOW lpbi) {
    using namespace platform::commdlg;
    if (lpbi == nullptr)
        return nullptr;
    Picker picker;
    picker.request.owner = lpbi->hwndOwner;
    picker.request.flags = lpbi->ulFlags;
    picker.request.title = lpbi->lpszTitle ? lpbi->lpszTitle : L"";
    picker.callback = lpbi->lpfn;
    picker.callbackData = lpbi->lParam;
    picker.request.dialog = CreatePickerWindow(picker);
    if (picker.request.dialog == nullptr)
        return nullptr;
    bool ok = false;
    if (platform::FolderDialogAnswerer answerer = CurrentFolderAnswerer()) {
        picker.Notify(BFFM_INITIALIZED, 0);
        ok = answerer(picker.request);
    } else if (CancelWhenNobodyCanAnswer("folder picker", picker.request.title)) {
        // Nobody chooses here, yet the callback still hears the start message; ok stays false and
        // the result is null.
        picker.Notify(BFFM_INITIALIZED, 0);
    } else {
        ok = AskPerson(picker);
    }
    // The window holds a bare pointer to the local picker, so it goes first, whatever the outcome.
    DestroyWindow(picker.request.dialog);
    if (!ok)
        return nullptr;

    std::error_code ec;
    fs::path folder(platform::WideToNative(picker.request.selection));
    // An answerer can write the selection directly, bypassing the checks in Select, so an empty,
    // relative or missing folder is turned away here.
    if (picker.request.selection.empty() || !folder.is_absolute() || !fs::is_directory(folder, ec)) {
        platform::WriteStandardError("folder picker: no folder selected, cancelled: " + folder.string() +
                                     "\n");
        return nullptr;
    }
    folder = folder.lexically_normal();
    // "/a/b/" has an empty file name, while "/a/b" has "b", the name to display. The root has none
    // and is shown as "/".
    if (folder.has_parent_path() && !folder.has_filename())
        folder = folder.parent_path();
    if (lpbi->pszDisplayName) {
        std::wstring name = platform::NativeToWide(folder.has_filename() ? folder.filename().native() : folder.native());
        // The terminating zero needs room too, so the longest name accepted has MAX_PATH - 1
        // characters.
        if (name.size() >= MAX_PATH)
            return nullptr;
        std::wmemcpy(lpbi->pszDisplayName, name.c_str(), name.size() + 1);
    }
    return platform::shell::MakeItemList(folder.string());
}

// The common dialogs' answerers, extended error and owner.
#include "platform/commdlg/internal/dialog_support.h"

#include "platform/user/platformwindow.h"
#include "platform/user/winuser.h"
#include "platform/win32/standard_error.h"
#include "platform/win32/utf8.h"

#include <QGuiApplication>

#include <utility>

namespace platform::commdlg {

namespace {

// Keeps one set of dialog state for each thread: the answerers, which reply to a dialog in a
// person's place, and the last extended error. Installing an answerer swaps it into its slot and
// hands back the previous one, so a caller can restore it afterwards. The slots are reached by
// reference, so the same accessor serves for reading and replacing. When no answerer is set, the
// helpers here decide whether a person can be asked and which widget owns the dialog.
struct ThreadState {
    FileDialogAnswerer file;
    ColorDialogAnswerer color;
    FolderDialogAnswerer folder;
    DWORD extendedError = 0;
};

ThreadState& Current() {
    thread_local ThreadState state;
    return state;
}

}  // namespace

FileDialogAnswerer& CurrentFileAnswerer() { return Current().file; }
ColorDialogAnswerer& CurrentColorAnswerer() { return Current().color; }
FolderDialogAnswerer& CurrentFolderAnswerer() { return Current().folder; }

void SetExtendedError(DWORD error) { Current().extendedError = error; }

bool CancelWhenNobodyCanAnswer(const char* dialog, const std::wstring& title) {
    if (user::EnsureGui() && QGuiApplication::platformName() != QLatin1String("offscreen"))
        return false;
    WriteStandardError(std::string(dialog) + " without an answerer, cancelled: " + WideToUtf8(title) + "\n");
    return true;
}

QWidget* OwnerWidget(HWND owner) {
    // A stale handle counts as no owner. A child control is replaced by its top-level window, and
    // the handle itself serves when no root is found.
    if (owner == nullptr || !IsWindow(owner))
        return nullptr;
    HWND root = GetAncestor(owner, GA_ROOT);
    return user::WidgetOf(root ? root : owner);
}

}  // namespace platform::commdlg

namespace platform {

FileDialogAnswerer SetFileDialogAnswerer(FileDialogAnswerer answerer) {
    return std::exchange(commdlg::CurrentFileAnswerer(), std::move(answerer));
}

ColorDialogAnswerer SetColorDialogAnswerer(ColorDialogAnswerer answerer) {
    return std::exchange(commdlg::CurrentColorAnswerer(), std::move(answerer));
}

FolderDialogAnswerer SetFolderDialogAnswerer(FolderDialogAnswerer answerer) {
    return std::exchange(commdlg::CurrentFolderAnswerer(), std::move(answerer));
}

}  // namespace platform

DWORD CommDlgExtendedError() { return platform::commdlg::Current().extendedError; }

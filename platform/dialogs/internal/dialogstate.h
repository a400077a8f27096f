// What the dialog manager keeps for each dialog window, beside the window
// bytes that programs read (DWLP_*). Dialogs live on their thread; the map
// is locked only because any thread may ask whether a window is a dialog.
#pragma once

#include "platform/dialogs/dialogs.h"
#include "platform/user/modalowner.h"
#include "platform/win32/dialog_template.h"

#include <functional>
#include <vector>

namespace platform::dialogs {

struct DialogState {
    HFONT font = nullptr;      // the template's font; null: the system's
    bool ownsFont = false;     // made from the template, deleted with the dialog
    SIZE baseUnits{};          // pixels per 4 horizontal and 8 vertical dialog units
    bool modal = false;
    bool ended = false;        // EndDialog was called
    INT_PTR result = 0;        // EndDialog's result
    HWND savedFocus = nullptr; // the control that had the focus when the dialog was deactivated
    ModalOwner* owner = nullptr;  // a modal dialog's owner while its loop runs
    int defaultId = 0;         // 0: none set; Enter then presses IDOK
};

// The state of a dialog window; null for other windows. The pointer stays
// valid until the window's WM_NCDESTROY.
DialogState* Find(HWND dialog);
// Makes the state of a window that is becoming a dialog.
DialogState& Adopt(HWND dialog);
void Forget(HWND dialog);

// A template reached through a bare pointer is read as far as it goes; one
// longer than this is not one the resource compiler writes.
constexpr std::size_t kLongestTemplate = 1 << 20;

// Makes a dialog from size bytes of template (either form): its controls,
// WM_INITDIALOG with param, and showing it when the template says so.
HWND CreateFromTemplate(HINSTANCE instance, const void* bytes, std::size_t size, HWND parent, DLGPROC proc,
                        LPARAM param, bool modal);
// A dialog resource of the module; null when there is none.
const void* LoadTemplate(HINSTANCE instance, LPCWSTR name, std::size_t* size);
// Gives a window that is being made by CreateFromTemplate its dialog state.
void AdoptIfCreating(HWND dialog);

// Registers the dialog class (once).
void RegisterDialogClass();

// The font a template names, made at the display's resolution; null when it names none.
HFONT TemplateFont(const DialogTemplate& t);

// The pixel size of dialog units for a font (null: the system's).
SIZE BaseUnitsOf(HFONT font);

// Runs the modal loop of a dialog that exists, made while its owner was
// disabled by `owner` (before the dialog took the activation), until
// EndDialog, which hands the owner back before the dialog hides; answers it
// where nobody can (dialoganswer.h). Keys go through preTranslate (empty:
// IsDialogMessageW of the dialog).
INT_PTR RunModal(HWND dialog, ModalOwner& owner, std::function<bool(MSG&)> preTranslate = {});

// The visible, enabled controls of a dialog in tab order, with the controls
// of WS_EX_CONTROLPARENT children in place of the child.
std::vector<HWND> ControlsInOrder(HWND dialog);

// Moves the focus to a control as the keyboard does: an edit's text is
// selected, and the default push button follows a focused push button.
void FocusControl(HWND dialog, HWND control);

}  // namespace platform::dialogs

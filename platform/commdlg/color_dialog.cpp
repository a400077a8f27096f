// ChooseColorW: an answerer's or a person's colour (Qt's colour dialog), with
// the 16 custom colours in and out.
#include "platform/commdlg/commdlg.h"
#include "platform/commdlg/internal/dialog_support.h"
#include "platform/user/qtmodal.h"

#include <QColor>
#include <QColorDialog>

#include <algorithm>

namespace {

using platform::ColorDialogRequest;

QColor QtColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
COLORREF ColorRef(const QColor& c) {
    return RGB(static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()), static_cast<BYTE>(c.blue()));
}

// A person chooses in Qt's colour dialog; its custom colours are the
// request's while it is open.
bool AskPerson(ColorDialogRequest& r) {
    for (int i = 0; i < 16; ++i)
        QColorDialog::setCustomColor(i, QtColor(r.customColors[static_cast<std::size_t>(i)]));
    QColorDialog dialog(QtColor(r.color), platform::commdlg::OwnerWidget(r.owner));
    bool ok = platform::user::RunQtDialogModal(dialog, r.owner);
    for (int i = 0; i < 16; ++i)
        r.customColors[static_cast<std::size_t>(i)] = ColorRef(QColorDialog::customColor(i));
    if (ok)
        r.color = ColorRef(dialog.selectedColor());
    return ok;
}

}  // namespace

BOOL ChooseColorW(LPCHOOSECOLORW lpcc) {
    using namespace platform::commdlg;
    SetExtendedError(0);
    if (lpcc == nullptr || lpcc->lStructSize != sizeof(CHOOSECOLORW)) {
        SetExtendedError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    if (lpcc->lpCustColors == nullptr) {
        SetExtendedError(CDERR_INITIALIZATION);
        return FALSE;
    }
    ColorDialogRequest request;
    request.owner = lpcc->hwndOwner;
    request.flags = lpcc->Flags;
    request.color = (lpcc->Flags & CC_RGBINIT) ? (lpcc->rgbResult & 0x00FFFFFF) : RGB(0, 0, 0);
    std::copy_n(lpcc->lpCustColors, 16, request.customColors.begin());
    bool ok = false;
    if (platform::ColorDialogAnswerer answerer = CurrentColorAnswerer())
        ok = answerer(request);
    else if (!CancelWhenNobodyCanAnswer("colour dialog", L"Color"))
        ok = AskPerson(request);
    // Custom colours stay as the user left them, whichever way the dialog ended.
    for (std::size_t i = 0; i < 16; ++i)
        lpcc->lpCustColors[i] = request.customColors[i] & 0x00FFFFFF;
    if (!ok)
        return FALSE;
    lpcc->rgbResult = request.color & 0x00FFFFFF;
    return TRUE;
}

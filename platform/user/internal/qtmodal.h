// The Qt dialogs whose modal loops run (qtmodal.cpp), as the windows they
// stand over go away.
#pragma once

class QWidget;

namespace platform::user {

// Ends, as cancelled, every Qt dialog running modally whose Qt parent is the
// widget or inside it, and takes it out from under the widget: the dialog
// lives on its loop's caller's stack, and Qt would delete it with the
// widget. User-interface thread.
void EndQtDialogsOver(QWidget* widget);

}  // namespace platform::user

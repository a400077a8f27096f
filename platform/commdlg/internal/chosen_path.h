// The file a person chose in Qt's dialog, by its own bytes.
#pragma once

#include <QString>

#include <string>

namespace platform::commdlg {

// Qt's dialogs name files by QString, which holds no byte that is not UTF-8:
// they show and return each such byte as U+FFFD. The chosen path as the
// program's text (see NativeToWide): a part of it that does not exist as
// returned is looked up in its folder, and the one entry Qt shows under that
// name gives its bytes back. Without exactly one such entry (a name to be
// made, or two names alike) the part stays as returned.
std::wstring ChosenPath(const QString& chosen);

}  // namespace platform::commdlg

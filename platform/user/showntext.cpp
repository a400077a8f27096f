// Text as Qt shows it: the one place a wide text becomes a QString for a
// person to read.
#include "platform/user/platformwindow.h"
#include "platform/win32/utf8.h"

namespace platform::user {

QString ShownQString(std::wstring_view text) { return QString::fromStdWString(platform::ShowKeptBytes(text)); }

QString ShownQString(const wchar_t* text, int count) {
    if (!text || count == 0)
        return QString();
    return ShownQString(count < 0 ? std::wstring_view(text) : std::wstring_view(text, count));
}

}  // namespace platform::user

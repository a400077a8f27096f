#include "platform/user/internal/filedrop.h"

#include "platform/user/internal/state.h"
#include "platform/win32/globalmemory.h"
#include "platform/win32/utf8.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <cstring>

namespace platform::user {

namespace {

// The layout of an HDROP block as receivers read it (DROPFILES, documented).
struct DropFilesHeader {
    DWORD pFiles;
    POINT pt;
    BOOL fNC;
    BOOL fWide;
};

// The path bytes of a local file's address ("file:///a%20b", "file:/a"):
// percent-decoded as bytes, UTF-8 or not.
std::wstring PathOfFileAddress(const QByteArray& address) {
    QByteArray rest = address.mid(5);  // after "file:"
    if (rest.startsWith("//"))
        rest = rest.mid(rest.indexOf('/', 2) < 0 ? rest.size() : rest.indexOf('/', 2));
    return platform::NativeToWide(QByteArray::fromPercentEncoding(rest).toStdString());
}

// The local files of a drag; addresses of other kinds are left out. Read
// from the list's own bytes: Qt's addresses hold a name's bytes that are not
// UTF-8 as U+FFFD, which names another file.
std::vector<std::wstring> LocalFiles(const QMimeData* data) {
    std::vector<std::wstring> files;
    if (data == nullptr || !data->hasUrls())
        return files;
    for (const QByteArray& line : data->data(QStringLiteral("text/uri-list")).split('\n')) {
        const QByteArray address = line.trimmed();
        if (address.isEmpty() || address.startsWith('#'))
            continue;
        const QUrl url = QUrl::fromEncoded(address);
        if (url.isLocalFile() && url.host().isEmpty())
            files.push_back(PathOfFileAddress(address));
    }
    return files;
}

// The window that takes files dropped on hwnd: itself or its nearest ancestor
// with WS_EX_ACCEPTFILES.
HWND FileAcceptor(HWND hwnd) {
    Guard guard(Reg().lock);
    for (WindowPtr w = Find(hwnd); w; w = w->IsChild() ? Find(w->parent) : nullptr)
        if ((w->exStyle & WS_EX_ACCEPTFILES) && !w->destroying)
            return w->handle;
    return nullptr;
}

HGLOBAL MakeDropHandle(const std::vector<std::wstring>& files, POINT point, bool nonClient) {
    std::size_t chars = 1;  // the list's final terminator
    for (const std::wstring& f : files)
        chars += f.size() + 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DropFilesHeader) + chars * sizeof(wchar_t));
    if (block == nullptr)
        return nullptr;
    auto* bytes = static_cast<BYTE*>(GlobalLock(block));
    DropFilesHeader header{sizeof(DropFilesHeader), point, nonClient, TRUE};
    std::memcpy(bytes, &header, sizeof header);
    auto* names = reinterpret_cast<wchar_t*>(bytes + sizeof header);
    for (const std::wstring& f : files) {
        std::memcpy(names, f.c_str(), (f.size() + 1) * sizeof(wchar_t));
        names += f.size() + 1;
    }
    GlobalUnlock(block);
    return block;
}

}  // namespace

bool HandleFileDrop(HWND hwnd, QDropEvent* event) {
    HWND target = FileAcceptor(hwnd);
    std::vector<std::wstring> files = LocalFiles(event->mimeData());
    if (target == nullptr || files.empty()) {
        event->ignore();
        return false;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (event->type() != QEvent::Drop)
        return true;
    // The widget covers the whole window: its coordinates are window coordinates.
    QPoint where = event->position().toPoint();
    POINT point{};
    {
        Guard guard(Reg().lock);
        WindowPtr w = Find(hwnd);
        if (!w)
            return true;
        RECT window = WindowRectOnScreen(*w);
        point = POINT{window.left + where.x(), window.top + where.y()};
    }
    ScreenToClient(target, &point);
    RECT client{};
    GetClientRect(target, &client);
    bool nonClient = point.x < client.left || point.y < client.top || point.x >= client.right || point.y >= client.bottom;
    HGLOBAL drop = MakeDropHandle(files, point, nonClient);
    if (drop != nullptr && !PostMessageW(target, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0))
        GlobalFree(drop);
    return true;
}

}  // namespace platform::user

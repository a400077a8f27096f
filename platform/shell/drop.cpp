/*
 * Answers the drag-and-drop queries from a global memory block holding a DROPFILES header and a
 * list of names. DragQueryFileW and DragQueryPoint both go through DroppedNames, which locks and
 * parses the block afresh on each call, so nothing is cached between them. DragFinish frees the
 * block, so it has to be the last call on a handle.
 */
#include "platform/shell/shellapi.h"

#include "platform/win32/globalmemory.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <vector>

namespace {

constexpr UINT kFileCountQuery = 0xFFFFFFFF;

// The names of a drop, read from its DROPFILES block.
std::vector<std::wstring> DroppedNames(HDROP drop, POINT* point = nullptr, BOOL* nonClient = nullptr) {
    std::vector<std::wstring> names;
    HGLOBAL block = reinterpret_cast<HGLOBAL>(drop);
    SIZE_T size = GlobalSize(block);
    auto* bytes = static_cast<const BYTE*>(GlobalLock(block));
    if (bytes == nullptr)
        return names;
    DROPFILES header{};
    if (size >= sizeof header) {
        std::memcpy(&header, bytes, sizeof header);
        if (point)
            *point = header.pt;
        if (nonClient)
            *nonClient = header.fNC;
    }
    // pFiles is a byte offset from the start of the block. A list not marked as wide gives no
    // names, though the point has been filled in by then.
    if (size >= sizeof header && header.fWide && header.pFiles >= sizeof header && header.pFiles < size) {
        // Never read beyond the block, even when its list lacks the final zero.
        const auto* at = reinterpret_cast<const wchar_t*>(bytes + header.pFiles);
        const auto* end = at + (size - header.pFiles) / sizeof(wchar_t);
        // An empty name ends the list: a, zero, b, zero, zero gives a and b.
        while (at < end && *at != L'\0') {
            const wchar_t* stop = std::find(at, end, L'\0');
            names.emplace_back(at, stop);
            at = stop + 1;
        }
    }
    GlobalUnlock(block);
    return names;
}

}  // namespace

void DragAcceptFiles(HWND hWnd, BOOL fAccept) {
    // Reads the style first so that the window's other extended bits are kept.
    LONG_PTR style = GetWindowLongPtrW(hWnd, GWL_EXSTYLE);
    style = fAccept ? (style | WS_EX_ACCEPTFILES) : (style & ~static_cast<LONG_PTR>(WS_EX_ACCEPTFILES));
    SetWindowLongPtrW(hWnd, GWL_EXSTYLE, style);
}

UINT DragQueryFileW(HDROP hDrop, UINT iFile, LPWSTR lpszFile, UINT cch) {
    std::vector<std::wstring> names = DroppedNames(hDrop);
    if (iFile == kFileCountQuery)
        return static_cast<UINT>(names.size());
    if (iFile >= names.size())
        return 0;
    const std::wstring& name = names[iFile];
    // Unlike the size passed in cch, the returned length leaves out the terminator, so a caller
    // allocates one more.
    if (lpszFile == nullptr)
        return static_cast<UINT>(name.size());
    if (cch == 0)
        return 0;
    // With cch 5, "report" is cut to "repo" and 4 is returned.
    UINT copied = std::min<UINT>(static_cast<UINT>(name.size()), cch - 1);
    std::wmemcpy(lpszFile, name.c_str(), copied);
    lpszFile[copied] = L'\0';
    return copied;
}

BOOL DragQueryPoint(HDROP hDrop, POINT* ppt) {
    BOOL nonClient = FALSE;
    POINT point{};
    DroppedNames(hDrop, &point, &nonClient);
    if (ppt)
        *ppt = point;
    // TRUE means that the point lies in the client area.
    return !nonClient;
}

void DragFinish(HDROP hDrop) { GlobalFree(reinterpret_cast<HGLOBAL>(hDrop)); }

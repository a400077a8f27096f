/*
 * Puts a text on the clipboard by way of a global memory block. The line ends are completed in a
 * copy, the copy goes into a movable block, and the clipboard takes that block over.
 */
#include "foundation/gui/ClipboardText.h"

#include <cstring>
#include <string>

#include "platform/user/clipboard.h"
#include "platform/win32/globalmemory.h"

namespace {

// Blocks are sized in steps of this many bytes.
constexpr std::size_t kBlockStep = 4096;

std::wstring WithCarriageReturns(const CString& text) {
    std::wstring copy;
    int length = text.GetLength();
    copy.reserve(static_cast<std::size_t>(length) + 16);
    for (int i = 0; i < length; ++i) {
        if (text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r'))
            copy.push_back(L'\r');
        copy.push_back(text[i]);
    }
    return copy;
}

// A movable, shareable, zeroed block holding the text and its terminating 0.
HGLOBAL TextBlock(const std::wstring& text) {
    std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    // Rounds up to whole steps: 5 characters need 12 bytes with the terminating 0 and get 4096,
    // while 4098 bytes get 8192.
    std::size_t blockBytes = (bytes + kBlockStep - 1) / kBlockStep * kBlockStep;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, blockBytes);
    if (!block)
        return nullptr;
    void* data = GlobalLock(block);
    if (!data) {
        GlobalFree(block);
        return nullptr;
    }
    std::memcpy(data, text.c_str(), bytes);
    GlobalUnlock(block);
    return block;
}

}  // namespace

void CopyToClipboard(const CString& text) {
    if (!OpenClipboard(nullptr))
        return;
    EmptyClipboard();
    if (!text.IsEmpty()) {
        HGLOBAL block = TextBlock(WithCarriageReturns(text));
        // After a successful SetClipboardData the system owns the block, so it is freed here only
        // when the handover failed.
        if (block && !SetClipboardData(CF_UNICODETEXT, block))
            GlobalFree(block);
    }
    CloseClipboard();
}

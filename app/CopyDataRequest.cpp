/*
 * Turns a WM_COPYDATA block into a request the main window can act on, or refuses it. The code in
 * dwData is checked first, then the text is copied, cut at its first NUL and split into fields.
 * Requests and view states go through the same splitting helper, so both are trimmed alike.
 */
#include "app/CopyDataRequest.h"

#include <cstring>
#include <filesystem>
#include <string>

#include "foundation/TextHelpers.h"
#include "platform/win32/utf16.h"
#include "platform/win32/utf8.h"

namespace {

// Every field of text split at separator, white space trimmed from both ends.
std::vector<CString> SplitTrimmed(const CString& text, wchar_t separator) {
    std::vector<CString> fields;
    SplitString(text, -1, &fields, separator, true);
    return fields;
}

bool IsKnownCode(ULONG_PTR code) {
    switch (static_cast<CopyDataCode>(code)) {
    case CopyDataCode::kOpen:
    case CopyDataCode::kNewDocument:
    case CopyDataCode::kBringToFront:
        return true;
    }
    return false;
}

}  // namespace

std::optional<CopyDataRequest> ParseCopyDataRequest(const COPYDATASTRUCT* data) {
    if (data == nullptr || !IsKnownCode(data->dwData))
        return std::nullopt;
    CopyDataRequest request;
    request.code = static_cast<CopyDataCode>(data->dwData);
    // Returned before lpData is looked at, so this code is accepted with a null or odd-sized block
    // and carries no fields.
    if (request.code == CopyDataCode::kBringToFront)
        return request;
    if (data->lpData == nullptr || data->cbData % sizeof(char16_t) != 0)
        return std::nullopt;
    // Only the cbData bytes are read; the text ends at the first NUL.
    std::u16string units(data->cbData / sizeof(char16_t), u'\0');
    std::memcpy(units.data(), data->lpData, data->cbData);
    const std::size_t end = units.find(u'\0');
    // A block of zero bytes is refused here too: without units there is no NUL to find.
    if (end == std::u16string::npos)
        return std::nullopt;
    units.resize(end);
    request.fields = SplitTrimmed(CString(platform::Utf16ToWide(units).c_str()), L'*');
    return request;
}

std::vector<CString> SplitViewState(const CString& viewState) { return SplitTrimmed(viewState, L','); }

bool IsRegularFilePath(const CString& path) {
    std::error_code error;
    // With the error_code form a failed query gives false instead of throwing.
    return !path.IsEmpty() && std::filesystem::is_regular_file(platform::WideToNative(path.GetString()), error);
}

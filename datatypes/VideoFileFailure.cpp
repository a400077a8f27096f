/*
 * Turns the result code of a failed open or decode into a log text: Reason picks a fixed phrase
 * for the code, and VideoFileFailureText appends the code itself in hexadecimal.
 */
#include "datatypes/VideoFileFailure.h"

#include "platform/media/mfobjects.h"
#include "platform/win32/errors.h"

namespace {

LPCWSTR Reason(HRESULT hr) {
    switch (hr) {
    case HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND):
    case HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND):
        return L"the file does not exist";
    case HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED):
        return L"it cannot be read: no permission, or not a file";
    case MF_E_UNSUPPORTED_SCHEME:
        return L"it is not a local file";
    case MF_E_UNSUPPORTED_BYTESTREAM_TYPE:
        return L"it is no video file of a kind the viewer reads";
    case MF_E_INVALID_FILE_FORMAT:
        return L"its header or index cannot be read: the file is damaged or was cut short";
    case MF_E_INVALIDSTREAMNUMBER:
        return L"it holds no video stream";
    case MF_E_TOPO_CODEC_NOT_FOUND:
        return L"its video codec is not one the viewer decodes, or its frames are larger than it decodes";
    case MF_E_INVALID_STREAM_DATA:
        return L"its frames cannot be decoded: the video data is damaged";
    // A code without a phrase of its own ends here; the number that VideoFileFailureText appends
    // still tells such failures apart.
    default:
        return L"it cannot be opened";
    }
}

}  // namespace

CString VideoFileFailureText(HRESULT hr) {
    CString text;
    // HRESULT is signed and negative for failures, so it is cast to the unsigned value that %08X
    // expects.
    text.Format(L"%s (0x%08X)", Reason(hr), static_cast<unsigned>(hr));
    return text;
}

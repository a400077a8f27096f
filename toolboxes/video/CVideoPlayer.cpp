/*
 * Logs HRESULTs while answering whether they failed or succeeded, registers the player's event
 * message, and reports a file's failure once until a different path is opened.
 */
#include "toolboxes/video/CVideoPlayer.h"

#include <utility>

#include "datatypes/VideoFileFailure.h"
#include "foundation/Log.h"
#include "platform/user/winuser.h"

namespace {

// Writes the line and answers whether hr failed.
bool LogHResult(LPCWSTR name, HRESULT hr) {
    const bool failed = FAILED(hr);
    LogMessage(CAT_VIDEO, L"\t%s: 0x%08x (%s)", name, static_cast<unsigned>(hr), failed ? L"FAILED" : L"OK");
    return failed;
}

}  // namespace

UINT GetVideoPlayerEventMessage() {
    // Registered on the first call only; a failed registration's 0 would be kept too.
    static const UINT message = RegisterWindowMessageW(L"VideoPlayerEvent");
    return message;
}

bool LogHResultFailed(LPCWSTR name, HRESULT hr) { return LogHResult(name, hr); }

bool LogHResultSucceeded(LPCWSTR name, HRESULT hr) { return !LogHResult(name, hr); }

void VideoFileFailureLog::Opening(const std::wstring& path) {
    // Reopening the same path keeps the flag, so repeated attempts at one failing file log a
    // single line.
    if (path != m_path)
        m_logged = false;
    m_path = path;
}

void VideoFileFailureLog::Failed(HRESULT hr) {
    if (std::exchange(m_logged, true))
        return;
    LogMessage(CAT_VIDEO, L"The video file \"%s\" cannot be shown: %s", m_path.c_str(),
               VideoFileFailureText(hr).GetString());
}

// The sibling-viewer link's calls.
#include "services/remote/DovrentLink.h"

#include <rapidjson/document.h>

#include <string>

#include "platform/afxwin/winthread.h"
#include "platform/win32/thread.h"
#include "platform/win32/utf8.h"
#include "services/remote/XmlRpc.h"

namespace {

std::string PathText(const wchar_t* path) { return path ? platform::WideToUtf8(path) : std::string(); }

}  // namespace

int CDovrentLink::ParseResult(const XmlRpcResult& result, std::wstring* message) {
    if (message)
        message->clear();
    const std::string* text = std::get_if<std::string>(&result.value);
    if (!result.success || !text)
        return kUnusable;
    // Iterative: the answer's nesting costs no stack, however deep it is.
    rapidjson::Document json;
    json.Parse<rapidjson::kParseIterativeFlag>(text->data(), text->size());
    if (json.HasParseError() || !json.IsObject())
        return kUnusable;
    if (!json.HasMember("status") || !json["status"].IsInt())
        return kUnusable;
    // An answer without a usable status carries no message either.
    if (message && json.HasMember("msg") && json["msg"].IsString()) {
        const rapidjson::Value& msg = json["msg"];
        *message = platform::Utf8ToWide(std::string_view(msg.GetString(), msg.GetStringLength()));
    }
    return json["status"].GetInt();
}

int CDovrentLink::CallWithPath(const char* method, const wchar_t* path, std::wstring* message) {
    return ParseResult(m_client->Call(method, {XmlRpcValue(PathText(path))}), message);
}

bool CDovrentLink::AttachDovrent(int port) {
    // A sibling of the same user may query this process already: no rights
    // are handed out.
    if (!m_client)
        return false;
    return m_client->Call("AttachDovrent", {XmlRpcValue(static_cast<std::int32_t>(::GetCurrentProcessId())),
                                             XmlRpcValue(static_cast<std::int32_t>(port))})
        .success;
}

bool CDovrentLink::DownloadArtifact(const wchar_t* path) {
    if (!m_client)
        return false;
    std::wstring message;
    if (CallWithPath("DownloadArtifact", path, &message) == kPending) {
        ++m_pendingDownloads;
        return true;
    }
    // The sibling's text is shown as it stands, never used as a format.
    if (!message.empty())
        AfxMessageBox(message.c_str(), MB_OK);
    return false;
}

int CDovrentLink::GetArtifactStatus(const wchar_t* path) {
    if (!m_client)
        return 0;
    std::wstring message;
    const int status = CallWithPath("GetArtifactStatus", path, &message);
    if (status != kPending) {
        if (!message.empty())
            AfxMessageBox(message.c_str(), MB_OK | MB_ICONERROR);
        --m_pendingDownloads;
    }
    return status;
}

bool CDovrentLink::IsArtifactAvailable(const wchar_t* path) {
    if (!m_enabled || !m_client)
        return false;
    const int status = CallWithPath("GetArtifactStatus", path, nullptr);
    if (status == kAvailable)
        m_anyAvailable = true;
    return status == kAvailable;
}

CDovrentLink* GetDovrentLink() { return nullptr; }

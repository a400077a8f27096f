// CDovrentLink is the link to the sibling viewer that fetches trace files a
// signal links to but that are missing here: this viewer announces itself,
// asks for a file's download and for the state of that download, by XML-RPC
// calls to the sibling's local server. This program creates no link: GetDovrentLink answers null and
// callers then do nothing, so no download is ever pending and no linked file
// is ever offered for download.
//
// A link is used on the user-interface thread; each call blocks it until the
// sibling answers.
#pragma once

#include <string>

class XmlRpcClient;
struct XmlRpcResult;

class CDovrentLink {
public:
    // Status values of the sibling's answers.
    static constexpr int kAvailable = 1;
    static constexpr int kPending = 2;
    static constexpr int kUnusable = -1;  // no answer, or not one that can be read

    // client carries the calls and outlives the link; null makes no call.
    // enabled: whether IsArtifactAvailable asks the sibling at all.
    explicit CDovrentLink(XmlRpcClient* client, bool enabled = true) : m_client(client), m_enabled(enabled) {}

    // Tells the sibling this process's id and the port it was started with;
    // true when the sibling took the call.
    bool AttachDovrent(int port);
    // Asks the sibling to fetch path; true when the download is pending.
    // Otherwise the sibling's message, when it sent one, is shown.
    bool DownloadArtifact(const wchar_t* path);
    // The state of path's download (kAvailable, kPending, else failed); any
    // answer but kPending ends a download, and its message is shown.
    int GetArtifactStatus(const wchar_t* path);
    // Whether the sibling has path available, without showing anything.
    bool IsArtifactAvailable(const wchar_t* path);
    // False for no link, else whether any artifact was ever reported available.
    static bool AnyArtifactAvailable(const CDovrentLink* link) { return link && link->m_anyAvailable; }

    // The status of an answer (a JSON object with "status" and "msg"), or
    // kUnusable; message (when given) receives "msg", else stays empty.
    static int ParseResult(const XmlRpcResult& result, std::wstring* message = nullptr);

    // Downloads the sibling accepted and no status query has ended yet.
    int PendingDownloads() const { return m_pendingDownloads; }

private:
    // The status of a call of method with path, and its message when asked.
    int CallWithPath(const char* method, const wchar_t* path, std::wstring* message);

    XmlRpcClient* m_client;
    int m_pendingDownloads = 0;
    bool m_anyAvailable = false;
    bool m_enabled;
};

// The program's link; always null here.
CDovrentLink* GetDovrentLink();

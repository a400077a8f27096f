// The video file list in a VIDEO signal's meta data.
#include <cmath>
#include <cwctype>

#include "datatypes/CVideoGraph.h"
#include "foundation/ParseDouble.h"
#include "foundation/PathHelpers.h"

namespace {

// Texts that cannot name a local file here: URLs and other schemes
// ("http:", "file:"), Windows drive paths ("C:") and network paths ("//host").
bool NamesNoLocalFile(const std::wstring& path) {
    if (path.size() >= 2 && path[0] == L'/' && path[1] == L'/')
        return true;
    size_t i = 0;
    while (i < path.size() && (std::iswalnum(path[i]) || path[i] == L'+' || path[i] == L'.' || path[i] == L'-'))
        ++i;
    return i > 0 && i < path.size() && path[i] == L':' && std::iswalpha(path[0]);
}

}  // namespace

bool CVideoGraph::GetVideoFile(CString& path, double& firstFrameTime, const wchar_t* tracePath,
                               DM::XmlString* metaData, int fileNumber) {
    if (!metaData)
        return false;
    DM::XmlString reader(*metaData);  // a cursor of its own
    if (!reader.FindElement("VideoFileList", false, false))
        return false;
    reader.EnterElement(reader, false);
    const std::uint32_t errorsBefore = reader.GetErrorCount();
    if (fileNumber < 1)
        return false;
    for (int number = 1; number <= fileNumber; ++number)
        if (!reader.FindElement("File", number > 1, true))
            return false;

    std::wstring text;
    reader.ReadFileName(text);
    firstFrameTime = NAN;
    std::string name;
    std::string value;
    for (bool more = reader.NextAttribute(name, value, false); more; more = reader.NextAttribute(name, value, true)) {
        if (name == "writing") {
            path.Empty();  // still being written: nothing to open yet
            return true;
        }
        if (name == "firstFrameTime") {
            // Infinity or NaN gives no time a frame could be placed at: absent.
            const double parsed = ParseDouble(value);
            firstFrameTime = std::isfinite(parsed) ? parsed : NAN;
        }
    }
    if (reader.GetErrorCount() != errorsBefore)
        return false;

    // Lists written on Windows separate folders with '\'.
    for (wchar_t& c : text)
        if (c == L'\\')
            c = L'/';
    if (NamesNoLocalFile(text))
        return false;
    path = ResolveRelativePath(CString(tracePath ? tracePath : L""), text.c_str());
    return true;
}

std::vector<CString> CVideoGraph::GetLinkedFiles(const wchar_t* tracePath, DM::XmlString* metaData) {
    CString path;
    double firstFrameTime = NAN;
    if (!GetVideoFile(path, firstFrameTime, tracePath, metaData, 1) || path.IsEmpty())
        return {};
    return {path};
}

// CDovrentLink is the link to the sibling viewer that fetches trace files a
// signal links to but that are missing here. This program has no such link:
// GetDovrentLink answers null and callers then do nothing, so no download is
// ever pending and no linked file is ever offered for download.
#pragma once

#include "platform/mfc/afx.h"

class CDovrentLink {
public:
    // Without a server behind it, nothing is available or downloadable.
    bool IsArtifactAvailable(const wchar_t* path) const { return false; }
    bool DownloadArtifact(const wchar_t* path) { return false; }
    int GetArtifactStatus(const wchar_t* path) { return 0; }
    // False for no link.
    static bool AnyArtifactAvailable(const CDovrentLink* link) { return false; }
};

// The program's link; always null here.
CDovrentLink* GetDovrentLink();

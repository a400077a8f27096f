// The requests that other programs send to the main window with WM_COPYDATA:
// the code in dwData, and in lpData a UTF-16 text of fields separated by '*'.
// The text must end in a NUL character within cbData bytes; a request without
// one, or with an odd byte count, is refused whole. A file name that is not
// UTF-8 travels with each such byte as the lone surrogate U+DC00 + byte (as
// Python's "surrogateescape" decodes it), which UTF-16 can carry.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/afxwin/afxwin.h"

enum class CopyDataCode : std::uint64_t {
    kOpen = 0x0BE2F11E,         // trace file, view state, extra arguments
    kNewDocument = 0x2E37E3B1,  // template, target name
    kBringToFront = 0x54031257, // nothing to read
};

struct CopyDataRequest {
    CopyDataCode code = CopyDataCode::kBringToFront;
    // Trimmed fields; a missing field reads as empty.
    std::vector<CString> fields;

    CString Field(std::size_t index) const { return index < fields.size() ? fields[index] : CString(); }
};

// The request, or nothing for a null structure, an unknown code or a text
// that breaks the rules above.
std::optional<CopyDataRequest> ParseCopyDataRequest(const COPYDATASTRUCT* data);

// A view state "Graph,Zoom" split at ',' with each part trimmed.
std::vector<CString> SplitViewState(const CString& viewState);

// Whether a file that a request names may be opened: a regular file (a link
// is followed). The file system is asked without opening anything, so that a
// FIFO cannot hold the window thread up.
bool IsRegularFilePath(const CString& path);

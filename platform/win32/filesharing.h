// Windows share modes between open files, enforced with open-file-description
// locks so that they hold between opens of one process and across processes.
//
// Each open holds shared locks on marker bytes far beyond any file's data: one
// byte per access it has (read, write, delete) and one per access it denies
// (the share flags it leaves out). An open conflicts with an earlier one when it
// wants an access the other denies or denies an access the other has. Every open
// first takes its own markers and then looks for opposing markers of other opens;
// of two conflicting opens at least one therefore sees the other, and it backs
// off. Two opens racing at the same instant may both fail; one that should fail
// never succeeds.
//
// This header is the layer's own plumbing for files and renames.
#pragma once

#include "platform/win32/types.h"

namespace platform {

struct ShareRequest {
    bool read = false;
    bool write = false;
    bool remove = false;  // delete access: deleting or renaming the file
    bool shareRead = false;
    bool shareWrite = false;
    bool shareDelete = false;
};

// Takes the markers of request on descriptor (open for reading, on the file in
// question). ERROR_SUCCESS, or ERROR_SHARING_VIOLATION with no marker left
// behind. A file system without such locks enforces nothing and succeeds.
// The markers go when the last descriptor of that open file description closes.
DWORD AcquireShareLocks(int descriptor, const ShareRequest& request);

// Delete access to a regular file for the lifetime of the object: deleting and
// renaming a file that someone holds open without FILE_SHARE_DELETE fails, as on
// Windows.
class DeleteAccess {
public:
    explicit DeleteAccess(const char* path);
    ~DeleteAccess();
    DeleteAccess(const DeleteAccess&) = delete;
    DeleteAccess& operator=(const DeleteAccess&) = delete;

    // False when another open denies deletion.
    bool IsGranted() const { return m_granted; }

private:
    int m_descriptor = -1;
    bool m_granted = true;
};

}  // namespace platform

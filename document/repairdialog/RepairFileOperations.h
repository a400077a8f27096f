// The three things the repair dialog does to files once a repair is over:
// behind an interface, so that tests can make each of them fail.
#pragma once

#include <memory>

#include "platform/mfc/afx.h"

class IRepairFileOperations {
public:
    virtual ~IRepairFileOperations() = default;
    // Renames a file; fails when a file of the new name exists (MoveFileExW,
    // written through).
    virtual bool Move(LPCWSTR from, LPCWSTR to) = 0;
    // Renames a file, replacing one of the new name (MoveFileExW with
    // MOVEFILE_REPLACE_EXISTING, written through).
    virtual bool Replace(LPCWSTR from, LPCWSTR to) = 0;
    virtual bool Delete(LPCWSTR path) = 0;
};

// The file system's own operations.
std::unique_ptr<IRepairFileOperations> MakeSystemFileOperations();

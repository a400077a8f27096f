/*
 * Carries out the repair's file steps through Win32, turning each BOOL into a bool; Move fails
 * when the target already exists.
 */
#include "storage/repairdialog/RepairFileOperations.h"

#include "platform/win32/windows.h"

namespace {

class SystemFileOperations : public IRepairFileOperations {
public:
    bool Move(LPCWSTR from, LPCWSTR to) override { return ::MoveFileW(from, to) != FALSE; }
    bool Replace(LPCWSTR from, LPCWSTR to) override {
        // Without MOVEFILE_COPY_ALLOWED, replacing a file on another volume fails.
        return ::MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING) != FALSE;
    }
    bool Delete(LPCWSTR path) override { return ::DeleteFileW(path) != FALSE; }
};

}  // namespace

std::unique_ptr<IRepairFileOperations> MakeSystemFileOperations() {
    return std::make_unique<SystemFileOperations>();
}

#include "document/repairdialog/RepairFileOperations.h"

#include "platform/win32/windows.h"

namespace {

// Written through: a name that a move gives or takes is on the disk before
// the next step relies on it.
class SystemFileOperations : public IRepairFileOperations {
public:
    bool Move(LPCWSTR from, LPCWSTR to) override { return ::MoveFileExW(from, to, MOVEFILE_WRITE_THROUGH) != FALSE; }
    bool Replace(LPCWSTR from, LPCWSTR to) override {
        return ::MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
    }
    bool Delete(LPCWSTR path) override { return ::DeleteFileW(path) != FALSE; }
};

}  // namespace

std::unique_ptr<IRepairFileOperations> MakeSystemFileOperations() {
    return std::make_unique<SystemFileOperations>();
}

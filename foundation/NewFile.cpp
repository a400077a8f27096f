#include "foundation/NewFile.h"

#include <random>

std::uint32_t UnpredictableNumber() {
    static_assert(sizeof(std::random_device::result_type) >= sizeof(std::uint32_t));
    return static_cast<std::uint32_t>(std::random_device()());
}

CString CreateNewFileNamed(const std::function<CString(std::uint32_t)>& nameFor,
                           const std::function<std::uint32_t()>& draw) {
    for (int attempt = 0; attempt < kMaxNameDraws; ++attempt) {
        const CString path = nameFor(draw());
        const HANDLE file = ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            ::CloseHandle(file);
            return path;
        }
        if (::GetLastError() != ERROR_FILE_EXISTS)
            return CString();
    }
    ::SetLastError(ERROR_FILE_EXISTS);
    return CString();
}

#include "foundation/NewFile.h"

#include <random>

std::uint32_t UnpredictableNumber() {
    static_assert(sizeof(std::random_device::result_type) >= sizeof(std::uint32_t));
    return static_cast<std::uint32_t>(std::random_device()());
}

namespace {

NewFile CreatePartialFileFor(LPCWSTR path) {
    return CreateNewFileNamed(
        [&](std::uint32_t number) {
            CString name;
            name.Format(L"%s.%08x.partial", path, static_cast<unsigned>(number));
            return name;
        },
        UnpredictableNumber, path);
}

}  // namespace

NewFile CreateNewFileNamed(const std::function<CString(std::uint32_t)>& nameFor,
                           const std::function<std::uint32_t()>& draw, LPCWSTR replaces) {
    for (int attempt = 0; attempt < kMaxNameDraws; ++attempt) {
        const CString path = nameFor(draw());
        const HANDLE file = platform::CreateOwnFileW(path, GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW,
                                                     platform::OwnFileFolder::kAny);
        if (file != INVALID_HANDLE_VALUE) {
            if (replaces != nullptr)
                platform::TakeModeOf(file, replaces);
            return NewFile{path, file};
        }
        if (::GetLastError() != ERROR_FILE_EXISTS)
            return NewFile{};
    }
    ::SetLastError(ERROR_FILE_EXISTS);
    return NewFile{};
}

bool ReplaceWhenWritten(LPCWSTR path, const std::function<bool(const NewFile& partial)>& write) {
    const CString replaced = platform::WrittenFileOf(path).c_str();
    const NewFile made = CreatePartialFileFor(replaced);
    if (made.path.IsEmpty())
        return false;
    if (write(made) && ::MoveFileExW(made.path, replaced, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    ::DeleteFileW(made.path);
    return false;
}

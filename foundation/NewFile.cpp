#include "foundation/NewFile.h"

#include <algorithm>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "platform/win32/path.h"

std::uint32_t UnpredictableNumber() {
    static_assert(sizeof(std::random_device::result_type) >= sizeof(std::uint32_t));
    return static_cast<std::uint32_t>(std::random_device()());
}

NewFile CreateNewFileNamed(const std::function<CString(std::uint32_t)>& nameFor,
                           const std::function<std::uint32_t()>& draw, LPCWSTR replaces) {
    const bool replacesNone =
        replaces != nullptr && platform::WrittenFileOf(replaces).standing == platform::WrittenFile::Standing::kNothing;
    for (int attempt = 0; attempt < kMaxNameDraws; ++attempt) {
        const CString path = nameFor(draw());
        const HANDLE file = replacesNone ? platform::CreateUsersNewFileW(path)
                                         : platform::CreateOwnFileW(path, GENERIC_READ | GENERIC_WRITE, 0,
                                                                    CREATE_NEW, platform::OwnFileFolder::kAny);
        if (file != INVALID_HANDLE_VALUE) {
            if (replaces != nullptr && !replacesNone)
                platform::TakeModeOf(file, replaces);
            return NewFile{path, file};
        }
        if (::GetLastError() != ERROR_FILE_EXISTS)
            return NewFile{};
    }
    ::SetLastError(ERROR_FILE_EXISTS);
    return NewFile{};
}

namespace {

ReplaceOutcome Failed(ReplaceOutcome outcome, ReplaceFailure failure, DWORD error = ::GetLastError()) {
    outcome.failure = failure;
    outcome.error = error;
    return outcome;
}

// A file for the new content, made in folder (with its trailing '/') and
// named for the file it is to become, with a handle of the caller's own
// that stays open when write closes the one it was given.
class Content {
public:
    Content(const CString& folder, const CString& name, LPCWSTR replaces) {
        m_file = CreateNewFileNamed(
            [&](std::uint32_t number) {
                CString path;
                path.Format(L"%s%s.%08x.partial", folder.GetString(), name.GetString(), static_cast<unsigned>(number));
                return path;
            },
            UnpredictableNumber, replaces);
        if (!Made())
            return;
        if (!::DuplicateHandle(::GetCurrentProcess(), m_file.handle, ::GetCurrentProcess(), &m_kept, 0, FALSE,
                               DUPLICATE_SAME_ACCESS))
            Drop();
    }
    ~Content() { Drop(); }
    Content(const Content&) = delete;
    Content& operator=(const Content&) = delete;

    bool Made() const { return !m_file.path.IsEmpty(); }
    const CString& Path() const { return m_file.path; }
    HANDLE Kept() const { return m_kept; }

    // Hands the file to write, which closes its handle; false, with the
    // last error where the system gave one, when write failed.
    bool Write(const std::function<bool(const NewFile& partial)>& write) {
        const HANDLE given = std::exchange(m_file.handle, INVALID_HANDLE_VALUE);
        ::SetLastError(ERROR_SUCCESS);
        return write(NewFile{m_file.path, given});
    }
    // Closes the caller's handle, as a rename of the file wants (an open
    // file that is not shared for deleting is not renamed).
    void CloseKept() { ::CloseHandle(std::exchange(m_kept, INVALID_HANDLE_VALUE)); }
    // Once its name is the file's, there is nothing to delete.
    void Placed() { m_file.path.Empty(); }

private:
    void Drop() {
        for (HANDLE* handle : {&m_file.handle, &m_kept})
            if (*handle != INVALID_HANDLE_VALUE)
                ::CloseHandle(std::exchange(*handle, INVALID_HANDLE_VALUE));
        if (!m_file.path.IsEmpty())
            ::DeleteFileW(m_file.path);
        m_file.path.Empty();
    }

    NewFile m_file;
    HANDLE m_kept = INVALID_HANDLE_VALUE;
};

// The file's folder, with its trailing '/', and its name.
std::pair<CString, CString> FolderAndName(const CString& file) {
    const int slash = file.ReverseFind(L'/');
    return {file.Left(slash + 1), file.Mid(slash + 1)};
}

// A failure of write, or of the disk under it: a failure of the system's
// has its error, one of write's own may have none.
ReplaceOutcome NotWritten(const ReplaceOutcome& outcome, ReplaceFailure failure = ReplaceFailure::kNotWritten) {
    const DWORD error = ::GetLastError();
    return Failed(outcome, failure, error != ERROR_SUCCESS ? error : ERROR_WRITE_FAULT);
}

// Writes content over the file itself, where no file of the user's may take
// its name. What is kept safe: the file was opened for writing (target) as
// any program opens it, so one the user may not write was refused before
// anything was made; the new content is complete in a file of its own
// before the first old byte is written over; room for all of it is reserved
// first, so that a full disk stops it there with the file as it was. What
// no program can keep whole in place: a write the system fails after the
// first (an I/O error, the process's file size limit), which is told
// (kWrittenInPart), and the program ending meanwhile, either of which
// leaves the file part new, part old.
ReplaceOutcome CopyOver(const ReplaceOutcome& outcome, HANDLE target, HANDLE content) {
    LARGE_INTEGER size{};
    LARGE_INTEGER oldSize{};
    if (!::GetFileSizeEx(content, &size) || !::GetFileSizeEx(target, &oldSize))
        return NotWritten(outcome);
    FILE_ALLOCATION_INFO room{size};
    if (size.QuadPart > oldSize.QuadPart &&
        !::SetFileInformationByHandle(target, FileAllocationInfo, &room, sizeof room))
        return NotWritten(outcome);
    constexpr DWORD kChunk = 1 << 20;
    std::vector<char> bytes(kChunk);
    for (LONGLONG done = 0; done < size.QuadPart;) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(done);
        at.OffsetHigh = static_cast<DWORD>(done >> 32);
        const DWORD count = static_cast<DWORD>(std::min<LONGLONG>(kChunk, size.QuadPart - done));
        DWORD read = 0;
        DWORD written = 0;
        ::SetLastError(ERROR_SUCCESS);
        if (!::ReadFile(content, bytes.data(), count, &read, &at) || read != count)
            return NotWritten(outcome, done == 0 ? ReplaceFailure::kNotWritten : ReplaceFailure::kWrittenInPart);
        if (!::WriteFile(target, bytes.data(), count, &written, nullptr) || written != count)
            return NotWritten(outcome, ReplaceFailure::kWrittenInPart);
        done += count;
    }
    if (!::SetFilePointerEx(target, size, nullptr, FILE_BEGIN) || !::SetEndOfFile(target) ||
        !::FlushFileBuffers(target))
        return NotWritten(outcome, ReplaceFailure::kWrittenInPart);
    return outcome;
}

// The file at outcome.written opened for writing as any program opens it,
// sharing it with nobody; INVALID_HANDLE_VALUE with why not.
HANDLE OpenToWriteOver(ReplaceOutcome& outcome) {
    const HANDLE target = ::CreateFileW(outcome.written, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (target == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        outcome = Failed(outcome, error == ERROR_ACCESS_DENIED ? ReplaceFailure::kFileNotPermitted
                                                               : ReplaceFailure::kNotWritten,
                         error);
    }
    return target;
}

// The new content, made beside the file where the user may make files, else
// in the user's own temporary folder, is written over the file in place.
ReplaceOutcome WriteInPlace(ReplaceOutcome outcome, const std::function<bool(const NewFile& partial)>& write) {
    const HANDLE target = OpenToWriteOver(outcome);
    if (target == INVALID_HANDLE_VALUE)
        return outcome;
    const auto [folder, name] = FolderAndName(outcome.written);
    auto content = std::make_unique<Content>(folder, name, nullptr);
    if (!content->Made() && ::GetLastError() == ERROR_ACCESS_DENIED) {
        const CString own = platform::PrivateTempFolder().c_str();
        if (!own.IsEmpty())
            content = std::make_unique<Content>(own, name, nullptr);
    }
    outcome = content->Made() && content->Write(write) ? CopyOver(outcome, target, content->Kept())
                                                       : NotWritten(outcome);
    ::CloseHandle(target);
    return outcome;
}

// The new file, made beside the one it is to become, takes its name: over
// the user's own file (replacing), on the disk first, or where no file is
// yet, never over one that came meanwhile. Where the folder will not have a
// file of the user's made in it, the user's file is written in place, and
// no new file can be made.
ReplaceOutcome TakeItsName(ReplaceOutcome outcome, const std::function<bool(const NewFile& partial)>& write,
                           bool replacing) {
    if (replacing && platform::WhyNotWritable(outcome.written) != platform::WriteRefusal::kNone)
        return Failed(outcome, ReplaceFailure::kFileNotPermitted, ERROR_ACCESS_DENIED);
    const auto [folder, name] = FolderAndName(outcome.written);
    Content content(folder, name, outcome.written);
    if (!content.Made()) {
        if (::GetLastError() != ERROR_ACCESS_DENIED)
            return NotWritten(outcome);
        return replacing ? WriteInPlace(outcome, write) : Failed(outcome, ReplaceFailure::kFolderNotPermitted);
    }
    if (!content.Write(write) || !::FlushFileBuffers(content.Kept()))
        return NotWritten(outcome);
    content.CloseKept();
    const DWORD flags = (replacing ? MOVEFILE_REPLACE_EXISTING : 0) | MOVEFILE_WRITE_THROUGH;
    if (!::MoveFileExW(content.Path(), outcome.written, flags))
        return NotWritten(outcome);
    content.Placed();
    return outcome;
}

}  // namespace

ReplaceOutcome ReplaceWhenWritten(LPCWSTR path, const std::function<bool(const NewFile& partial)>& write) {
    const platform::WrittenFile target = platform::WrittenFileOf(path);
    ReplaceOutcome outcome;
    outcome.written = target.path.c_str();
    if (target.path.empty()) {
        outcome.missing = target.missing.c_str();
        // A folder missing is one the walk found missing: a path through a
        // file, or links that lead round in a loop, are not found either.
        const ReplaceFailure failure = target.othersLink                     ? ReplaceFailure::kOthersLink
                                       : !target.missing.empty()             ? ReplaceFailure::kFolderMissing
                                       : target.error == ERROR_ACCESS_DENIED ? ReplaceFailure::kFolderNotPermitted
                                                                             : ReplaceFailure::kNotWritten;
        return Failed(outcome, failure, target.error);
    }
    switch (target.standing) {
        case platform::WrittenFile::Standing::kNothing:
            return TakeItsName(outcome, write, false);
        case platform::WrittenFile::Standing::kUsersOwnFile:
            return TakeItsName(outcome, write, true);
        case platform::WrittenFile::Standing::kOthersFile:
            return WriteInPlace(outcome, write);
        case platform::WrittenFile::Standing::kNoFile:
            break;
    }
    return Failed(outcome, ReplaceFailure::kNotAFile, ERROR_ACCESS_DENIED);
}

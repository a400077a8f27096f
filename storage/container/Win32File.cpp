/*
 * Wraps one system file handle, whose validity is the whole open or closed state. Both ways of
 * opening go through OpenShared and differ in access, sharing and disposition; Adopt takes a ready
 * handle instead. Read and Write work at the handle's position, while ReadAt brings its own.
 * Failures after opening are thrown, except in Abort.
 */
#include "storage/container/Win32File.h"

#include <string>

#include "foundation/LongPath.h"
#include "storage/container/Win32FileException.h"

namespace io {

namespace {

LARGE_INTEGER AsDistance(std::uint64_t position) {
    LARGE_INTEGER distance;
    distance.QuadPart = static_cast<LONGLONG>(position);
    return distance;
}

}  // namespace

// Abort rather than Close, because Close may throw and an exception leaving a destructor ends the
// program.
Win32File::~Win32File() { Abort(); }

bool Win32File::Open(const wchar_t* path, bool create, bool readOnly, FileException* result) {
    // A writer shares nothing, a reader shares reading. CREATE_ALWAYS empties an existing file.
    return OpenShared(path, readOnly ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE, readOnly ? FILE_SHARE_READ : 0,
                      create ? CREATE_ALWAYS : OPEN_EXISTING, result);
}

bool Win32File::OpenForReadingAlone(const wchar_t* path, FileException* result) {
    return OpenShared(path, GENERIC_READ, 0, OPEN_EXISTING, result);
}

bool Win32File::OpenShared(const wchar_t* path, DWORD access, DWORD share, DWORD disposition,
                           FileException* result) {
    if (IsOpen()) {
        if (result)
            *result = FileException(FileResult::AlreadyOpen, L"");
        return false;
    }
    std::wstring longPath = MakeLongPath(path);
    // A failed CreateFileW returns INVALID_HANDLE_VALUE, so the object is still closed and can be
    // opened again.
    m_handle = CreateFileW(longPath.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (IsOpen())
        return true;
    if (result)
        *result = Win32FileException();
    return false;
}

// After true the handle belongs to this object, which closes it; after false it remains the
// caller's.
bool Win32File::Adopt(HANDLE file) {
    if (IsOpen() || file == INVALID_HANDLE_VALUE)
        return false;
    m_handle = file;
    return true;
}

void Win32File::Close() {
    if (!IsOpen())
        return;
    HANDLE handle = m_handle;
    // Forgotten before the close, so that a throw leaves the object closed and the destructor does
    // not close the handle a second time.
    m_handle = INVALID_HANDLE_VALUE;
    if (!CloseHandle(handle))
        ThrowLastError();
}

void Win32File::Abort() {
    if (IsOpen())
        CloseHandle(m_handle);
    m_handle = INVALID_HANDLE_VALUE;
}

std::uint32_t Win32File::Read(void* buffer, std::uint32_t count) {
    if (count == 0)
        return 0;
    DWORD read = 0;
    if (!ReadFile(m_handle, buffer, count, &read, nullptr))
        ThrowLastError();
    return read;
}

std::uint32_t Win32File::ReadAt(std::uint64_t position, void* buffer, std::uint32_t count) {
    if (count == 0)
        return 0;
    OVERLAPPED at = {};
    // The position is passed in two halves: 0x100000005 becomes Offset 5 and OffsetHigh 1. Since
    // it travels with the call, no other reader can move it between a seek and a read.
    at.Offset = static_cast<DWORD>(position);
    at.OffsetHigh = static_cast<DWORD>(position >> 32);
    DWORD read = 0;
    if (!ReadFile(m_handle, buffer, count, &read, &at)) {
        // A read that starts at the end reports it as an error, not as 0 bytes.
        if (GetLastError() == ERROR_HANDLE_EOF)
            return 0;
        ThrowLastError();
    }
    return read;
}

void Win32File::Write(const void* buffer, std::uint32_t count) {
    if (count == 0)
        return;
    DWORD written = 0;
    if (!WriteFile(m_handle, buffer, count, &written, nullptr))
        ThrowLastError();
    // The system reported success but took fewer bytes, which is treated as a full disk.
    if (written < count)
        throw new FileException(FileResult::DiskFull, L"");
}

void Win32File::SetLength(std::uint64_t length) {
    // SetEndOfFile cuts or extends the file at the current position, so the seek must come first.
    Seek(length);
    if (!SetEndOfFile(m_handle))
        ThrowLastError();
}

std::uint64_t Win32File::GetLength() {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(m_handle, &size))
        ThrowLastError();
    return static_cast<std::uint64_t>(size.QuadPart);
}

void Win32File::Seek(std::uint64_t position) {
    if (!SetFilePointerEx(m_handle, AsDistance(position), nullptr, FILE_BEGIN))
        ThrowLastError();
}

std::uint64_t Win32File::GetPosition() {
    LARGE_INTEGER position;
    // A move by 0 from the current position changes nothing and reports where it is.
    if (!SetFilePointerEx(m_handle, AsDistance(0), &position, FILE_CURRENT))
        ThrowLastError();
    return static_cast<std::uint64_t>(position.QuadPart);
}

void Win32File::Flush() {
    // The system call needs a handle with write access, so on a file opened read-only this throws.
    if (!FlushFileBuffers(m_handle))
        ThrowLastError();
}

}  // namespace io

// Win32File is the file of the trace storage on the system's file API: one
// handle, invalid while no file is open.
#pragma once

#include "platform/win32/windows.h"
#include "storage/container/IFile.h"

namespace io {

class Win32File : public IFile {
public:
    Win32File() = default;
    ~Win32File() override;
    Win32File(const Win32File&) = delete;
    Win32File& operator=(const Win32File&) = delete;

    // The path is opened in its long form (MakeLongPath).
    bool Open(const wchar_t* path, bool create, bool readOnly, FileException* result) override;
    bool OpenForReadingAlone(const wchar_t* path, FileException* result) override;
    bool Adopt(HANDLE file) override;
    bool IsOpen() const override { return m_handle != INVALID_HANDLE_VALUE; }
    void Close() override;
    void Abort() override;
    std::uint32_t Read(void* buffer, std::uint32_t count) override;
    void Write(const void* buffer, std::uint32_t count) override;
    void SetLength(std::uint64_t length) override;
    std::uint64_t GetLength() override;
    void Seek(std::uint64_t position) override;
    std::uint64_t GetPosition() override;
    void Flush() override;
    // One positioned read instead of a seek and a read; several threads may
    // read at once.
    std::uint32_t ReadAt(std::uint64_t position, void* buffer, std::uint32_t count) override;
    bool ReadsAtOnceOnSeveralThreads() const override { return true; }
    std::optional<FileIdentity> GetIdentity() override { return IdentifyFile(m_handle); }

private:
    bool OpenShared(const wchar_t* path, DWORD access, DWORD share, DWORD disposition, FileException* result);

    HANDLE m_handle = INVALID_HANDLE_VALUE;
};

}  // namespace io

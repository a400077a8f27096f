// FaultInjectingFile passes every call on to another io::IFile, except that
// the call with a chosen number fails: once, as a short write, or as a crash
// after which nothing reaches the disk any more.
#pragma once

#include <cstdint>
#include <memory>

#include "storage/container/IFile.h"

namespace test {

class FaultInjectingFile : public io::IFile {
public:
    enum class Fault {
        Error,       // the call throws and changes nothing; later calls work
        ShortWrite,  // a write stores its first half, then throws DiskFull; other calls fail as Error
        Crash,       // as ShortWrite, and every later call throws too
    };

    explicit FaultInjectingFile(std::unique_ptr<io::IFile> inner) : m_inner(std::move(inner)) {}

    // Calls are counted from 1 over every operation that may throw (Open and
    // Abort never do, so they are neither counted nor failed).
    void InjectAt(std::uint64_t call, Fault fault);
    std::uint64_t GetCallCount() const { return m_calls; }
    bool HasCrashed() const { return m_crashed; }

    bool Open(const wchar_t* path, bool create, bool readOnly, io::FileException* result) override;
    bool OpenForReadingAlone(const wchar_t* path, io::FileException* result) override {
        return m_inner->OpenForReadingAlone(path, result);
    }
    bool Adopt(HANDLE file) override { return m_inner->Adopt(file); }
    bool IsOpen() const override { return m_inner->IsOpen(); }
    void Close() override;
    void Abort() override { m_inner->Abort(); }
    std::uint32_t Read(void* buffer, std::uint32_t count) override;
    void Write(const void* buffer, std::uint32_t count) override;
    void SetLength(std::uint64_t length) override;
    std::uint64_t GetLength() override;
    void Seek(std::uint64_t position) override;
    std::uint64_t GetPosition() override;
    void Flush() override;
    std::optional<io::FileIdentity> GetIdentity() override { return m_inner->GetIdentity(); }

private:
    // Counts a call; true when it is the one to fail.
    bool IsFaulty();
    [[noreturn]] static void ThrowInjected();

    std::unique_ptr<io::IFile> m_inner;
    std::uint64_t m_calls = 0;
    std::uint64_t m_faultyCall = 0;  // 0: none
    Fault m_fault = Fault::Error;
    bool m_crashed = false;
};

}  // namespace test

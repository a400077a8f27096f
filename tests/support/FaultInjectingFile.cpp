/*
 * Decides for each counted call whether it reaches the wrapped file or throws instead. Apart from
 * Write, the counted calls share one pattern: IsFaulty counts the call, and a failing one throws
 * before the inner file is touched. Write can let part of its data through first.
 */
#include "tests/support/FaultInjectingFile.h"

namespace test {

void FaultInjectingFile::InjectAt(std::uint64_t call, Fault fault) {
    // The running count is not reset here: after 5 calls, 6 fails the next one, while 5 or less
    // fails none.
    m_faultyCall = call;
    m_fault = fault;
}

bool FaultInjectingFile::IsFaulty() {
    ++m_calls;
    if (m_crashed)
        return true;
    if (m_calls != m_faultyCall)
        return false;
    m_crashed = m_fault == Fault::Crash;
    return true;
}

void FaultInjectingFile::ThrowInjected() {
    throw new io::FileException(io::FileResult::HardwareError, L"injected fault");
}

bool FaultInjectingFile::Open(const wchar_t* path, bool create, bool readOnly, io::FileException* result) {
    return m_inner->Open(path, create, readOnly, result);
}

void FaultInjectingFile::Close() {
    if (IsFaulty())
        ThrowInjected();
    m_inner->Close();
}

std::uint32_t FaultInjectingFile::Read(void* buffer, std::uint32_t count) {
    if (IsFaulty())
        ThrowInjected();
    return m_inner->Read(buffer, count);
}

void FaultInjectingFile::Write(const void* buffer, std::uint32_t count) {
    // Must be read before IsFaulty, which sets m_crashed during the crashing write itself; that
    // write still stores half, later ones nothing.
    bool crashedBefore = m_crashed;
    if (!IsFaulty())
        return m_inner->Write(buffer, count);
    if (m_fault == Fault::Error || crashedBefore)
        ThrowInjected();
    // The half rounds down: 7 bytes store 3, and 1 byte stores none.
    m_inner->Write(buffer, count / 2);
    throw new io::FileException(io::FileResult::DiskFull, L"");
}

void FaultInjectingFile::SetLength(std::uint64_t length) {
    if (IsFaulty())
        ThrowInjected();
    m_inner->SetLength(length);
}

std::uint64_t FaultInjectingFile::GetLength() {
    if (IsFaulty())
        ThrowInjected();
    return m_inner->GetLength();
}

void FaultInjectingFile::Seek(std::uint64_t position) {
    if (IsFaulty())
        ThrowInjected();
    m_inner->Seek(position);
}

std::uint64_t FaultInjectingFile::GetPosition() {
    if (IsFaulty())
        ThrowInjected();
    return m_inner->GetPosition();
}

void FaultInjectingFile::Flush() {
    if (IsFaulty())
        ThrowInjected();
    m_inner->Flush();
}

}  // namespace test

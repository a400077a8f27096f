// TraceHandle is how the document and the device manager open traces. One
// process-wide registry maps each path to one Trace; every handle on the same
// path shares it. The shared trace stays writable while any of its handles is
// writable and becomes read-only when all are, and the last handle to close
// closes and destroys it.
//
// Paths are keyed in the form io::NormalizePath gives (compared exactly, so
// letter case counts). Traces are opened and closed on the user-interface
// thread.
#pragma once

#include <functional>
#include <memory>

#include "storage/common/StorageResult.h"

namespace io {
class IFile;
}  // namespace io

namespace DM {

class Trace;

class TraceHandle {
public:
    TraceHandle() = default;
    // Closes the handle; the result is lost.
    ~TraceHandle();
    TraceHandle(const TraceHandle&) = delete;
    TraceHandle& operator=(const TraceHandle&) = delete;

    // Opens the trace of path, or joins the trace already open for it (11 with
    // create; a switch to writable that the trace refuses fails the open and
    // leaves the handle empty). 11 when the handle is already open.
    StorageResult Open(const wchar_t* path, bool create, bool readOnly);
    // Leaves the shared trace: it switches to read-only when only read-only
    // handles remain (that switch's result), and the last handle closes it (the
    // close's result). The handle is empty afterwards whatever the result; 11
    // when it was not open.
    StorageResult Close();
    bool IsOpen() const { return m_trace != nullptr; }
    // Open, and opened read-only or on a trace that is read-only (also when the
    // file itself could only be opened for reading).
    bool IsReadOnly() const;

    // Makes the file layer under every trace that a handle opens from now on
    // (null: io::File), for tests that put a failing or killing file between.
    using FileFactory = std::function<std::unique_ptr<io::IFile>()>;
    static void SetFileFactory(FileFactory factory);

    // The shared trace; null while the handle is not open.
    Trace* GetTrace() const { return m_trace; }
    Trace* operator->() const { return m_trace; }

    // Implementation details follow.
private:
    Trace* m_trace = nullptr;  // owned by the registry
    bool m_readOnly = false;
};

}  // namespace DM

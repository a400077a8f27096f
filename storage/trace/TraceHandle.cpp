#include "storage/trace/TraceHandle.h"

#include <map>
#include <memory>
#include <string>

#include "foundation/LongPath.h"
#include "storage/container/IFile.h"
#include "storage/trace/Trace.h"

namespace DM {

namespace {

// The open traces by path. Each trace lives from the first successful open of
// its path to the close of its last handle.
std::map<std::wstring, Trace*>& Registry() {
    static std::map<std::wstring, Trace*> registry;
    return registry;
}

// Traces are opened and closed on the user-interface thread; the lock keeps
// the registry and the handle counts whole should another thread do so.
CriticalSection& RegistryLock() {
    static CriticalSection lock;
    return lock;
}

TraceHandle::FileFactory& Factory() {
    static TraceHandle::FileFactory factory;
    return factory;
}

std::wstring RegistryKey(const wchar_t* path) {
    std::wstring normalized = io::NormalizePath(path);
    return normalized.empty() ? std::wstring(path) : normalized;
}

}  // namespace

TraceHandle::~TraceHandle() { Close(); }

void TraceHandle::SetFileFactory(FileFactory factory) {
    CriticalSectionLock lock(RegistryLock());
    Factory() = std::move(factory);
}

StorageResult TraceHandle::Open(const wchar_t* path, bool create, bool readOnly) {
    if (m_trace != nullptr || path == nullptr)
        return StorageResult::InvalidCall;
    std::wstring key = RegistryKey(path);
    CriticalSectionLock lock(RegistryLock());
    auto entry = Registry().find(key);
    if (entry == Registry().end()) {
        auto trace = Factory() ? std::make_unique<Trace>(Factory()()) : std::make_unique<Trace>();
        if (StorageResult opened = trace->Open(key.c_str(), create, readOnly); opened != StorageResult::Ok)
            return opened;
        trace->m_references = 1;
        trace->m_readOnlyHandles = readOnly ? 1 : 0;
        m_trace = trace.release();
        Registry().emplace(key, m_trace);
    } else {
        if (create)
            return StorageResult::InvalidCall;
        Trace& trace = *entry->second;
        bool shared = readOnly && trace.m_references == trace.m_readOnlyHandles;
        if (StorageResult switched = trace.Reopen(shared); switched != StorageResult::Ok)
            return switched;
        ++trace.m_references;
        if (readOnly)
            ++trace.m_readOnlyHandles;
        m_trace = &trace;
    }
    m_readOnly = readOnly;
    return StorageResult::Ok;
}

StorageResult TraceHandle::Close() {
    if (m_trace == nullptr)
        return StorageResult::InvalidCall;
    CriticalSectionLock lock(RegistryLock());
    Trace* trace = m_trace;
    m_trace = nullptr;
    if (m_readOnly)
        --trace->m_readOnlyHandles;
    --trace->m_references;
    if (trace->m_references != 0)
        return trace->Reopen(trace->m_references == trace->m_readOnlyHandles);
    // The last handle: the trace leaves the registry and is closed.
    for (auto entry = Registry().begin(); entry != Registry().end(); ++entry) {
        if (entry->second == trace) {
            Registry().erase(entry);
            break;
        }
    }
    StorageResult closed = trace->Close();
    delete trace;
    return closed;
}

bool TraceHandle::IsReadOnly() const { return m_trace != nullptr && (m_readOnly || m_trace->IsReadOnly()); }

}  // namespace DM

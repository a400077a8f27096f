// DrawingSnapshot keeps an immutable copy of what a plug-in's drawing reads.
// The user-interface thread changes properties (a list resized, enumeration
// entries rebuilt) while render workers draw; so drawing never reads the
// properties themselves, only the snapshot that the interface thread made
// and published whole after its last change.
#pragma once

#include <memory>
#include <mutex>
#include <utility>

template <class Snapshot>
class DrawingSnapshot {
public:
    // Interface thread: replaces the copy in one step; drawings that hold the
    // previous one keep it until they end.
    void Publish(Snapshot snapshot) {
        auto fresh = std::make_shared<const Snapshot>(std::move(snapshot));
        const std::lock_guard lock(m_mutex);
        m_current.swap(fresh);
    }

    // Any thread: the copy last published, or null before the first.
    std::shared_ptr<const Snapshot> Get() const {
        const std::lock_guard lock(m_mutex);
        return m_current;
    }

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<const Snapshot> m_current;
};

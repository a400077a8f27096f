// IThread is a running thread that its owner joins to end it.
#pragma once

#include <cstdint>

namespace DM {

class IThread {
public:
    // Does not wait: a thread still running goes on without its owner.
    virtual ~IThread() = default;
    // The system's id of the thread; 0 once it was joined.
    virtual std::uint32_t GetThreadId() = 0;
    // Waits without time-out for the thread to end and returns its exit code;
    // the object then holds no thread (a second Join returns 0 at once).
    virtual std::uint32_t Join() = 0;
};

}  // namespace DM

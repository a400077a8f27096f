// While it exists, the system refuses to create threads: the default stack
// of new threads is made larger than the address space, so every thread
// creation fails as it does when the system runs out of memory for stacks.
#pragma once

#include <pthread.h>

#include <cstddef>

class ThreadCreationRefused {
public:
    ThreadCreationRefused() {
        pthread_getattr_default_np(&m_previous);
        pthread_attr_t huge;
        pthread_attr_init(&huge);
        pthread_attr_setstacksize(&huge, std::size_t{1} << 46);
        pthread_setattr_default_np(&huge);
        pthread_attr_destroy(&huge);
    }
    ~ThreadCreationRefused() {
        pthread_setattr_default_np(&m_previous);
        pthread_attr_destroy(&m_previous);
    }
    ThreadCreationRefused(const ThreadCreationRefused&) = delete;
    ThreadCreationRefused& operator=(const ThreadCreationRefused&) = delete;

private:
    pthread_attr_t m_previous;
};

// The calling thread as any user but the superuser asks for a file's lease:
// without CAP_LEASE, which lets the superuser take leases of every user's
// files, while the object lives. So the tests, which run as the superuser,
// meet another user's file (SharedFolder.h) as its teammates do: the system
// then does not tell whether a program is writing it. Capabilities are each
// thread's own; the right stays permitted and comes back at the end.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace test {

class WithoutLeaseRight {
public:
    WithoutLeaseRight() {
        if (Get() && (m_data[0].effective & kLeaseBit) != 0) {
            m_data[0].effective &= ~kLeaseBit;
            m_dropped = Set();
        }
    }
    ~WithoutLeaseRight() {
        if (m_dropped && Get()) {
            m_data[0].effective |= kLeaseBit;
            Set();
        }
    }
    WithoutLeaseRight(const WithoutLeaseRight&) = delete;
    WithoutLeaseRight& operator=(const WithoutLeaseRight&) = delete;

private:
    static constexpr __u32 kLeaseBit = 1u << CAP_LEASE;  // CAP_LEASE lies in the first 32 bits

    bool Get() {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(SYS_capget, &header, m_data) == 0;
    }
    bool Set() {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(SYS_capset, &header, m_data) == 0;
    }

    __user_cap_data_struct m_data[_LINUX_CAPABILITY_U32S_3] = {};
    bool m_dropped = false;
};

}  // namespace test

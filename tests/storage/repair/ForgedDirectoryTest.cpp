// A forged file whose small directory block claims to decode to more than a
// gigabyte: opening it is refused as corrupt, and its repair finds no trace,
// without allocating anything near that. Under AddressSanitizer, whose shadow memory rules out an address-space
// limit, the largest allocation is watched through the sanitizer's malloc
// hook instead; otherwise a child process opens the file under RLIMIT_AS.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/win32/build_slowdown.h"
#include "storage/common/LittleEndian.h"
#include "storage/container/BlockDirectory.h"
#include "storage/container/BlockFile.h"
#include "storage/container/BlockHeader.h"
#include "storage/container/ContainerChecksum.h"
#include "storage/trace/Trace.h"
#include "tests/storage/RepairSupport.h"
#include "tests/storage/TraceFileImage.h"

namespace forged_directory_test {

#if defined(ORV_ADDRESS_SANITIZER)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, std::size_t),
                                                         void (*freeHook)(const volatile void*));
#endif

namespace {

using DM::StorageResult;
using test::Bytes;

constexpr std::uint32_t kRunLength = 128 * 1024;  // the most one Zstandard block repeats

// One Zstandard frame that decodes to size zero bytes, made of run-length
// blocks of 4 bytes each, with the container's trailer checksum.
Bytes ZeroRunsFrame(std::uint64_t size) {
    Bytes frame = {0x28, 0xB5, 0x2F, 0xFD, 0xE0};  // magic; one segment, 8-byte content size
    for (int shift = 0; shift < 64; shift += 8)
        frame.push_back(static_cast<std::uint8_t>(size >> shift));
    for (std::uint64_t left = size; left > 0;) {
        auto run = static_cast<std::uint32_t>(std::min<std::uint64_t>(left, kRunLength));
        left -= run;
        std::uint32_t blockHeader = (run << 3) | (1u << 1) | (left == 0 ? 1u : 0u);  // run-length, last
        frame.push_back(static_cast<std::uint8_t>(blockHeader));
        frame.push_back(static_cast<std::uint8_t>(blockHeader >> 8));
        frame.push_back(static_cast<std::uint8_t>(blockHeader >> 16));
        frame.push_back(0);  // the byte repeated
    }
    std::uint8_t trailer[4];
    DM::StoreLe32(trailer, DM::ContainerChecksum(frame.data(), static_cast<std::uint32_t>(frame.size())));
    frame.insert(frame.end(), trailer, trailer + 4);
    return frame;
}

// A closed file of about 36 KiB whose directory claims 100 million entries.
Bytes ForgedFile() {
    constexpr std::uint64_t kClaimedSize = DM::BlockDirectory::kHeadSize + 12ull * 100'000'000;
    Bytes payload = ZeroRunsFrame(kClaimedSize);
    DM::BlockHeader header;
    header.type = DM::kBlockTypeDirectory;
    header.compression = DM::kCompressionZstd;
    header.storedSize = static_cast<std::uint32_t>(payload.size());
    header.rawSize = static_cast<std::uint32_t>(kClaimedSize);
    test::TraceFileImage image;
    image.header.SetDirectoryOffset(image.Append(test::EncodeBlock(header, payload)));
    return image.Finish();
}

class ForgedDirectory : public test::TraceFolder {
protected:
    std::wstring Path() const { return PathOf("forged.ovtrace"); }
    void SetUp() override {
        TraceFolder::SetUp();
        Bytes forged = ForgedFile();
        ASSERT_LT(forged.size(), 40'000u);
        test::WriteBytes(Path(), forged);
    }
    // Opens the file as a trace and as a block file, read-only and writable,
    // and repairs it: 0 when each open is refused as corrupt and the repair
    // finds no trace.
    int OpenEveryWayAndRepair() const {
        for (bool readOnly : {true, false}) {
            DM::Trace trace;
            if (StorageResult opened = trace.Open(Path().c_str(), false, readOnly); opened != StorageResult::Corrupt)
                return static_cast<int>(opened) + 100;
            DM::BlockFile file(DM::kTraceFileMagics, DM::kTraceFileVersion);
            if (StorageResult opened = file.Open(Path().c_str(), false, readOnly); opened != StorageResult::Corrupt)
                return static_cast<int>(opened) + 100;
        }
        std::uint32_t repaired = test::Repair(Path(), PathOf("repaired.ovtrace")).result;
        return repaired == static_cast<std::uint32_t>(StorageResult::NotTraceFile) ? 0 : static_cast<int>(repaired) + 150;
    }
};

// Far less than the gigabyte claimed, far more than the file can describe.
constexpr std::size_t kMemoryBound = 64u << 20;

#if defined(ORV_ADDRESS_SANITIZER)

std::atomic<bool> g_watching{false};
std::atomic<std::size_t> g_largest{0};

void OnMalloc(const volatile void*, std::size_t size) {
    if (!g_watching.load())
        return;
    std::size_t largest = g_largest.load();
    while (size > largest && !g_largest.compare_exchange_weak(largest, size)) {
    }
}

void OnFree(const volatile void*) {}

TEST_F(ForgedDirectory, IsCorruptWithoutAllocatingWhatItClaims) {
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree) != 0;
    ASSERT_TRUE(installed);
    g_largest = 0;
    g_watching = true;
    int result = OpenEveryWayAndRepair();
    g_watching = false;
    EXPECT_EQ(result, 0);
    EXPECT_LT(g_largest.load(), kMemoryBound);
}

#else

TEST_F(ForgedDirectory, IsCorruptWithoutAllocatingWhatItClaims) {
    pid_t child = ::fork();
    if (child == 0) {
        rlimit limit{};
        ::getrlimit(RLIMIT_AS, &limit);
        // What the process maps now, and room for the open itself.
        long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        limit.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + kMemoryBound;
        if (::setrlimit(RLIMIT_AS, &limit) != 0)
            ::_exit(99);
        ::_exit(OpenEveryWayAndRepair());
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the open died under the memory limit";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

#endif

}  // namespace

}  // namespace forged_directory_test

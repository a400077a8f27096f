/*
 * Measures what it costs to read a trace in two ways. The first goes through the signals: a shared
 * driver lists them, hands them to threads largest first, and runs one callback per signal that
 * walks its blocks by index or by time and sums the bytes it is given. Each thread fills its own
 * counts, which are merged once the threads are joined. The second way opens the file by path,
 * visits each sample or time block once, and either adds up the decoded sizes or compresses each
 * block again into a bare frame, paired with its place in the file.
 */
#include "bench/FullTraceRead.h"

#include <zstd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <thread>
#include <vector>

#include "storage/common/BlockReadIntent.h"
#include "storage/container/BlockDirectory.h"
#include "storage/container/BlockFile.h"
#include "storage/container/BlockHeader.h"
#include "storage/container/ContainerChecksum.h"
#include "storage/container/FileHeader.h"
#include "storage/container/ZstdCompression.h"
#include "storage/trace/Signal.h"
#include "storage/trace/SignalBlockFormat.h"
#include "storage/trace/Source.h"
#include "storage/trace/TimeCompression.h"
#include "storage/trace/Trace.h"
#include "tools/TraceFileWriter.h"

namespace bench {

namespace {

// Reads every stamp and sample byte of a block handed out; the bytes read.
std::uint64_t TouchBlock(DM::Signal& signal, const std::uint8_t* data, const DM::StampArray& stamps,
                         std::uint32_t count, std::vector<std::uint32_t>& sizes, std::vector<std::uint32_t>& offsets,
                         std::uint64_t& checksum) {
    // Sums in a local: the bytes may alias the counts, which the loop would
    // otherwise store at every byte.
    std::uint64_t sum = 0;
    const std::uint8_t* stampBytes = stamps.GetBytes();
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint64_t stamp;  // as StampArray loads it, without its end-slot check
        std::memcpy(&stamp, stampBytes + 8 * i, sizeof stamp);
        sum += stamp;
    }
    std::uint32_t bytes = count * signal.GetSampleSize();
    // The layout fills one size and one offset per sample, and the last sample's end gives the
    // byte count. This needs count above zero, which both callers ensure by stopping at an empty
    // block.
    if (signal.IsVaryingSize()) {
        signal.GetSampleLayout(data, count, sizes, offsets);
        bytes = offsets.back() + sizes.back();
    }
    // Eight bytes at a time, as a reader of whole values reads them.
    std::uint32_t i = 0;
    // With 20 bytes, this loop takes the words at 0 and 8, and the loop below adds bytes 16 to 19
    // one by one.
    for (; i + 8 <= bytes; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + i, sizeof word);
        sum += word;
    }
    for (; i < bytes; ++i)
        sum += data[i];
    checksum += sum;
    // The 8ull makes the stamp part 64-bit. A block of 100 four-byte samples counts 400 + 800 =
    // 1200 bytes.
    return bytes + 8ull * count;
}

// Reads one signal whole; false when an access failed.
bool ReadSignal(DM::Signal& signal, bool touch, FullReadCounts& counts) {
    bool read = true;
    std::vector<std::uint32_t> sizes;
    std::vector<std::uint32_t> offsets;
    // The loop has no condition of its own: a failed access ends it with false, and a block of
    // zero samples ends it with true.
    for (std::int64_t next = 0;;) {
        std::int64_t first = next;
        const std::uint8_t* data = nullptr;
        DM::StampArray stamps;
        std::uint32_t count = 0;
        if (signal.AccessSamplesByIndex(first, data, stamps, count) != DM::StorageResult::Ok) {
            read = false;
            break;
        }
        if (count == 0)
            break;
        // Goes on from first as it stands after the access, so a block of 1000 samples at 0 leads
        // to index 1000.
        next = first + count;
        if (touch)
            counts.touchedBytes += TouchBlock(signal, data, stamps, count, sizes, offsets, counts.checksum);
    }
    // Both ways out of the loop break rather than return, so the samples are released after a
    // failed access too.
    signal.ReleaseSamples();
    return read;
}

// Reads the blocks of one signal that hold the times from `from` up to `to`,
// block by block as a view draws them; false when an access failed.
bool ReadSpan(DM::Signal& signal, std::int64_t from, std::int64_t to, FullReadCounts& counts) {
    bool read = true;
    std::vector<std::uint32_t> sizes;
    std::vector<std::uint32_t> offsets;
    // Blocks are touched whole, even past the span's end. For a span of 0 to 100 and blocks ending
    // at 40, 90 and 130, the accesses are at 0, 40 and 90, and 130 ends the loop.
    for (std::int64_t next = from; next < to;) {
        std::int64_t time = next;
        std::int64_t first = -1;
        const std::uint8_t* data = nullptr;
        DM::StampArray stamps;
        std::uint32_t count = 0;
        if (signal.AccessSamplesByTime(time, data, stamps, first, count) != DM::StorageResult::Ok) {
            read = false;
            break;
        }
        if (count == 0)
            break;
        counts.touchedBytes += TouchBlock(signal, data, stamps, count, sizes, offsets, counts.checksum);
        const std::int64_t end = DM::StampTime(stamps[count]);  // the time that follows the block
        // Without a later time to go on from, the next access would ask for the same place again
        // and the loop would not end.
        if (end <= next)
            break;
        next = end;
    }
    signal.ReleaseSamples();
    return read;
}

// Calls visit with each block of the file that holds samples or stamps;
// false when the file cannot be read.
bool ForEachSampleBlock(const std::wstring& path, const std::function<void(const DM::BlockData&)>& visit) {
    DM::BlockFile file(DM::kTraceFileMagics, DM::kTraceFileVersion);
    auto timeCodecs = tools::RegisterTimeCodecs(file);
    if (file.Open(path.c_str(), false, true) != DM::StorageResult::Ok)
        return false;
    // One block object is refilled by each read, so visit must copy whatever it wants to keep.
    DM::BlockData block(0, 0);
    // Ids may have gaps, so they are tried upwards from 1 until as many blocks are found as the
    // file counts. With ids 1, 2 and 5, the tries at 3 and 4 are skipped and the loop stops after
    // 5. The test against 0 ends it should the 32-bit id wrap.
    for (std::uint32_t id = 1, found = 0; found < file.GetBlockCount() && id != 0; ++id) {
        DM::StorageResult read = file.ReadBlock(id, block);
        if (read == DM::StorageResult::BlockNotFound)
            continue;
        if (read != DM::StorageResult::Ok)
            return false;
        ++found;
        const std::uint32_t type = block.GetType();
        if (type == DM::kBlockTypeSampleData || type == DM::kBlockTypeOwnTime || type == DM::kBlockTypeSharedTime)
            visit(block);
    }
    file.Close(false);
    return true;
}

// The header offset of every block the last commit's directory lists, read
// straight from the file; nothing when the file or its directory is unsound.
std::optional<std::map<std::uint32_t, std::uint64_t>> ListedOffsets(const std::wstring& path) {
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    auto read = [&](std::uint64_t offset, std::uint8_t* to, std::size_t count) {
        file.seekg(static_cast<std::streamoff>(offset));
        return static_cast<bool>(file.read(reinterpret_cast<char*>(to), static_cast<std::streamsize>(count)));
    };
    DM::FileHeader head;
    std::uint8_t bytes[DM::BlockHeader::kSize];
    // The order matters: the directory offset is used only once the file header has been read
    // whole and its checksum holds.
    if (!read(0, head.GetBytes(), DM::FileHeader::kSize) || !head.HasValidChecksum() ||
        !read(head.GetDirectoryOffset(), bytes, sizeof bytes))
        return std::nullopt;
    std::optional<DM::BlockHeader> header = DM::BlockHeader::Decode(bytes);
    // A generated trace's directory is a few hundred KiB.
    constexpr std::uint32_t kMostDirectoryBytes = 64u << 20;
    // Both sizes come from the file and set the lengths of the two buffers below, so they are
    // limited before anything is allocated.
    if (!header || header->storedSize > kMostDirectoryBytes || header->rawSize > kMostDirectoryBytes)
        return std::nullopt;
    std::vector<std::uint8_t> stored(header->storedSize);
    std::vector<std::uint8_t> contents(header->rawSize);
    DM::ZstdCompression zstd;
    // The stored directory follows directly after its block header, hence the offset plus the
    // header size.
    if (!read(head.GetDirectoryOffset() + DM::BlockHeader::kSize, stored.data(), stored.size()) ||
        !zstd.Decompress(contents.data(), header->rawSize, stored.data(), header->storedSize))
        return std::nullopt;
    std::optional<DM::BlockDirectory> directory = DM::BlockDirectory::Decode(contents.data(), header->rawSize);
    if (!directory)
        return std::nullopt;
    std::map<std::uint32_t, std::uint64_t> offsets;
    for (const DM::DirectoryEntry& entry : directory->blocks)
        offsets[entry.id] = entry.offset;
    return offsets;
}

// The calling thread's time on a CPU and waiting for one, in seconds
// (/proc/thread-self/schedstat); zeros where the kernel does not say.
ReaderTimes ThreadTimesNow() {
    ReaderTimes times;
    std::ifstream schedstat("/proc/thread-self/schedstat");
    double onCpu = 0;
    double waiting = 0;
    // The first two numbers are nanoseconds, hence the factor 1e-9. If either cannot be read, both
    // times stay zero and only the wall time is set.
    if (schedstat >> onCpu >> waiting) {
        times.cpu = onCpu * 1e-9;
        times.runQueue = waiting * 1e-9;
    }
    times.wall = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    return times;
}

// The CPU and queue times belong to the calling thread, so start must have been taken on that same
// thread.
ReaderTimes Since(const ReaderTimes& start) {
    const ReaderTimes end = ThreadTimesNow();
    return {end.cpu - start.cpu, end.runQueue - start.runQueue, end.wall - start.wall};
}

// Runs read on every signal, threads at a time, each thread taking the next
// signal not yet taken, the longest first, with its reads meant as intent.
FullReadCounts ReadSignalsOnThreads(DM::Trace& trace, unsigned threads, DM::BlockReadIntent intent,
                                    const std::function<bool(DM::Signal&, FullReadCounts&)>& read) {
    std::vector<DM::Signal*> signals;
    for (std::uint32_t slot = 0; slot < trace.GetSourceCount(); ++slot) {
        DM::Source* source = trace.GetSource(slot);
        if (source == nullptr)
            continue;
        for (std::uint32_t index = 0; index < source->GetSignalCount(); ++index)
            if (DM::Signal* signal = source->GetSignal(index))
                signals.push_back(signal);
    }
    // The longest first, so that no thread is left with a long signal while
    // the others have finished (the bytes it hands out: samples and stamps).
    auto bytes = [](DM::Signal* signal) {
        // Samples of varying size are estimated at 8 bytes each, which is enough for an order.
        // 1000 of them weigh 16,000, against 12,000 for 1000 four-byte samples.
        const std::uint64_t sampleSize = signal->IsVaryingSize() ? 8 : signal->GetSampleSize();
        return static_cast<std::uint64_t>(signal->GetSampleCount()) * (sampleSize + 8);
    };
    // Signals of equal weight keep their source order, so the order of handing out is the same for
    // the same trace.
    std::stable_sort(signals.begin(), signals.end(),
                     [&](DM::Signal* a, DM::Signal* b) { return bytes(a) > bytes(b); });
    std::atomic<std::size_t> next{0};
    // There is at least one entry, even for zero threads, because the calling thread uses entry 0.
    // The vector must not be resized while threads hold references into it.
    std::vector<FullReadCounts> perThread(std::max(threads, 1u));
    auto readOnThread = [&](FullReadCounts& counts) {
        DM::BlockReadIntentScope meant(intent);
        const ReaderTimes start = ThreadTimesNow();
        // The atomic increment gives each index to one thread only, and an index past the end
        // stops the thread. A failed signal marks the counts, but the thread goes on with the
        // remaining signals.
        for (std::size_t i; (i = next++) < signals.size();)
            if (!read(*signals[i], counts))
                counts.failed = true;
        counts.readers.push_back(Since(start));
    };
    std::vector<std::thread> readers;
    // Starts at 1 because the calling thread reads as well: four threads means three started here.
    for (std::size_t t = 1; t < perThread.size(); ++t)
        readers.emplace_back(readOnThread, std::ref(perThread[t]));
    readOnThread(perThread[0]);
    for (std::thread& reader : readers)
        reader.join();
    FullReadCounts total;
    // Safe to read without a lock only after the joins above. The checksum is a wrapping sum, so
    // it does not depend on which thread read which signal.
    for (const FullReadCounts& counts : perThread) {
        total.touchedBytes += counts.touchedBytes;
        total.checksum += counts.checksum;
        total.failed = total.failed || counts.failed;
        total.readers.insert(total.readers.end(), counts.readers.begin(), counts.readers.end());
    }
    return total;
}

}  // namespace

FullReadCounts ReadEverySample(DM::Trace& trace, unsigned threads, bool touch) {
    // Without touch, the blocks are still accessed, but the touched bytes and the checksum stay
    // zero.
    return ReadSignalsOnThreads(trace, threads, DM::BlockReadIntent::Automatic,
                                [&](DM::Signal& signal, FullReadCounts& counts) {
                                    return ReadSignal(signal, touch, counts);
                                });
}

FullReadCounts ReadSpanOfEverySignal(DM::Trace& trace, std::int64_t from, std::int64_t to, unsigned threads,
                                     DM::BlockReadIntent intent) {
    return ReadSignalsOnThreads(trace, threads, intent, [&](DM::Signal& signal, FullReadCounts& counts) {
        return ReadSpan(signal, from, to, counts);
    });
}

std::uint64_t DistinctSampleBlockBytes(const std::wstring& path) {
    std::uint64_t bytes = 0;
    // The walk finishes before bytes is read for the result, and a sum left by a walk that failed
    // midway is dropped for 0.
    return ForEachSampleBlock(path, [&](const DM::BlockData& block) { bytes += block.GetSize(); }) ? bytes : 0;
}

BareFrames DistinctSampleBlockFrames(const std::wstring& path) {
    BareFrames set;
    DM::ZstdCompression zstd;
    DM::TimeCompression timeZstd(DM::kCompressionTimeZstd, DM::ZstdCompression::kDefaultLevel);
    // Cleared by an unexpected codec, and also by a failed compression or a block whose header
    // cannot be matched. A return inside the visitor skips just that block; the walk goes on and
    // the whole set is dropped at the end.
    bool sameCodec = true;
    std::vector<std::uint8_t> stored;
    const std::optional<std::map<std::uint32_t, std::uint64_t>> listed = ListedOffsets(path);
    if (!listed)
        return {};
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    bool read = ForEachSampleBlock(path, [&](const DM::BlockData& block) {
        const bool time = block.GetType() != DM::kBlockTypeSampleData;
        if (block.GetCompression() != (time ? DM::kCompressionTimeZstd : DM::kCompressionZstd)) {
            sameCodec = false;
            return;
        }
        DM::ICompression& codec = time ? static_cast<DM::ICompression&>(timeZstd) : zstd;
        stored.resize(codec.GetMaxCompressedSize(block.GetSize()));
        const std::uint32_t size = codec.Compress(stored.data(), static_cast<std::uint32_t>(stored.size()),
                                                  block.GetData(), block.GetSize());
        // Keeps the unsigned subtraction below from wrapping. With a 4-byte trailer, 100
        // compressed bytes leave a frame of 96.
        if (size < DM::kChecksumTrailerSize) {
            sameCodec = false;
            return;
        }
        // The frame alone, without the container's checksum trailer.
        std::vector<std::uint8_t> frame(stored.begin(), stored.begin() + (size - DM::kChecksumTrailerSize));
        const unsigned long long decoded = ZSTD_getFrameContentSize(frame.data(), frame.size());
        set.decodedSizes.push_back(static_cast<std::uint32_t>(decoded));
        set.blockSizes.push_back(block.GetSize());
        set.shared.push_back(block.GetType() == DM::kBlockTypeSharedTime);
        set.frames.push_back(std::move(frame));
        set.rawBytes += block.GetSize();
        auto at = listed->find(block.GetId());
        std::uint8_t bytes[DM::BlockHeader::kSize];
        // For a block the directory does not list, the seek to 0 is only a filler, as the test
        // below then skips the read.
        file.seekg(static_cast<std::streamoff>(at != listed->end() ? at->second : 0));
        std::optional<DM::BlockHeader> header;
        if (at != listed->end() && file.read(reinterpret_cast<char*>(bytes), sizeof bytes))
            header = DM::BlockHeader::Decode(bytes);
        // The header found at the listed offset must carry this block's id, or the offset and
        // extent would describe another block.
        if (!header || header->id != block.GetId()) {
            sameCodec = false;
            return;
        }
        // These two lists are filled later than the ones above, so a return in between leaves them
        // shorter. That does no harm only because such a set is never handed out.
        set.offsets.push_back(at->second);
        set.extents.push_back(static_cast<std::uint32_t>(header->GetExtent()));
    });
    if (!read || !sameCodec)
        return {};
    return set;
}

}  // namespace bench

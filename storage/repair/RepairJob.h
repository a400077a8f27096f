// IRepairJob is how the code above the storage runs a repair: it rebuilds a
// damaged trace file into a new one in steps of about one block, so that a
// dialog can run it in the idle time of its modal loop:
//
//   Start -> Step until it returns anything but 0 -> Close (in every case)
//
// The engine behind it (storage/repair/Repairer.h) is the storage's own.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/win32/types.h"

class IRepairJob {
public:
    // Results of Step besides 0 (more work) and the storage result codes of
    // the target, which pass through.
    static constexpr std::uint32_t kSourceReadFailed = 17;  // also from Start
    static constexpr std::uint32_t kRepairComplete = 18;
    // From Start: another program may be writing the source now.
    static constexpr std::uint32_t kSourceBeingWritten = 19;

    // How long the source must rest, unchanged, before a repair takes its
    // place: longer than a program that writes it chunk by chunk, opening
    // it for each (as copies do that come in over a network), rests between
    // two chunks, so that a repair never takes the place of a copy whose
    // rest is still coming.
    static constexpr std::chrono::milliseconds kSourceQuietPeriod{3000};

    // What a rebuilt "Source" record calls its source and signals, and the
    // data type it gives a signal: by its sample size in bytes, or varying.
    struct RebuiltRecordTexts {
        std::wstring sourceName;
        std::function<std::wstring(std::uint32_t number)> signalName;  // numbers from 1
        std::function<std::uint32_t(std::uint32_t sampleSize, bool varying)> dataType;
    };

    virtual ~IRepairJob() = default;

    virtual void SetRebuiltRecordTexts(RebuiltRecordTexts texts) = 0;
    // Clears all state, opens the source for reading, which nobody else may
    // open meanwhile (failure: 17, also while another program holds it open;
    // 19 while another program may be writing it), and makes
    // the target (the block file's result) in target: the handle of a new,
    // empty file at targetPath, open for reading and writing, which the job
    // takes over, so that the target's name is never opened again; without
    // one (INVALID_HANDLE_VALUE) the block file creates targetPath itself.
    // 0 when both succeeded.
    virtual std::uint32_t Start(const wchar_t* sourcePath, const wchar_t* targetPath, HANDLE target) = 0;
    std::uint32_t Start(const wchar_t* sourcePath, const wchar_t* targetPath) {
        return Start(sourcePath, targetPath, INVALID_HANDLE_VALUE);
    }
    // Runs the next slice of work and sets percent (0 to 100). 0 while work
    // remains, 18 when the repair is complete, 17 when reading the source
    // failed, the target's storage result code when it failed, 11 when not
    // started or for a phase outside 0 to 6.
    virtual std::uint32_t Step(int& percent) = 0;
    // Closes the source and the target (writing its directory and header);
    // the target's result. The target is complete only after a Step gave 18.
    virtual std::uint32_t Close() = 0;
    // The system's text for the target's last failed file operation.
    virtual std::wstring GetTargetErrorText() const = 0;
    // Whether the source's path still names the file the last start read,
    // of the size, last write and change times it had then, and no program
    // may be writing it. One that takes no part in the sharing may have
    // written to it, replaced or removed it while the repair ran (a copy
    // still coming in): a repair of a file that changed is a repair of a part
    // of it, and must not take its place. A source that is no file of the
    // file system is taken as unchanged.
    virtual bool IsSourceUnchanged() const = 0;
    // Whether kSourceQuietPeriod has passed since the source last changed as
    // the last start found it: since that change where the system's clock
    // puts it before the start, else since the start. Whether it changed
    // since is IsSourceUnchanged's to tell. A complete repair waits for both
    // before it takes the source's place; a change meanwhile ends the wait.
    virtual bool HasSourceRested() const = 0;
    // Whether the last start could tell whether another program may be
    // writing the source: not for another user's file, nor on a file system
    // without leases. Where it could not, a copy that holds the file open
    // and rests longer than kSourceQuietPeriod passes for a source at rest,
    // so the repair keeps the source at its name and its own file beside it.
    virtual bool CouldTellSourceWriters() const = 0;

    // What a repair left out: data blocks it found whole but could not put
    // back in their place, with their samples. Mostly those that no time
    // block names (the list of their shared time block lost) and whose place
    // and time block the file does not prove; also those that name no
    // signal, overlap another pair of their signal, fall outside its samples
    // or hold no whole sample of it. Each is also written to the log, with
    // why.
    struct Unplaced {
        std::uint32_t dataBlocks = 0;
        std::uint64_t samples = 0;  // of the blocks whose samples could be counted
        bool operator==(const Unplaced&) const = default;
    };
    // Complete once Step gave 18.
    virtual Unplaced GetUnplaced() const = 0;
};

// A repair on the file system whose placeholder samples (filling lost
// stretches) are placeholderSampleSize bytes: the largest sample size of the
// data types, so that a placeholder reads as a sample whatever the type.
std::unique_ptr<IRepairJob> MakeRepairJob(std::uint32_t placeholderSampleSize);

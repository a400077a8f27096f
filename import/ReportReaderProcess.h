// ReportReaderProcess is the report's reader as the import runs it: the
// program's "orvalen-report-reader", started from the program's own folder
// for one import, whose records (reader_records) it reads from a pipe. It
// asks its caller's stop question while it waits, and at a stop, at the end
// of its time on the clock, or when it is destroyed (also by an exception
// from the caller's work between two records) it ends the reader and reaps
// it: no reader outlives its import.
//
// Made, used and destroyed on one thread (the import's).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "import/reader/ReaderRecords.h"
#include "import/reader/ReportReader.h"

class ReportReaderProcess {
public:
    ReportReaderProcess() = default;
    ~ReportReaderProcess();
    ReportReaderProcess(const ReportReaderProcess&) = delete;
    ReportReaderProcess& operator=(const ReportReaderProcess&) = delete;

    // The reader's file in the program's folder.
    static std::string ProgramFile();

    // Starts the reader on request; false, with why in words, when it cannot.
    bool Start(const report_reader::Request& request, std::wstring& why);

    // The next record into kind and payload (valid, and the caller's to
    // change, until the next call);
    // false once there is none: the reader ended (GetCause and Why say how,
    // when it failed), or stop answered true (asked before each wait and
    // every kPollInterval while the reader works), or wallLimit passed since
    // the start: then the reader is ended here.
    bool Next(reader_records::Kind& kind, std::span<char>& payload, const std::function<bool()>& stop);
    // Ends the reader now, if it still runs.
    void Kill();

    // What ended a reader that failed (it exited with a code other than 0,
    // or a signal ended it); kNone for any other end.
    enum class Cause {
        kNone,
        kProcessorLimit,  // the system's limit of processor time (SIGXCPU)
        kFileLimit,       // a write to a file (SIGXFSZ)
        kOutOfMemory,     // an allocation of its own failed
        kFault,           // anything else: a crash, a kill from elsewhere
    };
    Cause GetCause() const;
    // Why it failed or wrote what is no record, in words.
    std::wstring Why() const;
    // Whether it ran past its time on the clock.
    bool OutOfWallTime() const { return m_outOfWallTime; }
    // Its processor time so far (its whole time once reaped).
    std::chrono::nanoseconds ProcessorTime() const;
    // Its peak resident memory as far as seen: looked at while it works and
    // before it is ended here (an ended process tells none; the reader's
    // end record says its own).
    std::uint64_t PeakBytes() const { return m_peakBytes; }

    // How often the stop is asked while the reader works: short against the
    // seconds an import may take.
    static constexpr std::chrono::milliseconds kPollInterval{20};
    // The reader is ended after this long on the clock whatever its
    // processor time (a report on a file system that does not answer).
    void SetWallLimit(std::chrono::milliseconds limit) { m_wallLimit = limit; }

private:
    // Implementation details follow.
    // How the reader ended, once it has.
    enum class End {
        kRunning,    // not yet
        kFinished,   // it wrote its end record and exited with 0
        kEnded,      // ended here: at a stop, at its time on the clock, or destroyed
        kFailed,     // it exited otherwise or was ended by a signal (see Why)
        kBadStream,  // it wrote what no record is; ended here
    };

    // Fills count bytes from the reader's output, waiting as Next says.
    bool Fill(char* bytes, std::size_t count, const std::function<bool()>& stop);
    // Notes the reader's peak resident memory so far.
    void NotePeak();
    // Whether stop answers true or the time on the clock is up (noted).
    bool MustEnd(const std::function<bool()>& stop);
    // Waits until the reader ends and notes how.
    void Reap();

    pid_t m_pid = -1;
    int m_pipe = -1;  // the read end, non-blocking
    std::chrono::steady_clock::time_point m_started;
    std::chrono::milliseconds m_wallLimit{std::chrono::hours(1)};
    std::string m_payload;  // the last record's
    // What was read of the output beyond the records taken, from m_readAt.
    static constexpr std::size_t kReadAheadBytes = 64 * 1024;  // a pipe's worth
    std::string m_readAhead;
    std::size_t m_readAt = 0;
    End m_end = End::kRunning;
    bool m_outOfWallTime = false;
    int m_status = 0;  // waitpid's, once reaped
    std::chrono::nanoseconds m_processorTime{0};  // once reaped
    std::uint64_t m_peakBytes = 0;
    clockid_t m_clock = 0;  // the reader's processor-time clock while it runs
    bool m_hasClock = false;
};

// The keeper: one thread that reads descriptor 2's pipe a whole line at a
// time, places the program's own lines of the side channel among them, and
// writes them out, as many whole lines at once as a pipe keeps together.
//
// While standard error takes bytes, however slowly, the keeper reads from
// the pipe only what its lines going out have room for: the pipe empties at
// the pace standard error takes bytes, and a library's write waits as long
// as it would for standard error itself, never for a larger gulp of the
// keeper's. Once standard error has taken nothing for kStandardErrorStall (a
// full pipe nobody reads, a stopped terminal), or once the session ends, the
// keeper reads whatever comes and drops the whole lines it has no room for:
// then no write to descriptor 2 waits. Whether standard error takes bytes is
// judged by what it takes, not by a write coming back: a pipe whose reader
// takes less than a page at a time takes a write of a page only once a whole
// page is free, and its reader is there all the same.
#include "platform/win32/internal/standard_error_keeper.h"

#include "platform/win32/standard_error.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace platform {

void PutSideHeader(unsigned char (&header)[kSideHeaderBytes], std::uint64_t place, std::uint32_t length) {
    for (std::size_t at = 0; at < 8; ++at)
        header[at] = static_cast<unsigned char>(place >> (8 * at));
    for (std::size_t at = 0; at < 4; ++at)
        header[8 + at] = static_cast<unsigned char>(length >> (8 * at));
}

namespace {

using Clock = std::chrono::steady_clock;

// The share of the lines going out that the pipe's lines may fill while
// standard error takes bytes; the rest stays in the pipe.
constexpr std::size_t kPipedShare = kStandardErrorBacklog / 2;
// All that the lines going out may hold: once the session ends, the pipe's
// share, what the pipe held then (it holds the backlog) and half as much
// again; next to them, the program's own lines of the side channel, up to
// their backlog.
constexpr std::size_t kOutgoingCapacity = 3 * kStandardErrorBacklog;
constexpr std::size_t kPipedWhileEnding = kOutgoingCapacity - kStandardErrorBacklog;
// Bytes read from the pipe and not handed on yet: a line not ended yet
// (handed on in pieces of the pipe's share), and a read behind it.
constexpr std::size_t kReadCapacity = 2 * kPipedShare;
// Side messages read and not yet placed: the program's backlog, and room.
constexpr std::size_t kSideCapacity = 2 * kStandardErrorBacklog;
// Places in the lines going out at which the counters move on; beyond this
// many the last one moves on instead (the counters then move coarser).
constexpr std::size_t kMarkCapacity = 4096;
// How long a line the pipe brought without its end waits, once the pipe is
// empty, for the rest that a library writes at once, before it goes on as
// it is.
constexpr std::chrono::milliseconds kOpenLineWait{20};
// The longest a write to standard error holds the keeper before it looks at
// the pipes again, and how often it looks whether standard error took bytes
// while its lines wait.
constexpr std::chrono::milliseconds kWriteSlice{20};
// Longer than the keeper goes between two looks at standard error while
// lines wait for it, unless it waited for a processor.
constexpr std::chrono::milliseconds kUnwatched{250};

// Where the lines going out reach appended bytes: the pipe's and the side
// channel's bytes that are settled once they are written.
struct Mark {
    std::uint64_t outgoingEnd;
    std::uint64_t pipe;
    std::uint64_t side;
};

// What the keeper holds, in memory mapped before the fork.
struct KeeperMemory {
    char read[kReadCapacity];
    char outgoing[kOutgoingCapacity];
    unsigned char side[kSideCapacity];
    Mark marks[kMarkCapacity];
};

void OnWriteSliceEnd(int) {}

class Keeper {
public:
    Keeper(int pipe, int side, StandardErrorKeeperCounters& counters, KeeperMemory& memory)
        : m_pipe(pipe), m_side(side), m_counters(counters), m_memory(memory), m_probe(ProgressProbe()) {}

    [[noreturn]] void Run() {
        for (;;) {
            // What standard error took meanwhile first, before it is judged
            // (the keeper itself may have waited long for a processor).
            const Clock::time_point now = Clock::now();
            LookForProgress(now);
            if (Done(now))
                ::_exit(0);
            pollfd waits[3];
            nfds_t count = 0;
            int pipeAt = -1;
            int sideAt = -1;
            int givenAt = -1;
            if (!m_pipeDone && WantsPipe(now)) {
                pipeAt = static_cast<int>(count);
                waits[count++] = {m_pipe, POLLIN, 0};
            }
            if (!m_programGone) {
                sideAt = static_cast<int>(count);
                waits[count++] = {m_side, POLLIN, 0};
            }
            if (!OutgoingEmpty()) {
                givenAt = static_cast<int>(count);
                waits[count++] = {STDERR_FILENO, POLLOUT, 0};
            }
            if (::poll(waits, count, Timeout(now)) < 0 && errno != EINTR)
                ::usleep(1000);  // nothing to be done but try again
            const Clock::time_point after = Clock::now();
            LookForProgress(after);
            if (sideAt >= 0 && waits[sideAt].revents != 0)
                ReadSide();
            if (pipeAt >= 0 && waits[pipeAt].revents != 0)
                ReadPipe(after);
            HandOnOpenLine(after);
            PlaceSideLines(after);
            if (givenAt >= 0 && waits[givenAt].revents != 0)
                WriteSome(after);
            m_counters.takesNothing.store(TakesNothing(after));
        }
    }

private:
    // --- standard error's side ------------------------------------------

    bool OutgoingEmpty() const { return m_outStart == m_outEnd; }
    std::size_t OutgoingBytes() const { return m_outEnd - m_outStart; }

    // Whether standard error has taken nothing of the lines waiting for it
    // for the stall's time.
    bool TakesNothing(Clock::time_point now) const {
        return !OutgoingEmpty() && now - m_lastTaken >= kStandardErrorStall;
    }

    // How a wait shows whether standard error took bytes: a pipe's or a
    // socket's bytes not yet read (0: only by a write coming back).
    static unsigned long ProgressProbe() {
        struct stat info {};
        if (::fstat(STDERR_FILENO, &info) != 0)
            return 0;
        if (S_ISFIFO(info.st_mode))
            return FIONREAD;
        if (S_ISSOCK(info.st_mode))
            return TIOCOUTQ;  // SIOCOUTQ
        return 0;
    }

    // Whether standard error took bytes since the last look. A time the
    // keeper did not watch (it waited long for a processor; while lines
    // wait it looks every slice) is no time standard error took nothing.
    void LookForProgress(Clock::time_point now) {
        if (now - m_lastLook > kUnwatched)
            m_lastTaken = std::max(m_lastTaken, now);
        m_lastLook = now;
        if (OutgoingEmpty() || m_probe == 0)
            return;
        int waiting = 0;
        if (::ioctl(STDERR_FILENO, m_probe, &waiting) == 0 && waiting != m_lastWaiting) {
            m_lastWaiting = waiting;
            m_lastTaken = now;
        }
    }

    void Append(const char* text, std::size_t size, Clock::time_point now) {
        if (OutgoingEmpty()) {
            m_outStart = m_outEnd = 0;
            m_lastTaken = now;  // the stall counts from the first line that waits
        }
        if (m_outEnd + size > kOutgoingCapacity) {
            std::memmove(m_memory.outgoing, m_memory.outgoing + m_outStart, OutgoingBytes());
            m_outEnd -= m_outStart;
            m_outStart = 0;
        }
        if (m_outEnd + size > kOutgoingCapacity)
            return;  // never: the limits below keep room
        std::memcpy(m_memory.outgoing + m_outEnd, text, size);
        m_outEnd += size;
        m_appended += size;
    }

    // Whole lines, no more than a pipe writes in one piece, so that nobody
    // else's write to the same place comes between them; a longer line at
    // once. A write that waits is cut short after a slice: the keeper goes
    // on reading meanwhile. The slice's alarm comes again each slice until
    // the write is back: one that came before the write began (the keeper
    // waited for a processor in between) would leave the write waiting for
    // good on a standard error that takes nothing.
    void WriteSome(Clock::time_point now) {
        const char* start = m_memory.outgoing + m_outStart;
        const std::size_t length = OutgoingBytes();
        std::size_t chunk = length;
        if (length > PIPE_BUF) {
            if (const void* lastEnd = ::memrchr(start, '\n', PIPE_BUF))
                chunk = static_cast<std::size_t>(static_cast<const char*>(lastEnd) - start) + 1;
            else if (const void* end = std::memchr(start, '\n', length))
                chunk = static_cast<std::size_t>(static_cast<const char*>(end) - start) + 1;
        }
        const timeval sliceTime{0, static_cast<suseconds_t>(kWriteSlice.count() * 1000)};
        const itimerval slice{sliceTime, sliceTime};
        const itimerval off{};
        ::setitimer(ITIMER_REAL, &slice, nullptr);
        const ssize_t put = ::write(STDERR_FILENO, start, chunk);
        const int error = errno;
        ::setitimer(ITIMER_REAL, &off, nullptr);
        if (put > 0)
            Settle(static_cast<std::size_t>(put), now);
        else if (put == 0 || (error != EINTR && error != EAGAIN && error != EWOULDBLOCK))
            Settle(chunk, now);  // standard error fails (EPIPE, ENOSPC, ...): done with it
    }

    void Settle(std::size_t bytes, Clock::time_point now) {
        m_outStart += bytes;
        m_written += bytes;
        m_lastTaken = now;
        while (m_markCount > 0 && m_memory.marks[m_markFirst].outgoingEnd <= m_written) {
            Publish(m_memory.marks[m_markFirst]);
            m_markFirst = (m_markFirst + 1) % kMarkCapacity;
            --m_markCount;
        }
    }

    void Publish(const Mark& mark) {
        m_counters.pipeSettled.store(mark.pipe);
        m_counters.sideSettled.store(mark.side);
    }

    // The pipe's and the side channel's bytes handed on so far are settled
    // once what went out before them is written.
    void AddMark() {
        const struct Mark mark{m_appended, m_pipeHandedOn, m_sideHandedOn};
        if (m_markCount == 0 && m_written == m_appended) {
            Publish(mark);
            return;
        }
        if (m_markCount > 0) {
            struct Mark& last = m_memory.marks[(m_markFirst + m_markCount - 1) % kMarkCapacity];
            if (last.outgoingEnd == mark.outgoingEnd || m_markCount == kMarkCapacity) {
                last = mark;
                return;
            }
        }
        m_memory.marks[(m_markFirst + m_markCount++) % kMarkCapacity] = mark;
    }

    // --- the pipe's side --------------------------------------------------

    // Whether the pipe is read now: where standard error takes bytes, once
    // the lines going out have room for about a page of the pipe's (what a
    // page holds of whole lines; a write that went out frees that much), or
    // for what there is when none wait; where nobody waits for standard
    // error, whenever it brings something (a flood, a gulp per slice).
    bool WantsPipe(Clock::time_point now) const {
        if (ReadsWhateverComes(now))
            return now >= m_nextGulp;
        const std::size_t held = OutgoingBytes() + m_readLength;
        if (held >= kPipedShare)
            return false;
        return kPipedShare - held >= PIPE_BUF / 2 || OutgoingEmpty();
    }

    // Once standard error takes nothing, or the session ends: nobody waits
    // for standard error, and what has no room is dropped.
    bool ReadsWhateverComes(Clock::time_point now) const { return m_sessionEnds || TakesNothing(now); }

    void ReadPipe(Clock::time_point now) {
        const bool whateverComes = ReadsWhateverComes(now);
        std::size_t wanted = kReadCapacity - m_readLength;
        if (!whateverComes)
            wanted = std::min(wanted, kPipedShare - std::min(kPipedShare, OutgoingBytes() + m_readLength));
        if (wanted == 0)
            return;
        m_counters.readSequence.fetch_add(1);
        const ssize_t got = ::read(m_pipe, m_memory.read + m_readLength, wanted);
        const int error = errno;
        if (got > 0)
            m_counters.pipeRead.fetch_add(static_cast<std::uint64_t>(got));
        m_counters.readSequence.fetch_add(1);
        if (got < 0 && (error == EINTR || error == EAGAIN))
            return;
        if (got <= 0) {
            m_pipeDone = true;  // nobody can write to it any more
            return;
        }
        m_readLength += static_cast<std::size_t>(got);
        m_lastRead = now;
        // A flood that fills what the keeper takes at once waits a slice for
        // the next gulp, rather than spinning with the keeper while the
        // program saves its work.
        if (whateverComes && static_cast<std::size_t>(got) == wanted)
            m_nextGulp = now + kWriteSlice;
        // The program's lines said before these bytes were written are in
        // the side channel by now: read, they are placed before them.
        ReadSide();
        HandOnReadLines(now);
    }

    // Hands on each whole line read; a line longer than the pipe's share
    // goes on in pieces.
    void HandOnReadLines(Clock::time_point now) {
        std::size_t start = 0;
        while (const void* end = std::memchr(m_memory.read + start, '\n', m_readLength - start)) {
            const std::size_t next = static_cast<std::size_t>(static_cast<const char*>(end) - m_memory.read) + 1;
            HandOnPipeText(m_memory.read + start, next - start, true, now);
            start = next;
        }
        for (; m_readLength - start >= kPipedShare; start += kPipedShare)
            HandOnPipeText(m_memory.read + start, kPipedShare, false, now);
        std::memmove(m_memory.read, m_memory.read + start, m_readLength - start);
        m_readLength -= start;
    }

    // A line not ended goes on as it is once the pipe has brought nothing
    // for a moment and holds nothing more (its rest may wait there for
    // room), or at the pipe's end.
    void HandOnOpenLine(Clock::time_point now) {
        if (m_readLength == 0)
            return;
        if (!m_pipeDone) {
            int inPipe = 0;
            if (now - m_lastRead < kOpenLineWait || (::ioctl(m_pipe, FIONREAD, &inPipe) == 0 && inPipe > 0))
                return;
        }
        HandOnPipeText(m_memory.read, m_readLength, false, now);
        m_readLength = 0;
    }

    // Text the pipe brought, a line or a piece of one: kept where there is
    // room for it, else dropped, with the rest of its line.
    void HandOnPipeText(const char* text, std::size_t size, bool ends, Clock::time_point now) {
        PlaceSideLines(now);
        const bool keep = !m_droppingRest && HasRoom(size, now);
        if (keep)
            Append(text, size, now);
        m_pipeHandedOn += size;
        m_droppingRest = !keep && !ends;
        AddMark();
    }

    bool HasRoom(std::size_t size, Clock::time_point now) const {
        if (OutgoingEmpty())
            return true;
        const std::size_t limit = !m_sessionEnds && TakesNothing(now) ? kPipedShare : kPipedWhileEnding;
        return OutgoingBytes() + size <= limit;
    }

    // --- the side channel -------------------------------------------------

    void ReadSide() {
        while (!m_programGone && m_sideLength < kSideCapacity) {
            const ssize_t got = ::read(m_side, m_memory.side + m_sideLength, kSideCapacity - m_sideLength);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            if (got <= 0) {
                // The program has ended: the processes it started may still
                // write, and wait for standard error as they would without it.
                m_programGone = true;
                m_sessionEnds = false;
                m_sideLength = CompleteSideMessages(0, nullptr);
                break;
            }
            m_sideLength += static_cast<std::size_t>(got);
        }
        // The session's end takes effect as it is read, not in its place.
        bool ends = false;
        m_sideScanned = CompleteSideMessages(m_sideScanned, &ends);
        if (ends && !m_programGone)
            m_sessionEnds = true;
    }

    static std::uint64_t Place(const unsigned char* header) {
        std::uint64_t place = 0;
        for (std::size_t at = 0; at < 8; ++at)
            place |= static_cast<std::uint64_t>(header[at]) << (8 * at);
        return place;
    }

    static std::uint32_t Length(const unsigned char* header) {
        std::uint32_t length = 0;
        for (std::size_t at = 0; at < 4; ++at)
            length |= static_cast<std::uint32_t>(header[8 + at]) << (8 * at);
        return length;
    }

    static std::size_t MessageBytes(std::uint32_t length) {
        return kSideHeaderBytes + (length == kSessionEndsLength ? 0 : length);
    }

    // Where the whole messages read end, from a message's start on; whether
    // one says the session ends.
    std::size_t CompleteSideMessages(std::size_t from, bool* ends) const {
        while (from + kSideHeaderBytes <= m_sideLength) {
            const std::uint32_t length = Length(m_memory.side + from);
            if (from + MessageBytes(length) > m_sideLength)
                break;
            if (ends != nullptr && length == kSessionEndsLength)
                *ends = true;
            from += MessageBytes(length);
        }
        return from;
    }

    // The program's lines whose place has come (the pipe's bytes before them
    // are handed on), in their order.
    void PlaceSideLines(Clock::time_point now) {
        const bool pipeEmptied = m_pipeDone && m_readLength == 0;
        std::size_t at = 0;
        while (at + kSideHeaderBytes <= m_sideLength) {
            const unsigned char* header = m_memory.side + at;
            const std::uint32_t length = Length(header);
            if (at + MessageBytes(length) > m_sideLength || (Place(header) > m_pipeHandedOn && !pipeEmptied))
                break;
            if (length != kSessionEndsLength)
                Append(reinterpret_cast<const char*>(header + kSideHeaderBytes), length, now);
            m_sideHandedOn += MessageBytes(length);
            at += MessageBytes(length);
            AddMark();
        }
        std::memmove(m_memory.side, m_memory.side + at, m_sideLength - at);
        m_sideLength -= at;
        m_sideScanned -= at;
    }

    // --- the keeper's life ------------------------------------------------

    bool Done(Clock::time_point now) const {
        return m_programGone && m_pipeDone && m_readLength == 0 && m_sideLength == 0 &&
               (OutgoingEmpty() || TakesNothing(now));
    }

    // Until a line not ended may go on, or until it looks again whether
    // standard error took bytes; no limit when neither waits.
    int Timeout(Clock::time_point now) const {
        Clock::duration wait = Clock::duration::max();
        if (m_readLength > 0 && now < m_lastRead + kOpenLineWait)
            wait = m_lastRead + kOpenLineWait - now;
        if (!OutgoingEmpty())
            wait = std::min<Clock::duration>(wait, kWriteSlice);
        if (now < m_nextGulp)
            wait = std::min<Clock::duration>(wait, m_nextGulp - now);
        if (wait == Clock::duration::max())
            return -1;
        return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count());
    }

    const int m_pipe;
    const int m_side;
    StandardErrorKeeperCounters& m_counters;
    KeeperMemory& m_memory;
    const unsigned long m_probe;

    // The pipe's bytes read and not handed on, handed on (kept or dropped).
    std::size_t m_readLength = 0;
    std::uint64_t m_pipeHandedOn = 0;
    Clock::time_point m_lastRead{};
    Clock::time_point m_nextGulp{};  // reading whatever comes, not before then
    bool m_droppingRest = false;  // a line whose start was dropped
    bool m_pipeDone = false;

    // The lines going out: [m_outStart, m_outEnd) of the buffer; bytes ever
    // appended, and of those written (or failed).
    std::size_t m_outStart = 0;
    std::size_t m_outEnd = 0;
    std::uint64_t m_appended = 0;
    std::uint64_t m_written = 0;
    Clock::time_point m_lastTaken{};
    Clock::time_point m_lastLook{};
    int m_lastWaiting = -1;
    std::size_t m_markFirst = 0;
    std::size_t m_markCount = 0;

    // The side channel's messages read, of those the ones looked through
    // for the session's end; its bytes placed (or said) so far.
    std::size_t m_sideLength = 0;
    std::size_t m_sideScanned = 0;
    std::uint64_t m_sideHandedOn = 0;
    bool m_programGone = false;
    bool m_sessionEnds = false;
};

// Signals as the keeper takes them: those that end a session or a terminal
// (sent to the whole group) leave it to write what the program says as it
// ends, and a terminal that stops background writers does not stop it
// alone; a fault ends it plainly, without the program's crash report.
void SetKeepersSignals() {
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    ::sigemptyset(&plain.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0)
            continue;  // one the C library keeps for itself
        if ((current.sa_flags & SA_SIGINFO) != 0 || (current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN))
            ::sigaction(signal, &plain, nullptr);
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigemptyset(&ignore.sa_mask);
    for (const int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTTOU})
        ::sigaction(signal, &ignore, nullptr);
    struct sigaction slice {};
    slice.sa_handler = OnWriteSliceEnd;  // no SA_RESTART: the write comes back
    ::sigemptyset(&slice.sa_mask);
    ::sigaction(SIGALRM, &slice, nullptr);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

// Only the pipe, the side channel and standard error stay open: no file,
// lock or socket of the program's lives on in the keeper, and standard
// input and output are /dev/null.
void KeepOnlyTheKeepersDescriptors(int pipe, int side) {
    const int low = std::min(pipe, side);
    const int high = std::max(pipe, side);
    ::close_range(STDERR_FILENO + 1, static_cast<unsigned>(low - 1), 0);
    ::close_range(static_cast<unsigned>(low + 1), static_cast<unsigned>(high - 1), 0);
    ::close_range(static_cast<unsigned>(high + 1), ~0u, 0);
    const int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (nothing >= 0) {
        ::dup2(nothing, STDIN_FILENO);
        ::dup2(nothing, STDOUT_FILENO);
        ::close(nothing);
    }
}

}  // namespace

std::size_t StandardErrorKeeperMemoryBytes() { return sizeof(KeeperMemory); }

void RunStandardErrorKeeper(int pipe, int side, StandardErrorKeeperCounters& counters, void* memory) {
    ::prctl(PR_SET_NAME, "stderr keeper");
    SetKeepersSignals();
    KeepOnlyTheKeepersDescriptors(pipe, side);
    (void)!::chdir("/");
    ::fcntl(pipe, F_SETFL, O_NONBLOCK);
    ::fcntl(side, F_SETFL, O_NONBLOCK);
    Keeper(pipe, side, counters, *static_cast<KeeperMemory*>(memory)).Run();
}

}  // namespace platform

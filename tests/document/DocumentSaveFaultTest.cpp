// A document saving its flags and its signals' order, several saves deep,
// killed before any one write of its saves (in a child process), or meeting
// an I/O error or a full disk there: the trace then holds every sample and
// the records of one whole save, the last one or the one before, and a save
// lost at close is told at close, with its cause. A full disk while viewing
// is told once, as what it is, and the edits are saved once there is space.
// A second program opening a trace that another holds for writing is told
// that the file is in use.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>

#include "platform/win32/errors.h"
#include "storage/common/LittleEndian.h"
#include "storage/container/BlockFile.h"
#include "storage/container/BlockHeader.h"
#include "storage/container/File.h"
#include "storage/container/Win32FileException.h"
#include "storage/trace/Signal.h"
#include "storage/trace/Source.h"
#include "storage/trace/TraceHandle.h"
#include "tests/document/OrvalenDocSupport.h"
#include "tests/storage/RepairSupport.h"
#include "tests/storage/SampleTraceSupport.h"
#include "tests/support/TestProcess.h"

namespace document_save_fault_test {
namespace {

using DM::StorageResult;
using doc_test::Text;

// Marks, LiveMarks, Headers, Directories and Blocks fail every write of that
// kind that the thread saving makes in one save: the marks taken from freed
// copies (two-byte writes, failures the storage passes over), the live marks
// a commit gives its records' new copies (two-byte writes of the live mark),
// the file header, the directory block, or the other blocks.
enum class Fault { None, Kill, IoError, DiskFull, Marks, LiveMarks, Headers, Directories, Blocks };

// What the file layer under the document's trace does: counts the writes
// (data, length and flushes) that the thread that made it makes, and at the
// chosen one kills the process before it, fails it once with an I/O error,
// or fills the disk: that write stores half its bytes and fails, and so does
// every write of any thread after it, until the disk is freed. How many of
// a save's writes the flush thread's save passes take from the thread that
// saves varies from run to run, so the disk notes in which save the fault
// came.
struct Disk {
    Fault fault = Fault::None;
    std::uint64_t failAt = 0;  // 0: never
    std::uint64_t writes = 0;
    bool full = false;
    bool flushFailed = false;  // the write that failed was a flush
    bool failReads = false;    // every read fails with an I/O error
    bool lengthsUncounted = false;  // length changes pass uncounted (failAt falls on a write or flush)
    int save = 0;              // the save in progress
    int faultSave = -1;        // the save in which the fault came; -1: none came
    int failingSave = -1;      // Marks ... Blocks: the save whose writes of the kind fail
    int failedOfKind = 0;      // Marks ... Blocks: the writes failed
};

// In a file that this process and the session processes it starts map
// shared: a killed session's disk still tells in which save it was killed.
std::shared_ptr<Disk> SharedDisk(const std::filesystem::path& file, bool create) {
    const int descriptor = ::open(file.c_str(), O_RDWR | (create ? O_CREAT | O_TRUNC : 0), 0600);
    if (descriptor < 0)
        throw std::runtime_error("cannot open " + file.string());
    if (create && ::ftruncate(descriptor, sizeof(Disk)) != 0) {
        ::close(descriptor);
        throw std::runtime_error("cannot size " + file.string());
    }
    void* memory = ::mmap(nullptr, sizeof(Disk), PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0);
    ::close(descriptor);
    if (memory == MAP_FAILED)
        throw std::bad_alloc();
    Disk* disk = create ? new (memory) Disk : static_cast<Disk*>(memory);
    return std::shared_ptr<Disk>(disk, [](Disk* mapped) { ::munmap(mapped, sizeof(Disk)); });
}

// What a session process is given: the file of the disk, and the trace.
constexpr const char* kDiskVariable = "ORVALEN_SAVE_FAULT_DISK";
constexpr const char* kTraceVariable = "ORVALEN_SAVE_FAULT_TRACE";
// The other program's mode ("write" or "read") and its ends of two pipes.
constexpr const char* kHoldVariable = "ORVALEN_SAVE_FAULT_HOLD";

class FaultyTraceFile : public io::File {
public:
    explicit FaultyTraceFile(std::shared_ptr<Disk> disk) : m_disk(std::move(disk)) {}

    void Write(const void* buffer, std::uint32_t count) override {
        if (FailsKind(buffer, count))
            Throw();
        if (Fails(true)) {
            if (m_disk->fault == Fault::DiskFull && count > 1)
                io::File::Write(buffer, count / 2);
            Throw();
        }
        io::File::Write(buffer, count);
    }
    std::uint32_t ReadAt(std::uint64_t position, void* buffer, std::uint32_t count) override {
        if (m_disk->failReads) {
            ::SetLastError(ERROR_GEN_FAILURE);
            io::ThrowLastError();
        }
        return io::File::ReadAt(position, buffer, count);
    }
    void SetLength(std::uint64_t length) override {
        if (!m_disk->lengthsUncounted && Fails(false))
            Throw();
        io::File::SetLength(length);
    }
    void Flush() override {
        if (Fails(true)) {
            m_disk->flushFailed = true;
            Throw();
        }
        io::File::Flush();
    }

private:
    bool FailsKind(const void* buffer, std::uint32_t count) {
        if (m_disk->save != m_disk->failingSave || std::this_thread::get_id() != m_thread ||
            KindOf(buffer, count) != m_disk->fault)
            return false;
        ++m_disk->failedOfKind;
        return true;
    }
    Fault KindOf(const void* buffer, std::uint32_t count) {
        if (count == 2)
            return DM::LoadLe16(static_cast<const std::uint8_t*>(buffer)) == DM::BlockHeader::kLiveMark ? Fault::LiveMarks
                                                                                                          : Fault::Marks;
        if (count == DM::FileHeader::kSize && GetPosition() == 0)
            return Fault::Headers;
        if (count < DM::BlockHeader::kSize)
            return Fault::None;
        std::optional<DM::BlockHeader> header = DM::BlockHeader::Decode(static_cast<const std::uint8_t*>(buffer));
        if (!header)
            return Fault::None;
        return header->id == DM::BlockFile::kDirectoryId ? Fault::Directories : Fault::Blocks;
    }
    bool Fails(bool needsSpace) {
        bool counted = std::this_thread::get_id() == m_thread;
        if (counted && ++m_disk->writes == m_disk->failAt) {
            m_disk->faultSave = m_disk->save;
            if (m_disk->fault == Fault::Kill)
                ::raise(SIGKILL);
            if (m_disk->fault == Fault::DiskFull)
                m_disk->full = true;
            return m_disk->fault != Fault::None;
        }
        return m_disk->full && needsSpace;
    }
    void Throw() {
        ::SetLastError(m_disk->full ? ERROR_DISK_FULL : ERROR_GEN_FAILURE);
        io::ThrowLastError();
    }

    std::shared_ptr<Disk> m_disk;
    std::thread::id m_thread = std::this_thread::get_id();
};

// The system's text for an error, as the storage reports it.
std::wstring SystemText(DWORD error) {
    ::SetLastError(error);
    return io::Win32FileException().message;
}

// The records a save writes: the "Document" record and each signal's
// settings, by its directory block.
struct Records {
    std::string document;
    std::map<std::uint32_t, std::string> signals;
    bool operator==(const Records&) const = default;
};

std::string TextOf(DM::MetaDataMap& map) {
    DM::XmlString reader(false);
    return map.ReadDocument(0, reader) == StorageResult::Ok ? reader.GetText() : std::string();
}

Records RecordsOf(DM::Trace& trace) {
    Records records;
    records.document = TextOf(trace.GetMetaData());
    test::ForEachSignal(trace, [&](DM::Signal& signal) {
        records.signals[test::DirBlockIdOf(signal)] = TextOf(signal.GetMetaData());
    });
    return records;
}

// Every sample of every signal, by its directory block.
using Samples = std::map<std::uint32_t, std::vector<test::ReadSample>>;

struct Stored {
    StorageResult opened;
    Records records;
    Samples samples;
};

Stored ReadStored(const std::wstring& path) {
    Stored stored;
    DM::Trace trace;
    stored.opened = trace.Open(path.c_str(), false, true);
    if (stored.opened == StorageResult::Ok) {
        stored.records = RecordsOf(trace);
        stored.samples = test::SamplesByDirectory(trace);
    }
    return stored;
}

// The saves of a session: each one a new flag and the signals' order turned
// by one, so that every save differs from the one before in both records.
void Change(COrvalenDoc& document, int save) {
    document.AddFlag(L"Save " + std::to_wstring(save), document.GetStartTime() + save * 1'000'000, 0x0000FF, 255,
                     true, L"", 0, 0, L"", L"", false, false);
    std::vector<doc::Signal*>& signals = document.GetSignals();
    std::rotate(signals.begin(), signals.begin() + 1, signals.end());
}

constexpr int kSaves = 4;  // at the open, two more, and at the close

// Two numeric signals and the text signal on one source: few records per
// save, so that a fault at each of its writes stays quick.
tools::TraceGeneratorOptions FewSignals() {
    tools::TraceGeneratorOptions options = doc_test::SmallTrace();
    options.sources = 1;
    options.numericSignals = 2;
    return options;
}

class DocumentSaveFaults : public doc_test::DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        const char* shared = std::getenv(kDiskVariable);
        m_disk = shared != nullptr ? SharedDisk(shared, false) : SharedDisk(m_folder / "disk", true);
        DM::TraceHandle::SetFileFactory([disk = m_disk] { return std::make_unique<FaultyTraceFile>(disk); });
    }
    void TearDown() override {
        DM::TraceHandle::SetFileFactory(nullptr);
        DocumentTest::TearDown();
    }

    // Opens the document (its first save), saves it twice and closes it (the
    // last save). When records is given, it gets the records of each save
    // before the last.
    void RunSession(const std::wstring& path, std::vector<Records>* records = nullptr) {
        m_disk->save = 0;
        COrvalenDoc* document = Open(path);
        ASSERT_NE(document, nullptr);
        auto saved = [&] {
            if (records != nullptr)
                records->push_back(RecordsOf(*document->GetTraceHandle().GetTrace()));
            ++m_disk->save;
        };
        saved();
        for (int save = 1; save < kSaves - 1; ++save) {
            Change(*document, save);
            document->SaveDocumentMetaData();
            saved();
        }
        Change(*document, kSaves - 1);
        Close(document);
    }

    std::shared_ptr<Disk> m_disk;
};

TEST_F(DocumentSaveFaults, EveryFaultInAnySaveLeavesEverySampleAndTheRecordsOfOneWholeSave) {
    const std::wstring original = Generate("original.ovtrace", FewSignals());
    const std::wstring path = PathOf("work.ovtrace");
    const Stored before = ReadStored(original);
    ASSERT_EQ(before.opened, StorageResult::Ok);
    ASSERT_FALSE(before.samples.empty());

    // The undisturbed session: what each save leaves, and which writes it makes.
    std::filesystem::copy_file(original, path, std::filesystem::copy_options::overwrite_existing);
    std::vector<Records> saves;
    RunSession(path, &saves);
    ASSERT_EQ(saves.size(), static_cast<std::size_t>(kSaves - 1));
    Stored clean = ReadStored(path);
    saves.push_back(clean.records);
    ASSERT_EQ(saves.size(), static_cast<std::size_t>(kSaves));
    EXPECT_EQ(clean.samples, before.samples);
    for (int save = 1; save < kSaves; ++save)
        ASSERT_NE(saves[save], saves[save - 1]) << "save " << save << " wrote nothing new";
    EXPECT_TRUE(boxes.empty());
    const std::uint64_t writes = m_disk->writes;
    ASSERT_GT(writes, 20u);
    RecordProperty("writes", static_cast<int>(writes));

    const std::wstring diskFull = SystemText(ERROR_DISK_FULL);
    const std::wstring ioError = SystemText(ERROR_GEN_FAILURE);
    for (Fault fault : {Fault::Kill, Fault::IoError, Fault::DiskFull}) {
        // Up to the first run that ends before its k-th write: the flush
        // thread may leave this run more writes than the undisturbed one.
        bool faulted = true;
        for (std::uint64_t k = 1; faulted; ++k) {
            ASSERT_LE(k, 2 * writes) << "a fault that never ends the runs";
            SCOPED_TRACE("fault " + std::to_string(static_cast<int>(fault)) + " at write " + std::to_string(k));
            std::filesystem::copy_file(original, path, std::filesystem::copy_options::overwrite_existing);
            boxes.clear();
            *m_disk = Disk{fault, k};
            if (fault == Fault::Kill) {
                // The session runs in a new process of this program, killed
                // at its k-th write. A child forked from this process could
                // inherit a lock that another thread held at that moment (the
                // sanitizer's allocator takes none of its locks around a
                // fork) and wait for it forever.
                // Its temporary folders, which a killed session leaves, go
                // into this test's.
                const std::filesystem::path sessionTemp = m_folder / "sessions";
                std::filesystem::create_directories(sessionTemp);
                const pid_t child = test::StartTestProcess(
                    "DocumentSaveFaults.KilledSession",
                    {std::string(kDiskVariable) + "=" + (m_folder / "disk").string(),
                     std::string(kTraceVariable) + "=" + std::filesystem::path(path).string(),
                     "TMPDIR=" + sessionTemp.string()});
                ASSERT_GT(child, 0);
                std::string stacks;
                const std::optional<int> ended = test::AwaitExit(child, std::chrono::minutes(1), &stacks);
                ASSERT_TRUE(ended.has_value()) << "the session hangs; its stacks:\n" << stacks;
                const int status = *ended;
                // A run whose saves made fewer writes than k ends normally.
                if (m_disk->faultSave >= 0)  // written by the session before it was killed
                    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
                else
                    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
            } else {
                RunSession(path);
            }

            // Without a fault, the whole session is saved.
            faulted = m_disk->faultSave >= 0;
            const int save = faulted ? m_disk->faultSave : kSaves - 1;
            SCOPED_TRACE("in save " + std::to_string(save));
            Stored after = ReadStored(path);
            if (after.opened == StorageResult::Corrupt) {
                // Only a header that the full disk tore, and that could not
                // be put back: the repair finds the save whose blocks were
                // all written before it.
                EXPECT_EQ(fault, Fault::DiskFull);
                ASSERT_EQ(test::Repair(path, PathOf("repaired.ovtrace")).result, CRepairer::kRepairComplete);
                after = ReadStored(PathOf("repaired.ovtrace"));
            }
            ASSERT_EQ(after.opened, StorageResult::Ok);
            EXPECT_EQ(after.samples, before.samples);
            const Records& last = saves.back();
            const Records& failed = saves[static_cast<std::size_t>(save)];
            const Records& previous = save > 0 ? saves[static_cast<std::size_t>(save) - 1] : before.records;
            if (fault == Fault::IoError && save + 1 < kSaves && !m_disk->flushFailed) {
                // One failed write: the saves after it put everything in. A
                // failed flush may have lost bytes unseen: nothing is
                // committed after it until the file is opened again.
                EXPECT_EQ(after.records, last);
            } else {
                EXPECT_TRUE(after.records == failed || after.records == previous);
            }
            if (fault == Fault::Kill)
                continue;
            // Whatever the close could not save is told then, with its cause.
            const std::wstring cause = fault == Fault::DiskFull ? diskFull : ioError;
            const bool lost = !(after.records == last);
            // After a failed flush the save may have reached the disk or not:
            // it is told as failed.
            if (lost || !m_disk->flushFailed)
                ASSERT_EQ(boxes.size(), lost ? 1u : 0u);
            if (!boxes.empty()) {
                ASSERT_EQ(boxes.size(), 1u);
                EXPECT_EQ(boxes[0].text.rfind(Text(IDS_CLOSE_SAVE_FAILED), 0), 0u) << boxes[0].text;
                EXPECT_NE(boxes[0].text.find(cause), std::wstring::npos) << boxes[0].text;
                EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
            }
        }
    }
}

// The session of a kill case: runs only as the process that the test above
// starts, on the disk it shares, and is killed at the write it was given.
TEST_F(DocumentSaveFaults, KilledSession) {
    const char* trace = std::getenv(kTraceVariable);
    if (trace == nullptr || std::getenv(kDiskVariable) == nullptr)
        GTEST_SKIP() << "runs only as the session of "
                        "DocumentSaveFaults.EveryFaultInAnySaveLeavesEverySampleAndTheRecordsOfOneWholeSave";
    RunSession(std::filesystem::path(trace).wstring());
}

// Every write of one kind that the thread saving makes in one save fails.
// Deleted marks are passed over (their copies are old): every save is done.
// A failed live mark, header, directory or block write fails its save, which is not
// told before the close; the saves after it put everything in, and only a
// save lost at the close is told, the file keeping the save before it.
// Always with every sample, and every record of the save it holds, readable.
// (No save of this session frees the file's end, so no cut of it comes; the
// storage tests fail those.)
TEST_F(DocumentSaveFaults, EveryWriteOfAKindFailingInOneSaveLosesNoSaveAfterIt) {
    const std::wstring original = Generate("original.ovtrace", FewSignals());
    const std::wstring path = PathOf("work.ovtrace");
    const Stored before = ReadStored(original);
    ASSERT_EQ(before.opened, StorageResult::Ok);
    std::filesystem::copy_file(original, path, std::filesystem::copy_options::overwrite_existing);
    std::vector<Records> saves;
    RunSession(path, &saves);
    saves.push_back(ReadStored(path).records);
    ASSERT_EQ(saves.size(), static_cast<std::size_t>(kSaves));

    const struct {
        const char* what;
        Fault kind;
        bool told;  // a failure of the kind fails its save
    } cases[] = {
        {"deleted marks", Fault::Marks, false},
        {"records' live marks", Fault::LiveMarks, true},
        {"header writes", Fault::Headers, true},
        {"directory writes", Fault::Directories, true},
        {"block writes", Fault::Blocks, true},
    };
    const std::wstring ioError = SystemText(ERROR_GEN_FAILURE);
    for (const auto& c : cases) {
        int failed = 0;
        for (int save = 0; save < kSaves; ++save) {
            SCOPED_TRACE(std::string(c.what) + " failing in save " + std::to_string(save));
            std::filesystem::copy_file(original, path, std::filesystem::copy_options::overwrite_existing);
            boxes.clear();
            *m_disk = Disk{c.kind};
            m_disk->failingSave = save;
            RunSession(path);
            failed += m_disk->failedOfKind;
            // The flush thread may have written every block of a save.
            const bool lostAtClose = c.told && m_disk->failedOfKind > 0 && save == kSaves - 1;
            const Stored after = ReadStored(path);
            ASSERT_EQ(after.opened, StorageResult::Ok);
            EXPECT_EQ(after.samples, before.samples);
            EXPECT_EQ(after.records, saves[static_cast<std::size_t>(lostAtClose ? save - 1 : kSaves - 1)]);
            ASSERT_EQ(boxes.size(), lostAtClose ? 1u : 0u);
            if (lostAtClose) {
                EXPECT_EQ(boxes[0].text.rfind(Text(IDS_CLOSE_SAVE_FAILED), 0), 0u) << boxes[0].text;
                EXPECT_NE(boxes[0].text.find(ioError), std::wstring::npos) << boxes[0].text;
            }
        }
        EXPECT_GT(failed, 0) << c.what << ": no such write";
    }
}

// After a failed save the trace works on and the close saves once more: when
// the document's save at close fails and the trace's own save at its close
// then puts everything in, nothing was lost and nothing is told.
TEST_F(DocumentSaveFaults, ASaveAtCloseThatFailsOnceAndThenSucceedsIsNotToldAsLost) {
    const std::wstring path = Generate("retried.ovtrace", FewSignals());
    COrvalenDoc* document = Open(path);
    ASSERT_NE(document, nullptr);
    // The next write of this thread fails once.
    // (A save's first change of the file lengthens it by a byte, which may
    // fail unnoticed: the write after it fails.)
    m_disk->lengthsUncounted = true;
    auto failNextWrite = [&] {
        m_disk->fault = Fault::IoError;
        m_disk->failAt = m_disk->writes + 1;
    };
    // One failed save first: from then on the trace keeps working after a failure.
    failNextWrite();
    Change(*document, 1);
    EXPECT_NE(document->SaveDocumentMetaData(), StorageResult::Ok);
    Change(*document, 2);
    EXPECT_EQ(document->SaveDocumentMetaData(), StorageResult::Ok);
    document->UpdateData(false);
    boxes.clear();

    // The close's first write fails once.
    Change(*document, 3);
    m_disk->faultSave = -1;
    failNextWrite();
    Close(document);
    ASSERT_GE(m_disk->faultSave, 0) << "the close made no write";
    ASSERT_FALSE(m_disk->flushFailed);
    const Stored after = ReadStored(path);
    ASSERT_EQ(after.opened, StorageResult::Ok);
    EXPECT_NE(after.records.document.find("Save 3"), std::string::npos) << "the close's second save put it in";
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? std::wstring() : boxes[0].text);
}

// The close's save puts the settings and flags in; the trace's own close
// then meets a failed write of a block the trace changed by itself since
// (as its time merge does while the document closes, when the flush thread
// runs late), and keeps the last save: nothing of the document is lost, and
// nothing is told.
TEST_F(DocumentSaveFaults, AFailureOfTheTracesOwnCloseAfterTheSaveIsNotToldAsLost) {
    // Its window goes between the document's save at close and the trace's
    // close: a block of the trace changes there (to the same contents), and
    // the next write of the thread fails once.
    class ClosingView : public doc_test::RecordingView {
    public:
        std::function<void()> onDestroy;
        BOOL DestroyWindow() override {
            onDestroy();
            return TRUE;
        }
    };
    const std::wstring path = Generate("closed.ovtrace", FewSignals());
    const Stored before = ReadStored(path);
    ClosingView view;
    COrvalenDoc* document = Open(path, &view);
    ASSERT_NE(document, nullptr);
    bool changed = false;
    view.onDestroy = [&] {
        DM::Trace& trace = *document->GetTraceHandle().GetTrace();
        DM::TraceLock lock(trace);
        test::ForEachSignal(trace, [&](DM::Signal& signal) {
            if (changed)
                return;
            DM::Block* block = nullptr;
            ASSERT_EQ(trace.GetStore().AccessBlock(test::DirBlockIdOf(signal), &block, DM::BlockAccessMode::Write),
                      StorageResult::Ok);
            trace.GetStore().ReleaseBlock(&block, DM::BlockAccessMode::Write, true);
            changed = true;
        });
        // (A change's first write lengthens the file by a byte, which may
        // fail unnoticed: the write after it fails.)
        m_disk->lengthsUncounted = true;
        m_disk->fault = Fault::IoError;
        m_disk->failAt = m_disk->writes + 1;
    };
    Change(*document, 1);
    Close(document);
    ASSERT_TRUE(changed);
    ASSERT_GE(m_disk->faultSave, 0) << "the trace's close made no write";
    const Stored after = ReadStored(path);
    ASSERT_EQ(after.opened, StorageResult::Ok);
    EXPECT_NE(after.records.document.find("Save 1"), std::string::npos) << "the close's save put it in";
    EXPECT_EQ(after.samples, before.samples);
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? std::wstring() : boxes[0].text);
}

TEST_F(DocumentSaveFaults, AFullDiskWhileViewingIsToldOnceAndTheEditsAreSavedOnceThereIsSpace) {
    const std::wstring path = Generate("full.ovtrace");
    COrvalenDoc* document = Open(path);
    ASSERT_NE(document, nullptr);
    m_disk->full = true;
    for (int edit = 1; edit <= 2; ++edit) {
        Change(*document, edit);
        EXPECT_NE(document->SaveDocumentMetaData(), StorageResult::Ok);
        document->UpdateData(false);
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind(Text(IDS_STORAGE_SAVE_FAILED), 0), 0u) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find(SystemText(ERROR_DISK_FULL)), std::wstring::npos);
    EXPECT_EQ(boxes[0].text.find(Text(IDS_STORAGE_ERROR)), std::wstring::npos) << "nothing records";

    // Space again: the next save puts in every edit kept meanwhile.
    m_disk->full = false;
    Change(*document, 3);
    EXPECT_EQ(document->SaveDocumentMetaData(), StorageResult::Ok);
    const Records saved = RecordsOf(*document->GetTraceHandle().GetTrace());
    Close(document);
    EXPECT_EQ(boxes.size(), 1u) << "nothing lost at close";
    Stored after = ReadStored(path);
    EXPECT_EQ(after.records, saved);
    for (int edit = 1; edit <= 3; ++edit)
        EXPECT_NE(after.records.document.find("Save " + std::to_string(edit)), std::string::npos) << edit;
}

// A file that cannot be read any more is told as that, not as a failed
// save, nor as a stopped recording.
TEST_F(DocumentSaveFaults, AFailedReadIsToldAsOne) {
    const std::wstring path = Generate("unreadable.ovtrace");
    COrvalenDoc* document = Open(path);
    ASSERT_NE(document, nullptr);
    m_disk->failReads = true;
    DM::Trace& trace = *document->GetTraceHandle().GetTrace();
    trace.SetMemoryLimit(0);  // nothing stays cached: every access reads
    test::SamplesByDirectory(trace);
    m_disk->failReads = false;
    document->UpdateData(false);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind(Text(IDS_STORAGE_READ_FAILED), 0), 0u) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find(SystemText(ERROR_GEN_FAILURE)), std::wstring::npos) << boxes[0].text;
    Close(document);
}

// The other program of the test below: opens the trace for writing or
// reading, says so, holds it until told to let go, and ends without saving.
// Its flush thread waits on the trace lock meanwhile: whatever changes the
// file then is the program under test.
TEST_F(DocumentSaveFaults, OtherProgram) {
    const char* trace = std::getenv(kTraceVariable);
    const char* hold = std::getenv(kHoldVariable);
    if (trace == nullptr || hold == nullptr)
        GTEST_SKIP() << "runs only as the other program of DocumentSaveFaults.ASecondProgramIsToldTheTraceIsInUse";
    char mode[8] = {};
    int ready = -1;
    int release = -1;
    ASSERT_EQ(std::sscanf(hold, "%7s %d %d", mode, &ready, &release), 3) << hold;
    DM::Trace other;
    const bool writes = std::string(mode) == "write";
    char answer = other.Open(std::filesystem::path(trace).wstring().c_str(), false, true) == StorageResult::Ok;
    DM::TraceLock flushThreadHeld(other);
    if (answer && writes)
        answer = other.Reopen(false) == StorageResult::Ok;
    (void)!::write(ready, &answer, 1);
    (void)!::read(release, &answer, 1);  // until the test lets go
    ::_exit(0);  // the file as it was: nothing saved
}

// A second program that opens a trace that another holds is told that the
// file is in use, not that it has the read-only attribute: refused when the
// other writes it, in viewing mode when the other only reads it. It is
// offered no repair and changes nothing.
TEST_F(DocumentSaveFaults, ASecondProgramIsToldTheTraceIsInUse) {
    struct Case {
        const char* what;
        bool otherWrites;
        UINT text;
        bool opens;
    };
    const Case cases[] = {
        {"the other writes it", true, IDS_OPEN_IN_USE, false},
        {"the other reads it", false, IDS_OPEN_IN_USE_READ_ONLY, true},
    };
    const std::wstring path = Generate("shared.ovtrace");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        const std::string bytes = doc_test::ReadBytes(path);
        // The other program: a new process of this program, which inherits
        // no lock another thread of this one holds (as a forked child could).
        int ready[2];
        int release[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(release), 0);
        const pid_t child = test::StartTestProcess(
            "DocumentSaveFaults.OtherProgram",
            {std::string(kTraceVariable) + "=" + std::filesystem::path(path).string(),
             std::string(kHoldVariable) + "=" + (c.otherWrites ? "write " : "read ") + std::to_string(ready[1]) +
                 " " + std::to_string(release[0])});
        // Only the other program's ends stay open there: its end, or its
        // failure, ends the reads here instead of holding them.
        ::close(ready[1]);
        ::close(release[0]);
        ASSERT_GT(child, 0);
        char held = 0;
        ASSERT_EQ(::read(ready[0], &held, 1), 1);
        ASSERT_EQ(held, 1);

        COrvalenDoc* document = Open(path);
        EXPECT_EQ(document != nullptr, c.opens);
        EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{Text(c.text)});
        EXPECT_TRUE(dialogs.empty()) << "no repair for a file in use";
        if (document != nullptr) {
            EXPECT_TRUE(document->IsReadOnly());
            Close(document);
        }
        EXPECT_TRUE(doc_test::ReadBytes(path) == bytes) << "the file changed";

        (void)!::write(release[1], &held, 1);
        const std::optional<int> status = test::AwaitExit(child, std::chrono::minutes(1));
        EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "the other program";
        for (int fd : {ready[0], release[1]})
            ::close(fd);
    }
    // Free again, it opens as before.
    boxes.clear();
    COrvalenDoc* document = Open(path);
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(document->IsReadOnly());
    Close(document);
}

}  // namespace
}  // namespace document_save_fault_test

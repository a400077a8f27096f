// The copies of records that a commit gives up are marked after its header:
// a process killed in that moment, or a mark whose write fails, leaves them
// live in free space, which later saves use again anywhere in the file.
// Whatever happened between a commit and its marks, and whatever the
// sessions after it did, a file that then loses its directory (cut one byte
// into it or one byte before it) repairs into one whole save, checked record
// by record: the last one or the one before. Only where the cut took part of
// a record of the last save does that record come back without it, left out
// and told in the log. A kill at any point of a commit leaves a file that
// repairs into one whole save too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "storage/common/LittleEndian.h"
#include "storage/container/BlockFile.h"
#include "storage/trace/Signal.h"
#include "storage/trace/Source.h"
#include "tests/storage/RepairSupport.h"
#include "tests/storage/TraceFileSupport.h"
#include "tests/support/CapturedStandardError.h"
#include "tests/support/EnabledLogCategory.h"
#include "tests/support/HookedMemoryFile.h"

namespace stale_copies_repair_test {
namespace {

using DM::StorageResult;
using test::Bytes;

enum class Fault {
    None,
    KillAfterHeader,  // the process ends right after the chosen save's header write
    FailMark,         // the n-th mark write after the chosen save's header fails, once
    KillAt,           // the process ends before the n-th change of the file in the chosen save
    // Every write that takes a block's live mark away fails from the chosen
    // save on, and the process ends right after the header of the n-th save
    // after it.
    FailMarksFrom,
};

struct Plan {
    Fault fault = Fault::None;
    int save = 0;           // in which the fault comes
    std::uint64_t nth = 1;  // FailMark: which mark write; KillAt: which change; FailMarksFrom: which save after
};

// What the file layer saw: the save in progress (the session sets it), its
// changes of the file (writes, length changes, flushes) and mark writes,
// and whether the fault came, the process was killed, the save's header
// reached the file.
struct Course {
    int save = 0;
    std::uint64_t changes = 0;
    std::uint64_t marks = 0;
    bool faulted = false;
    bool killed = false;
    bool headerWritten = false;
};

[[noreturn]] void Fail() { throw new io::FileException(io::FileResult::HardwareError, L"injected fault"); }

// The file layer under a session: a memory file whose hook brings the
// planned fault. After a kill no change reaches the disk any more, as when
// the process ended there.
std::unique_ptr<io::IFile> FaultyFile(std::shared_ptr<test::MemoryDisk> disk, Plan plan,
                                      std::shared_ptr<Course> course) {
    const test::MemoryDisk* onDisk = disk.get();
    auto hook = [plan, course, onDisk](test::FileCall call, std::uint64_t position, std::uint32_t count) {
        if (course->killed)
            Fail();
        const bool planned = course->save == plan.save;
        ++course->changes;
        if (planned && plan.fault == Fault::KillAt && course->changes == plan.nth) {
            course->faulted = course->killed = true;
            Fail();
        }
        if (call != test::FileCall::Write)
            return;
        // The marks after the header: before it, a failed write fails the save.
        if (planned && plan.fault == Fault::FailMark && count == 2 && course->headerWritten &&
            ++course->marks == plan.nth) {
            course->faulted = true;
            Fail();
        }
        const bool takesLiveMark = count == 2 && position + 2 <= onDisk->bytes.size() &&
                                   DM::LoadLe16(onDisk->bytes.data() + position) == DM::BlockHeader::kLiveMark;
        if (plan.fault == Fault::FailMarksFrom && course->save >= plan.save && takesLiveMark) {
            course->faulted = true;
            Fail();
        }
        if (position == 0 && count == DM::FileHeader::kSize) {
            course->headerWritten = course->headerWritten || planned;
            // The header reaches the disk; nothing after it does.
            if ((planned && plan.fault == Fault::KillAfterHeader) ||
                (plan.fault == Fault::FailMarksFrom &&
                 course->save == plan.save + static_cast<int>(plan.nth)))
                course->faulted = course->killed = true;
        }
    };
    return std::make_unique<test::HookedMemoryFile>(std::move(disk), hook);
}

constexpr std::uint32_t kTraceKeys[] = {7, 8, 9, 10};
constexpr std::uint32_t kAddedKeys = 100;  // + the save that adds one
constexpr std::uint32_t kSignalKey = 3;
constexpr int kMostSaves = 200;

// The records a user sees, by name: the trace's own record and every
// meta-data document of the trace and of its signals ("Source" records are
// left out: a repair writes them anew from the blocks it finds).
struct Record {
    std::uint32_t block;
    std::string text;
};
using Records = std::map<std::string, Record>;

bool SameTexts(const Records& a, const Records& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.first == y.first && x.second.text == y.second.text;
    });
}

void AddDocuments(DM::MetaDataMap& map, const std::vector<std::uint32_t>& keys, const std::string& owner,
                  Records& records) {
    std::vector<std::uint32_t> present;
    for (std::uint32_t key : keys)
        if (map.Has(key))
            present.push_back(key);
    std::vector<std::uint32_t> blocks = map.GetBlockIds();  // in ascending key order
    for (std::size_t k = 0; k < present.size() && k < blocks.size(); ++k) {
        DM::XmlString reader(false);
        EXPECT_EQ(map.ReadDocument(present[k], reader), StorageResult::Ok) << owner << " key " << present[k];
        records[owner + " key " + std::to_string(present[k])] = {blocks[k], reader.GetText()};
    }
}

// The records of the trace in the bytes; nothing when it does not open.
std::optional<Records> RecordsOf(const Bytes& bytes) {
    DM::Trace trace(std::make_unique<test::MemoryFile>(test::MakeDisk(bytes)));
    if (trace.Open(L"t.ovtrace", false, true) != StorageResult::Ok)
        return std::nullopt;
    Records records;
    {
        DM::TraceLock lock(trace);
        DM::XmlString reader(false);
        EXPECT_EQ(trace.ReadXmlBlock(DM::Trace::kTraceBlockId, reader), StorageResult::Ok);
        records["trace"] = {DM::Trace::kTraceBlockId, reader.GetText()};
        std::vector<std::uint32_t> keys(std::begin(kTraceKeys), std::end(kTraceKeys));
        for (int save = 1; save <= kMostSaves; ++save)
            keys.push_back(kAddedKeys + static_cast<std::uint32_t>(save));
        AddDocuments(trace.GetMetaData(), keys, "trace", records);
        DM::ForEachSignal(trace, [&](DM::Signal& signal) {
            const std::string owner = "signal " + std::to_string(test::DirBlockIdOf(signal));
            AddDocuments(signal.GetMetaData(), {kSignalKey}, owner, records);
        });
    }
    EXPECT_EQ(trace.Close(), StorageResult::Ok);
    return records;
}

std::uint64_t DirectoryOffsetOf(const Bytes& bytes) {
    DM::FileHeader header;
    std::copy(bytes.begin(), bytes.begin() + DM::FileHeader::kSize, header.GetBytes());
    return header.GetDirectoryOffset();
}

struct Repair {
    Bytes repaired;  // empty when the repair failed
    std::string log;
};

Repair Repaired(const Bytes& damaged, const std::filesystem::path& logFolder) {
    auto source = test::MakeDisk(damaged);
    auto target = test::MakeDisk();
    CRepairer repairer(test::kPlaceholderSampleSize, std::make_unique<test::MemoryFile>(source),
                       std::make_unique<test::MemoryFile>(target));
    std::uint32_t result = 0;
    Repair repair;
    {
        test::EnabledLogCategory general(nullptr, logFolder.string());
        CapturedStandardError debugger;
        result = repairer.Start(L"damaged.ovtrace", L"repaired.ovtrace");
        while (result == 0) {
            int percent = 0;
            result = repairer.Step(percent);
        }
        repair.log = debugger.Text();
    }
    EXPECT_EQ(repairer.Close(), 0u);
    EXPECT_EQ(result, CRepairer::kRepairComplete);
    if (result == CRepairer::kRepairComplete)
        repair.repaired = target->bytes;
    return repair;
}

// What a save changes: every record, one small record of the trace, or one
// of the trace's records after the other.
enum class Edit { EveryRecord, OneRecord, OneKeyPerSave };

// A record of the save under key, of a size that varies from save to save
// so that its copies move about the file; a small one for Edit::OneRecord.
void WriteRecord(DM::MetaDataMap& map, std::uint32_t key, int save, Edit edit) {
    DM::XmlString record(true);
    record.OpenElement("Record", true);
    record.WriteInt64Element("Save", save);
    record.WriteInt64Element("Key", key);
    const int varying = (save * 67 + static_cast<int>(key) * 29) % 240;
    const auto padding = static_cast<std::size_t>(edit == Edit::OneRecord ? 10 : 20 + varying);
    const auto letter = static_cast<char>('a' + (save + static_cast<int>(key)) % 26);
    record.WriteTextElement("Padding", std::string(padding, letter).c_str());
    record.CloseElement(true);
    EXPECT_EQ(map.WriteDocument(key, record), StorageResult::Ok);
}

// A session of the trace on the disk, the flush thread held off: each save
// rewrites the records (every fourth save of them all adds one, which changes
// the trace's own record), then commits; the close saves once more.
class Session {
public:
    explicit Session(std::shared_ptr<test::MemoryDisk> disk, Plan plan = {}, Edit edit = Edit::EveryRecord)
        : m_disk(disk),
          m_edit(edit),
          m_course(std::make_shared<Course>()),
          m_trace(FaultyFile(disk, plan, m_course)) {
        EXPECT_EQ(m_trace.Open(L"t.ovtrace", false, true), StorageResult::Ok);
        m_hold.emplace(m_trace);
        EXPECT_EQ(m_trace.Reopen(false), StorageResult::Ok);
    }
    ~Session() {
        m_hold.reset();
        m_trace.Close();
    }

    // Save number save. Every state of the records that the file's header
    // named since is added to saves (a save killed after its header is the
    // file's). False when the process was killed in it.
    bool Save(int save, std::vector<Records>& saves) {
        Begin(save);
        m_trace.BeginSave();
        WriteRecords(save);
        m_trace.Save();
        return End(saves);
    }
    // The records written once more, then the close's save, made as Close
    // makes it while the flush thread still waits (read-only, its cycles
    // change nothing).
    bool Close(int save, std::vector<Records>& saves) {
        Begin(save);
        m_trace.BeginSave();
        WriteRecords(save);
        m_trace.Reopen(true);
        return End(saves);
    }
    const Course& GetCourse() const { return *m_course; }

private:
    void WriteRecords(int save) {
        if (m_edit == Edit::OneRecord || m_edit == Edit::OneKeyPerSave) {
            const std::size_t key = m_edit == Edit::OneRecord ? 0 : static_cast<std::size_t>(save) % 4;
            WriteRecord(m_trace.GetMetaData(), kTraceKeys[key], save, m_edit);
            return;
        }
        for (std::uint32_t key : kTraceKeys)
            WriteRecord(m_trace.GetMetaData(), key, save, m_edit);
        if (save % 4 == 0)
            WriteRecord(m_trace.GetMetaData(), kAddedKeys + static_cast<std::uint32_t>(save), save, m_edit);
        DM::ForEachSignal(m_trace,
                          [&](DM::Signal& signal) { WriteRecord(signal.GetMetaData(), kSignalKey, save, m_edit); });
    }
    void Begin(int save) {
        m_course->save = save;
        m_course->changes = 0;
        m_course->marks = 0;
    }
    bool End(std::vector<Records>& saves) {
        std::optional<Records> records = RecordsOf(m_disk->bytes);
        EXPECT_TRUE(records) << "the file does not open after save " << m_course->save;
        if (records && (saves.empty() || !SameTexts(*records, saves.back())))
            saves.push_back(*records);
        return !m_course->killed;
    }

    std::shared_ptr<test::MemoryDisk> m_disk;
    Edit m_edit;
    std::shared_ptr<Course> m_course;
    DM::Trace m_trace;
    std::optional<DM::TraceLock> m_hold;
};

// What a repair gave: one whole save (its index in the saves), or the last
// save less records it left out and named in the log, none of them from
// another save.
struct Judged {
    int save = -1;  // -1: records of no one save
    std::vector<std::string> leftOut;
    bool onlyWhatTheCutTook = true;  // each record left out lost part of its copy to the cut
};

Judged Judge(const Repair& repair, const std::vector<Records>& saves, const Bytes& uncut,
             std::uint64_t cutAt) {
    Judged judged;
    std::optional<Records> records = repair.repaired.empty() ? std::nullopt : RecordsOf(repair.repaired);
    if (!records)
        return judged;
    for (std::size_t s = saves.size(); s-- > 0;)
        if (SameTexts(saves[s], *records)) {
            judged.save = static_cast<int>(s);
            return judged;
        }
    // Records of the last save that the log names as left out; with the
    // trace's own record, the documents that only it names go too (the
    // repair writes it anew).
    std::optional<DM::BlockDirectory> directory = test::DirectoryOf(uncut);
    auto told = [&](const Record& record) {
        return repair.log.find("Repair: the record of block " + std::to_string(record.block) + " is left out") !=
               std::string::npos;
    };
    auto cutTookPartOf = [&](const Record& record) {
        if (!directory)
            return false;
        auto listed = std::find_if(directory->blocks.begin(), directory->blocks.end(),
                                   [&](const DM::DirectoryEntry& entry) { return entry.id == record.block; });
        if (listed == directory->blocks.end())
            return false;
        std::optional<DM::BlockHeader> header = DM::BlockHeader::Decode(uncut.data() + listed->offset);
        return header && listed->offset + header->GetExtent() > cutAt;
    };
    const Records& last = saves.back();
    const bool traceRecordLeftOut = told(last.at("trace"));
    // The trace's own record as the repair leaves it when it keeps it: less
    // its entries of the documents left out.
    std::string traceRecordKept = last.at("trace").text;
    for (const auto& [name, record] : last) {
        const std::string entryEnd = ">" + std::to_string(record.block) + "</MetaDataBlockId>";
        if (const std::size_t at = traceRecordKept.find(entryEnd); name != "trace" && told(record) &&
                                                                   at != std::string::npos) {
            const std::size_t lineStart = traceRecordKept.rfind('\n', at) + 1;
            traceRecordKept.erase(lineStart, traceRecordKept.find('\n', at) + 1 - lineStart);
        }
    }
    for (const auto& [name, record] : last) {
        auto kept = records->find(name);
        const bool namedByTraceRecord = name != "trace" && name.rfind("trace", 0) == 0;
        if (name == "trace" && traceRecordLeftOut)
            judged.onlyWhatTheCutTook = judged.onlyWhatTheCutTook && cutTookPartOf(record);
        else if (kept != records->end() && kept->second.text == record.text)
            continue;
        else if (name == "trace" && kept != records->end() && kept->second.text == traceRecordKept)
            continue;
        else if (kept == records->end() && told(record))
            judged.onlyWhatTheCutTook = judged.onlyWhatTheCutTook && cutTookPartOf(record);
        else if (kept == records->end() && traceRecordLeftOut && namedByTraceRecord)
            ;
        else
            return judged;
        judged.leftOut.push_back(name);
    }
    for (const auto& [name, record] : *records)
        if (!last.contains(name))
            return judged;
    judged.save = static_cast<int>(saves.size()) - 1;
    return judged;
}

class StaleCopies : public test::TraceFolder {
protected:
    // A trace of two signals saved often, so that its free space is spread
    // over the file and each save's copies go into it.
    Bytes WornTrace(std::vector<Records>& saves) {
        const std::wstring path = PathOf("original.ovtrace");
        {
            test::SampleTraceFile file(path);
            for (int s = 0; s < 2; ++s) {
                std::size_t signal = file.AddSignal();
                for (int b = 0; b < 3; ++b)
                    file.Append(signal, test::Int32Block(100 * b, 1000 * b + s, 10, 100, s + 1));
            }
            file.Close();
        }
        const std::vector<char> bytes = test::FileBytes(path);
        auto disk = test::MakeDisk(Bytes(bytes.begin(), bytes.end()));
        {
            Session session(disk);
            for (int save = 1; save <= kWornSaves; ++save)
                session.Save(save, saves);
            session.Close(kWornSaves + 1, saves);
        }
        return disk->bytes;
    }

    // The repairs of the file cut one byte into its directory and one byte
    // before it: each the last save of saves or the one before, whole, or
    // the last one less records whose copy the cut took part of. The counts
    // of each outcome go to counts.
    struct Counts {
        int whole = 0;
        int lessCutRecords = 0;
        int lessToldRecords = 0;
        int mixed = 0;

        std::string Text() const {
            return std::to_string(whole) + " whole, " + std::to_string(lessCutRecords) +
                   " less what the cut took, " + std::to_string(lessToldRecords) + " less other records told, " +
                   std::to_string(mixed) + " mixed";
        }
    };
    // newestOnly: the file's last save is the only whole one to expect (the
    // commit after it was killed before its header).
    void ExpectCutsRepairIntoOneSave(const Bytes& bytes, const std::vector<Records>& saves, Counts& counts,
                                     bool newestOnly = false) {
        const int oldest = static_cast<int>(saves.size()) - (newestOnly ? 1 : 2);
        const std::uint64_t directory = DirectoryOffsetOf(bytes);
        const struct {
            const char* what;
            std::uint64_t at;
        } cuts[] = {{"cut one byte into the directory", directory + 1},
                    {"cut one byte before the directory", directory - 1}};
        for (const auto& cut : cuts) {
            SCOPED_TRACE(cut.what);
            const Bytes left(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut.at));
            const Repair repair = Repaired(left, m_folder);
            const Judged judged = Judge(repair, saves, bytes, cut.at);
            EXPECT_GE(judged.save, oldest) << "records of no one save, or of one too old";
            if (judged.save < 0)
                ++counts.mixed;
            else if (judged.leftOut.empty())
                ++counts.whole;
            else if (judged.onlyWhatTheCutTook)
                ++counts.lessCutRecords;
            else
                ++counts.lessToldRecords;
        }
    }

    static constexpr int kWornSaves = 30;
};

TEST_F(StaleCopies, ACutAfterAKillOrAFailedMarkRepairsIntoOneWholeSave) {
    std::vector<Records> worn;
    const Bytes original = WornTrace(worn);

    const struct {
        const char* what;
        Fault fault;
        // FailMark: the mark writes that fail in turn; KillAt: 0, a kill
        // before each change of the save up to its header; FailMarksFrom:
        // the saves after the first failing one in which the kill comes.
        int marks;
        bool cleanSessionAfter;
        Edit edit = Edit::EveryRecord;
    } sequences[] = {
        {"killed between a commit's header and its marks", Fault::KillAfterHeader, 1, false},
        {"killed there, then a clean session of two saves", Fault::KillAfterHeader, 1, true},
        {"a mark write failing once", Fault::FailMark, 3, false},
        {"every mark write failing, then killed after a later header", Fault::FailMarksFrom, 3, false,
         Edit::OneKeyPerSave},
        {"killed at a write of a commit before its header", Fault::KillAt, 0, false},
        {"killed before a header, then a clean session of two saves", Fault::KillAt, 0, true},
    };
    constexpr int kSaves = 7;  // the last one the close
    for (const auto& sequence : sequences) {
        Counts counts;
        for (int faulted = 1; faulted <= kSaves; ++faulted) {
            for (int nth = 1; sequence.fault == Fault::KillAt || nth <= sequence.marks; ++nth) {
                if (sequence.fault == Fault::FailMarksFrom && faulted + nth > kSaves)
                    break;
                SCOPED_TRACE(std::string(sequence.what) + " in save " + std::to_string(faulted) + ", fault " +
                             std::to_string(nth));
                auto disk = test::MakeDisk(original);
                std::vector<Records> saves = {worn.back()};
                bool beforeHeader = false;
                {
                    Session session(disk, {sequence.fault, faulted, static_cast<std::uint64_t>(nth)}, sequence.edit);
                    bool alive = true;
                    for (int save = 1; save < kSaves && alive; ++save)
                        alive = session.Save(save, saves);
                    if (alive)
                        session.Close(kSaves, saves);
                    const Course& course = session.GetCourse();
                    // Kills from the header on are the rows above.
                    if (sequence.fault == Fault::KillAt && (!course.killed || course.headerWritten))
                        break;
                    ASSERT_TRUE(course.faulted);
                    beforeHeader = sequence.fault == Fault::KillAt;
                }
                if (sequence.cleanSessionAfter) {
                    // Small edits: most of what the killed commit gave up
                    // stays where it lies.
                    Session clean(disk, {}, Edit::OneRecord);
                    ASSERT_TRUE(clean.Save(kSaves + 1, saves));
                    ASSERT_TRUE(clean.Save(kSaves + 2, saves));
                    ASSERT_TRUE(clean.Close(kSaves + 3, saves));
                    beforeHeader = false;
                }
                ExpectCutsRepairIntoOneSave(disk->bytes, saves, counts, beforeHeader);
                if (beforeHeader) {
                    SCOPED_TRACE("the file as left");
                    const Judged asLeft = Judge(Repaired(disk->bytes, m_folder), saves, disk->bytes,
                                                disk->bytes.size());
                    EXPECT_EQ(asLeft.save, static_cast<int>(saves.size()) - 1);
                    EXPECT_TRUE(asLeft.leftOut.empty());
                }
            }
        }
        RecordProperty(sequence.what, counts.Text());
        EXPECT_EQ(counts.lessToldRecords, 0) << sequence.what << ": " << counts.Text();
    }
}

// A kill before each change of the file that a save of a worn trace makes
// (its blocks into free space, its directory, header, marks and cut): the
// file as left repairs into the last save or the one being saved. Once the
// header is written, a cut of the file at its directory does too.
TEST_F(StaleCopies, AKillAtAnyPointOfACommitRepairsIntoOneWholeSave) {
    std::vector<Records> worn;
    const Bytes original = WornTrace(worn);
    constexpr int kFaulted = 3;
    std::uint64_t changes = 0;
    {
        std::vector<Records> saves;
        Session session(test::MakeDisk(original));
        for (int save = 1; save <= kFaulted; ++save)
            ASSERT_TRUE(session.Save(save, saves));
        changes = session.GetCourse().changes;
    }
    ASSERT_GT(changes, 10u);

    Counts counts;
    for (std::uint64_t change = 1; change <= changes; ++change) {
        SCOPED_TRACE("killed before change " + std::to_string(change));
        auto disk = test::MakeDisk(original);
        std::vector<Records> saves = {worn.back()};
        bool headerWritten = false;
        {
            Session session(disk, {Fault::KillAt, kFaulted, change});
            for (int save = 1; save <= kFaulted; ++save)
                if (!session.Save(save, saves))
                    break;
            ASSERT_TRUE(session.GetCourse().killed);
            headerWritten = session.GetCourse().headerWritten;
        }
        const Repair repair = Repaired(disk->bytes, m_folder);
        const Judged judged = Judge(repair, saves, disk->bytes, disk->bytes.size());
        const int oldest = static_cast<int>(saves.size()) - (headerWritten ? 2 : 1);
        EXPECT_GE(judged.save, oldest) << "the file as left";
        EXPECT_TRUE(judged.leftOut.empty());
        if (headerWritten)
            ExpectCutsRepairIntoOneSave(disk->bytes, saves, counts);
    }
    RecordProperty("cuts after the header", counts.Text());
}

}  // namespace
}  // namespace stale_copies_repair_test

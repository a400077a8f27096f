// The end of phase 3 of the repair: data blocks that name their signal but
// that no time block names. A shared time block names its users only in its
// reference list, and a file cut short may have lost the list while the time
// block and the data blocks survived. A data block holds nothing of its place
// but its signal and its samples, so it is placed only where the file proves
// that place:
//
//   1. a copy of the signal's directory, live or deleted, that lists it (a
//      data block keeps its first sample index for good);
//   2. else the order of the signal's data blocks: a signal's data blocks are
//      made in the order of its samples, so those between two placed pairs
//      hold the samples between them, in the order of their ids. Only where
//      they fill that stretch exactly does each one's first index follow: a
//      stretch with room to spare may have lost any of its blocks, and the
//      place of every block after a lost one is unknown.
//
// Either way the pair needs a shared time block that starts at that index
// with as many stamps as the data block holds samples, whose times fit
// between its neighbours, and that the file ties to the signal
// (RepairTimeSharing.h): a time block of the same index and size belongs as
// well to another source, or to a signal of the same source sampled at other
// instants. Where several fit, only if their stamps are equal. A signal whose
// placed pairs do not follow the order of their ids gets no placement by
// order. What stays unplaced is left out, counted and logged.
#include <algorithm>
#include <cstring>

#include "foundation/Log.h"
#include "storage/common/LittleEndian.h"
#include "storage/repair/Repairer.h"
#include "storage/trace/DecodeVaryingSampleSizes.h"
#include "storage/trace/SignalBlockFormat.h"

namespace {

// The stamps of a time block, its end slot left out.
std::optional<std::vector<std::uint8_t>> StampsOf(DM::BlockFile& file, std::uint32_t id) {
    DM::BlockData time(0, 0);
    if (file.ReadBlock(id, time) != DM::StorageResult::Ok)
        return std::nullopt;
    std::optional<DM::TimeBlockHead> head = DM::TimeBlockHead::Read(time.GetData(), time.GetSize());
    if (!head)
        return std::nullopt;
    return std::vector<std::uint8_t>(time.GetData() + head->size - 8, time.GetData() + time.GetSize() - DM::kStampSize);
}

}  // namespace

// One signal per step; the step after the last writes the lists of the shared
// time blocks that got users and leaves out what stayed unplaced.
std::uint32_t CRepairer::PlaceNextSignal() {
    if (m_nextUnclaimed == m_unclaimed.end()) {
        m_placing = false;
        if (std::uint32_t written = WriteListsOfPlacedBlocks(); written != 0)
            return written;
        if (std::uint32_t left = LeaveOutUnplaced(); left != 0)
            return left;
        return kRepairComplete;
    }
    auto& [dirBlockId, unclaimed] = *m_nextUnclaimed++;
    return PlaceInSignal(dirBlockId, unclaimed);
}

std::uint32_t CRepairer::PlaceInSignal(std::uint32_t dirBlockId, std::vector<UnclaimedData>& unclaimed) {
    if (std::uint32_t placed = PlaceByDirectoryCopies(dirBlockId, unclaimed); placed != 0)
        return placed;
    return PlaceByIdOrder(dirBlockId, unclaimed);
}

// The samples the data block holds, when they are whole in the signal's
// layout; nothing when they cannot be counted.
std::optional<std::uint32_t> CRepairer::SamplesHeldExactly(const UnclaimedData& data, std::uint32_t dirBlockId) {
    auto layout = m_layouts.find(dirBlockId);
    if (layout == m_layouts.end())
        return std::nullopt;
    if (!layout->second.varying) {
        std::uint32_t size = layout->second.size;
        if (size == 0 || data.bytes % size != 0)
            return std::nullopt;
        return data.bytes / size;
    }
    DM::BlockData block(0, 0);
    if (m_target.ReadBlock(data.id, block) != DM::StorageResult::Ok || block.GetSize() < DM::kDataBlockHeadSize)
        return std::nullopt;
    std::vector<std::uint32_t> sizes;
    std::vector<std::uint32_t> offsets;
    const std::uint8_t* samples = block.GetData() + DM::kDataBlockHeadSize;
    std::uint32_t whole = CountWholeVaryingSamples(samples, data.bytes, 0xFFFFFFFFu);
    if (whole == 0 || DecodeVaryingSampleSizes(samples, data.bytes, whole, sizes, offsets) != DM::StorageResult::Ok ||
        offsets.back() + std::uint64_t{sizes.back()} != data.bytes)
        return std::nullopt;
    return whole;
}

// 1. Where a copy of the directory put a data block.
std::uint32_t CRepairer::PlaceByDirectoryCopies(std::uint32_t dirBlockId, std::vector<UnclaimedData>& unclaimed) {
    std::erase_if(unclaimed, [&](const UnclaimedData& data) {
        auto before = m_placedBefore.find(data.id);
        std::optional<std::uint32_t> count = SamplesHeldExactly(data, dirBlockId);
        if (before == m_placedBefore.end() || before->second.contradicted || !count)
            return false;
        std::optional<DM::RepairBlockRecord> record = ChooseSharedTimeBlock(
            dirBlockId, before->second.firstIndex, *count, before->second.firstTime, before->second.timeBlockId);
        if (!record)
            return false;
        record->dataBlockId = data.id;
        if (!FitsAmong(dirBlockId, *record))
            return false;
        Place(dirBlockId, *record);
        return true;
    });
    return 0;
}

// 2. By the order of the signal's data blocks, run by run: the unclaimed
// blocks whose ids lie between those of two neighbouring placed pairs.
std::uint32_t CRepairer::PlaceByIdOrder(std::uint32_t dirBlockId, std::vector<UnclaimedData>& unclaimed) {
    static const RecordsByIndex kNone;
    auto found = m_directories.find(dirBlockId);
    const RecordsByIndex& records = found != m_directories.end() ? found->second : kNone;
    std::vector<const DM::RepairBlockRecord*> pairs;
    for (const auto& [index, record] : records) {
        if (!pairs.empty() && pairs.back()->dataBlockId >= record.dataBlockId)
            return 0;  // made in another order: the ids tell nothing
        pairs.push_back(&record);
    }
    std::sort(unclaimed.begin(), unclaimed.end(),
              [](const UnclaimedData& a, const UnclaimedData& b) { return a.id < b.id; });
    std::vector<std::uint32_t> placed;
    std::size_t next = 0;  // the first pair with a larger id than the run
    std::vector<UnclaimedData> run;
    auto placeRun = [&]() -> std::uint32_t {
        if (run.empty())
            return 0;
        const DM::RepairBlockRecord* before = next > 0 ? pairs[next - 1] : nullptr;
        const DM::RepairBlockRecord* after = next < pairs.size() ? pairs[next] : nullptr;
        std::int64_t first = before != nullptr ? before->firstIndex + before->count : 0;
        std::optional<std::int64_t> end;
        if (after != nullptr) {
            end = after->firstIndex;
        } else if (auto samples = m_signalSamples.find(dirBlockId); samples != m_signalSamples.end()) {
            end = samples->second;
        }
        std::uint32_t result = PlaceRun(dirBlockId, run, first, end, placed);
        run.clear();
        return result;
    };
    for (const UnclaimedData& data : unclaimed) {
        std::size_t at = next;
        while (at < pairs.size() && pairs[at]->dataBlockId < data.id)
            ++at;
        if (at != next) {
            if (std::uint32_t result = placeRun(); result != 0)
                return result;
            next = at;
        }
        run.push_back(data);
    }
    if (std::uint32_t result = placeRun(); result != 0)
        return result;
    std::erase_if(unclaimed, [&](const UnclaimedData& data) {
        return std::find(placed.begin(), placed.end(), data.id) != placed.end();
    });
    return 0;
}

// Places a run of unclaimed data blocks (by ascending id) into the samples
// from firstIndex up to endIndex (unknown: up to the signal's end), when they
// fill them exactly: each block then starts where the one before ends.
std::uint32_t CRepairer::PlaceRun(std::uint32_t dirBlockId, const std::vector<UnclaimedData>& run,
                                  std::int64_t firstIndex, std::optional<std::int64_t> endIndex,
                                  std::vector<std::uint32_t>& placed) {
    std::vector<std::uint32_t> counts;
    std::int64_t total = 0;
    for (const UnclaimedData& data : run) {
        std::optional<std::uint32_t> count = SamplesHeldExactly(data, dirBlockId);
        if (!count)
            return 0;  // a block of unknown size: no place follows from the order
        counts.push_back(*count);
        total += *count;
    }
    if (!endIndex || firstIndex + total != *endIndex)
        return 0;
    for (std::size_t k = 0; k < run.size(); firstIndex += counts[k++]) {
        std::optional<DM::RepairBlockRecord> record =
            ChooseSharedTimeBlock(dirBlockId, firstIndex, counts[k], std::nullopt, 0);
        if (!record)
            continue;  // no time block the file ties to the signal: the others keep their places
        record->dataBlockId = run[k].id;
        if (!FitsAmong(dirBlockId, *record))
            continue;
        Place(dirBlockId, *record);
        placed.push_back(run[k].id);
    }
    return 0;
}

// What the file shows of which signals use which time blocks: the users the
// surviving lists name (the directory copies are noted by the scan), and the
// "Source" records, whose signals a group must not mix.
void CRepairer::NoteTimeSharing() {
    for (const auto& [dirBlockId, records] : m_directories)
        for (const auto& [index, record] : records)
            if (record.IsShared())
                m_timeSharing.NoteUse(dirBlockId, record.timeBlockId);
    for (const auto& [dirBlockId, sourceId] : m_sourceOf)
        m_timeSharing.NoteSource(dirBlockId, sourceId);
}

// The shared time block for count samples of a signal from firstIndex on
// (starting at firstTime when known): the preferred one if it fits, else any
// that fits, as long as all that fit hold the same stamps. Only time blocks
// that the file ties to the signal fit.
std::optional<DM::RepairBlockRecord> CRepairer::ChooseSharedTimeBlock(std::uint32_t dirBlockId,
                                                                      std::int64_t firstIndex, std::uint32_t count,
                                                                      std::optional<std::int64_t> firstTime,
                                                                      std::uint32_t preferred) {
    std::vector<const DM::RepairBlockRecord*> fitting;
    auto [begin, end] = m_sharedTimeBlocks.equal_range(firstIndex);
    for (auto it = begin; it != end; ++it) {
        const DM::RepairBlockRecord& time = it->second;
        if (time.count != count || (firstTime && time.firstTime != *firstTime) ||
            !m_timeSharing.Ties(dirBlockId, time.timeBlockId))
            continue;
        if (time.timeBlockId == preferred)
            return time;
        fitting.push_back(&time);
    }
    if (fitting.empty())
        return std::nullopt;
    std::optional<std::vector<std::uint8_t>> stamps = StampsOf(m_target, fitting.front()->timeBlockId);
    for (std::size_t k = 1; k < fitting.size() && stamps; ++k)
        if (StampsOf(m_target, fitting[k]->timeBlockId) != stamps)
            return std::nullopt;
    if (!stamps)
        return std::nullopt;
    return **std::min_element(fitting.begin(), fitting.end(),
                              [](const auto* a, const auto* b) { return a->timeBlockId < b->timeBlockId; });
}

// Whether the pair takes samples no pair of the signal's records takes, at
// times between its neighbours'.
bool CRepairer::FitsAmong(std::uint32_t dirBlockId, const DM::RepairBlockRecord& record) const {
    auto found = m_directories.find(dirBlockId);
    if (found == m_directories.end())
        return true;
    const RecordsByIndex& records = found->second;
    auto after = records.lower_bound(record.firstIndex);
    if (after != records.end() &&
        (after->first < record.firstIndex + record.count || after->second.firstTime < record.lastTime))
        return false;
    if (after != records.begin()) {
        const DM::RepairBlockRecord& before = std::prev(after)->second;
        if (before.firstIndex + before.count > record.firstIndex || before.lastTime > record.firstTime)
            return false;
    }
    return true;
}

void CRepairer::Place(std::uint32_t dirBlockId, const DM::RepairBlockRecord& record) {
    m_records[record.dataBlockId] = record;
    m_directories[dirBlockId][record.firstIndex] = record;
    m_restoredTimeBlocks.erase(record.timeBlockId);
    m_restoredTimeBlocks.erase(record.listId);
    m_placedShared.insert(record.timeBlockId);
}

// A shared time block that got users by placement lists them: its list, kept
// where it survived and written anew where it was lost, under the id its
// time block names.
std::uint32_t CRepairer::WriteListsOfPlacedBlocks() {
    std::map<std::uint32_t, std::vector<std::uint32_t>> users;  // by time block
    for (const auto& [dataBlockId, record] : m_records)
        if (m_placedShared.contains(record.timeBlockId))
            users[record.timeBlockId].push_back(dataBlockId);
    for (const auto& [timeBlockId, placedUsers] : users) {
        std::uint32_t listId = m_records[placedUsers.front()].listId;
        auto written = m_writtenBlocks.find(listId);
        if (listId == 0 || (written != m_writtenBlocks.end() && written->second != DM::kBlockTypeTimeBlockList))
            continue;  // the id names another kind of block: the users stay unlisted
        std::vector<std::uint32_t> ids;
        DM::BlockData list(0, 0);
        if (written != m_writtenBlocks.end() && m_target.ReadBlock(listId, list) == DM::StorageResult::Ok)
            for (std::uint32_t at = 0; at + 4 <= list.GetSize(); at += 4)
                ids.push_back(DM::LoadLe32(list.GetData() + at));
        for (std::uint32_t user : placedUsers)
            if (std::find(ids.begin(), ids.end(), user) == ids.end())
                ids.push_back(user);
        DM::BlockData rebuilt(DM::kBlockTypeTimeBlockList, DM::kCompressionZstd);
        rebuilt.SetId(listId);
        std::uint8_t* bytes = rebuilt.Resize(static_cast<std::uint32_t>(ids.size() * 4));
        for (std::size_t k = 0; k < ids.size(); ++k)
            DM::StoreLe32(bytes + 4 * k, ids[k]);
        m_writtenBlocks[listId] = DM::kBlockTypeTimeBlockList;
        if (DM::StorageResult result = m_target.WriteBlock(rebuilt); result != DM::StorageResult::Ok)
            return Code(result);
    }
    return 0;
}

// What no placement took leaves the file, told in the log and the report.
std::uint32_t CRepairer::LeaveOutUnplaced() {
    for (const auto& [dirBlockId, unclaimed] : m_unclaimed) {
        for (const UnclaimedData& data : unclaimed) {
            std::optional<std::uint32_t> count = SamplesHeldExactly(data, dirBlockId);
            // A failure to delete leaves only waste.
            LeaveOutDataBlock(data.id, dirBlockId, count.value_or(0), LeftOutReason::Unplaced);
        }
    }
    return 0;
}

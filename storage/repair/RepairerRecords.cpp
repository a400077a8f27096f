// Phases 2 and 3 of the repair: a record of every block pair from the time
// blocks found, and the data blocks grouped by the directory they name (those
// that no time block names are placed in RepairerPlacement.cpp).
#include "storage/common/LittleEndian.h"
#include "storage/repair/Repairer.h"
#include "storage/trace/SignalBlockFormat.h"

namespace {

// The smallest time block that holds one sample: a 12-byte head, a stamp and
// the end slot.
constexpr std::uint32_t kSmallestTimeBlock = DM::kShortTimeHeadSize + 2 * DM::kStampSize;

}  // namespace

// ---- Phase 2: block records from the time blocks ------------------------------------

std::uint32_t CRepairer::CollectTimeBlocks(int& percent) {
    std::uint32_t id = 0;
    std::uint32_t type = 0;
    if (!NextWalkedBlock(percent, 75, 5, id, type))
        return kRepairComplete;
    if (type != DM::kBlockTypeOwnTime && type != DM::kBlockTypeSharedTime)
        return 0;
    return CollectTimeBlock(id);
}

std::uint32_t CRepairer::CollectTimeBlock(std::uint32_t id) {
    DM::BlockData time(0, 0);
    if (DM::StorageResult read = m_target.ReadBlock(id, time); read != DM::StorageResult::Ok)
        return Code(read);
    std::optional<DM::TimeBlockHead> head = DM::TimeBlockHead::Read(time.GetData(), time.GetSize());
    if (time.GetSize() < kSmallestTimeBlock || !head)
        return 0;
    DM::RepairBlockRecord record;
    record.count = head->SampleCount(time.GetSize());
    const std::uint8_t* stamps = time.GetData() + head->size;
    record.firstTime = DM::StampTime(static_cast<std::int64_t>(DM::LoadLe64(stamps)));
    record.lastTime =
        DM::StampTime(static_cast<std::int64_t>(DM::LoadLe64(stamps + (record.count - 1) * DM::kStampSize)));
    record.firstIndex = head->firstIndex;
    record.timeBlockId = id;
    // The users: the owning data block, or every data block of the list.
    std::vector<std::uint32_t> users;
    if (time.GetType() == DM::kBlockTypeSharedTime) {
        record.listId = head->referenceWord;
        // A candidate for the data blocks that no list names any more.
        if (record.firstIndex >= 0)
            m_sharedTimeBlocks.emplace(record.firstIndex, record);
        DM::BlockData list(0, 0);
        if (m_target.ReadBlock(record.listId, list) != DM::StorageResult::Ok ||
            list.GetType() != DM::kBlockTypeTimeBlockList || list.GetSize() < 4)
            return 0;
        for (std::uint32_t at = 0; at + 4 <= list.GetSize(); at += 4)
            users.push_back(DM::LoadLe32(list.GetData() + at));
    } else {
        users.push_back(head->referenceWord);
    }
    for (std::uint32_t user : users) {
        if (user == 0)
            continue;  // names no block
        record.dataBlockId = user;
        KeepRecord(record);
    }
    return 0;
}

// Where two time blocks claim one data block, a shared one wins over an own
// one, and of two shared ones the one with the smaller list.
void CRepairer::KeepRecord(const DM::RepairBlockRecord& record) {
    auto [kept, inserted] = m_records.try_emplace(record.dataBlockId, record);
    if (inserted)
        return;
    const DM::RepairBlockRecord& existing = kept->second;
    bool replace = record.IsShared() ? !existing.IsShared() || record.listId < existing.listId : !existing.IsShared();
    if (replace)
        kept->second = record;
}

// ---- Phase 3: data blocks grouped by directory ---------------------------------------

std::uint32_t CRepairer::GroupDataBlocks(int& percent) {
    if (m_placing) {
        percent = 85;
        return PlaceNextSignal();
    }
    std::uint32_t id = 0;
    std::uint32_t type = 0;
    if (!NextWalkedBlock(percent, 80, 5, id, type)) {
        // Then the data blocks that no time block names, a signal per step.
        percent = 85;
        m_placing = true;
        CollectSampleLayouts();
        NoteTimeSharing();
        m_nextUnclaimed = m_unclaimed.begin();
        return 0;
    }
    if (type != DM::kBlockTypeSampleData)
        return 0;
    return GroupDataBlock(id);
}

std::uint32_t CRepairer::GroupDataBlock(std::uint32_t id) {
    DM::BlockData data(0, 0);
    if (DM::StorageResult read = m_target.ReadBlock(id, data); read != DM::StorageResult::Ok)
        return Code(read);
    auto found = m_records.find(id);
    std::uint32_t dirBlockId = data.GetSize() >= DM::kDataBlockHeadSize ? DM::LoadLe32(data.GetData()) : 0;
    // A directory id that another kind of block holds cannot become one.
    auto named = m_writtenBlocks.find(dirBlockId);
    bool dirUsable = dirBlockId != 0 &&
                     (named == m_writtenBlocks.end() || named->second == DM::kBlockTypeSignalDirectory);
    if (found == m_records.end() && dirUsable) {
        // Its time block's list may be lost: placed later by what the blocks hold.
        m_unclaimed[dirBlockId].push_back({id, data.GetSize() - DM::kDataBlockHeadSize});
        return 0;
    }
    // Nothing can refer to a data block without a signal or a place; a
    // failure to delete it leaves only waste.
    if (!dirUsable) {
        LeaveOutDataBlock(id, dirBlockId, found != m_records.end() ? found->second.count : 0,
                          LeftOutReason::NoDirectory);
        return 0;
    }
    const DM::RepairBlockRecord& record = found->second;
    if (record.firstIndex < 0) {
        LeaveOutDataBlock(id, dirBlockId, record.count, LeftOutReason::OutOfPlace);
        return 0;
    }
    m_restoredTimeBlocks.erase(record.timeBlockId);
    if (record.IsShared())
        m_restoredTimeBlocks.erase(record.listId);
    if (!m_directories[dirBlockId].try_emplace(record.firstIndex, record).second)
        return DiscardRecord(dirBlockId, record, LeftOutReason::Overlapping);  // a second pair for the same samples
    return 0;
}

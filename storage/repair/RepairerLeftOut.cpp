// Data blocks that the repair found whole but does not put back: each is
// counted for the report (IRepairJob::GetUnplaced) and, by signal and why,
// written to the log once no more can follow.
#include "foundation/Log.h"
#include "storage/repair/Repairer.h"

const wchar_t* CRepairer::Why(LeftOutReason why) {
    switch (why) {
    case LeftOutReason::Unplaced: return L"no time block names them, and their blocks do not tell where they stand";
    case LeftOutReason::NoDirectory: return L"the directory block they name is no signal's directory";
    case LeftOutReason::Overlapping: return L"their samples overlap those of another block pair of the signal";
    case LeftOutReason::OutOfPlace: return L"their sample index or time does not fit among the signal's samples";
    case LeftOutReason::NoWholeSample: break;
    }
    return L"they hold no whole sample";
}

std::uint32_t CRepairer::LeaveOutDataBlock(std::uint32_t dataBlockId, std::uint32_t dirBlockId, std::uint64_t samples,
                                           LeftOutReason why) {
    if (!m_writtenBlocks.contains(dataBlockId))
        return 0;  // gone already
    Unplaced& told = m_leftOut[{why, dirBlockId}];
    ++told.dataBlocks;
    told.samples += samples;
    ++m_unplaced.dataBlocks;
    m_unplaced.samples += samples;
    return DeleteWrittenBlock(dataBlockId);
}

void CRepairer::LogLeftOut() const {
    for (const auto& [key, told] : m_leftOut) {
        const auto& [why, dirBlockId] = key;
        LogMessage(CAT_GENERAL, L"Repair: %u data blocks (%llu samples) of the signal with directory block %u left out: %s",
                   static_cast<unsigned>(told.dataBlocks), static_cast<unsigned long long>(told.samples), dirBlockId,
                   Why(why));
    }
}

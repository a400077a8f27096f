// Which copies stand for the last commit when the source's header names no
// sound directory: a directory torn in its commit's header write, or a file
// cut short. Where a live directory found by the scan lists only whole
// copies, its state is taken whole. Without one, the scan's rule holds (of
// two live copies the later one in the file), but never for a record whose
// later copy the file's end cuts short: its older copies are of another
// save, so it is left out, and told.
#include <algorithm>
#include <limits>

#include "foundation/Log.h"
#include "storage/repair/Repairer.h"

// A live directory whose every listed copy is whole stands for the last
// commit: its copies replace the later ones the scan took, and what it does
// not list counts as a copy written after it. Such directories are those of
// a commit whose header was torn and of the one before, or, in a file cut at
// its directory, the list of the records a commit wrote and the directory of
// the commit before, while that commit's marks are not all written: each is
// one whole save (a list names the copies of the records it changed; the
// other records have one live copy); the one that lists the newer ids wins.
std::uint32_t CRepairer::TakeWholeLiveDirectory() {
    const LiveDirectory* chosen = nullptr;
    std::uint32_t chosenNewest = 0;
    try {
        for (const LiveDirectory& directory : m_liveDirectories) {
            std::uint32_t newest = 0;
            for (const DM::DirectoryEntry& entry : directory.blocks)
                newest = std::max(newest, entry.id);
            if ((chosen == nullptr || newest >= chosenNewest) && ListsWholeCopies(directory.blocks)) {
                chosen = &directory;
                chosenNewest = newest;
            }
        }
    } catch (io::FileException* exception) {
        delete exception;
        return kSourceReadFailed;
    }
    if (chosen == nullptr)
        return 0;
    for (const DM::DirectoryEntry& entry : chosen->blocks) {
        m_committedCopies[entry.id] = entry.offset;
        auto taken = m_writtenFrom.find(entry.id);
        if (taken == m_writtenFrom.end() || taken->second != entry.offset)
            m_listedCopies.push_back(entry.offset);
    }
    m_hasCommit = true;
    for (const auto& [id, offset] : m_writtenFrom) {
        auto written = m_writtenBlocks.find(id);
        // As a copy written after the commit, a time block stays only where
        // it is used.
        if (!m_committedCopies.contains(id) && written != m_writtenBlocks.end() &&
            IsTimeBlockType(written->second))
            m_restoredTimeBlocks.insert(id);
    }
    return 0;
}

// Whether a whole copy of each listed block lies where the directory says.
// A copy the scan did not take as live counts too, whatever its mark: the
// file marks the copies of the commit before only after the header of the
// next, and the directory that lists them last.
bool CRepairer::ListsWholeCopies(const std::vector<DM::DirectoryEntry>& blocks) {
    for (const DM::DirectoryEntry& entry : blocks) {
        auto found = std::lower_bound(m_liveCopies.begin(), m_liveCopies.end(),
                                      std::pair<std::uint64_t, std::uint32_t>{entry.offset, 0});
        if (found != m_liveCopies.end() && found->first == entry.offset && found->second == entry.id)
            continue;
        m_chunk.clear();  // read from the file alone
        m_chunkStart = 0;
        if (!CheckBlockHeader(entry.offset, true) || m_header.id != entry.id)
            return false;
    }
    return true;
}

// A live record whose block the end of the file cuts short, in a file
// without a commit to go by.
void CRepairer::NoteRecordCutShort(std::uint64_t offset) {
    if (!m_hasCommit && m_cutShort && m_cutShort->mark == DM::BlockHeader::kLiveMark &&
        m_cutShort->type == DM::kBlockTypeXml && m_cutShort->id != DM::BlockFile::kDirectoryId)
        m_recordsCutShort[m_cutShort->id] = offset;
}

// The records whose latest copy in the file the file's end cuts short: no
// earlier copy of them comes back.
std::uint32_t CRepairer::LeaveOutRecordsCutShort() {
    for (const auto& [id, offset] : m_recordsCutShort) {
        auto taken = m_writtenFrom.find(id);
        if (taken != m_writtenFrom.end() && taken->second > offset)
            continue;  // a whole copy lies behind it
        bool olderLeftOut = false;
        auto queued = m_queuedCopies.lower_bound({id, 0, std::numeric_limits<std::uint64_t>::max()});
        while (queued != m_queuedCopies.end() && queued->id == id) {
            queued = m_queuedCopies.erase(queued);
            olderLeftOut = true;
        }
        if (taken != m_writtenFrom.end()) {
            m_writtenFrom.erase(taken);
            olderLeftOut = true;
            if (std::uint32_t deleted = DeleteWrittenBlock(id); deleted != 0)
                return deleted;
        }
        LogMessage(CAT_GENERAL,
                   L"Repair: the record of block %u is left out: the end of the file cuts its newest copy "
                   L"short%s",
                   id, olderLeftOut ? L", and its older copies are of an earlier save" : L"");
    }
    return 0;
}

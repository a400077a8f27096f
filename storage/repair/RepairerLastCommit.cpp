// Which copies stand for the last commit when the source's header names no
// sound directory. A sound header whose directory is lost (a file cut at
// its directory): the records come from the lists of records that name it
// (TakeRecordsOfHeaderCommit). A header torn in its commit's header write:
// where a live directory found by the scan lists only whole copies, its
// state is taken whole. A file never committed: the scan's rule holds (of
// two live copies the later one in the file), but never for a record whose
// later copy the file's end cuts short: its older copies are of another
// save, so it is left out, and told.
#include <algorithm>
#include <limits>
#include <set>
#include <utility>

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
        auto queued = m_queuedCopies.lower_bound({id, 0, std::numeric_limits<std::uint64_t>::max()});
        const bool olderLeftOut =
            taken != m_writtenFrom.end() || (queued != m_queuedCopies.end() && queued->id == id);
        if (std::uint32_t left = LeaveOutRecord(
                id, olderLeftOut ? L"the end of the file cuts its newest copy short, and its older copies are of "
                                   L"an earlier save"
                                 : L"the end of the file cuts its newest copy short");
            left != 0)
            return left;
    }
    return 0;
}

// The records of the commit that the header names, whose directory is lost.
// Its list of records names the copies it wrote and the copy of every record
// that may have a copy of an older save live too; it lies live while one
// may. A list that follows the header is of a commit that never reached its
// header: the copies it wrote are of no save, nor are records whose ids the
// header had not issued. A record that no list names has one live copy, the
// header's (the file marks the others, and lists the record while it has
// not); where it has more, or the end of the file cuts one short, nothing
// tells which is the save's, and it is left out and told, as is a record
// whose named copy is lost.
std::uint32_t CRepairer::TakeRecordsOfHeaderCommit() {
    const DM::CommitName header = *m_headerCommit;
    std::map<std::uint32_t, std::uint64_t> named;
    auto commitsHeader = [&](const DM::RecordList& list) { return list.commits == header; };
    // Two alike: no file of ours holds such, and neither is to be trusted.
    if (std::count_if(m_recordLists.begin(), m_recordLists.end(), commitsHeader) == 1) {
        const DM::RecordList& list = *std::find_if(m_recordLists.begin(), m_recordLists.end(), commitsHeader);
        for (const auto* entries : {&list.written, &list.carried})
            for (const DM::DirectoryEntry& entry : *entries)
                named[entry.id] = entry.offset;
    }
    // Only the copies such a list wrote: those it carries are the header's.
    std::set<std::pair<std::uint32_t, std::uint64_t>> unfinished;
    for (const DM::RecordList& list : m_recordLists)
        if (list.follows == header && !(list.commits == header))
            for (const DM::DirectoryEntry& entry : list.written)
                unfinished.insert({entry.id, entry.offset});

    std::set<std::uint32_t> ids;
    for (const auto& [id, offsets] : m_liveRecordCopies)
        ids.insert(id);
    for (const auto& [id, offset] : m_recordsCutShort)
        ids.insert(id);
    for (const auto& [id, offset] : named)
        ids.insert(id);
    std::uint32_t unfinishedCopies = 0;
    for (std::uint32_t id : ids) {
        std::vector<std::uint64_t> whole;
        std::optional<std::uint64_t> cutShort;
        auto ofNoSave = [&](std::uint64_t offset) {
            const bool ofNone = id > header.highestId || unfinished.contains({id, offset});
            unfinishedCopies += ofNone ? 1 : 0;
            return ofNone;
        };
        if (auto copies = m_liveRecordCopies.find(id); copies != m_liveRecordCopies.end())
            for (std::uint64_t offset : copies->second)
                if (!ofNoSave(offset))
                    whole.push_back(offset);
        if (auto cut = m_recordsCutShort.find(id); cut != m_recordsCutShort.end() && !ofNoSave(cut->second))
            cutShort = cut->second;
        std::optional<std::uint64_t> taken;
        const wchar_t* why = nullptr;
        if (auto listed = named.find(id); listed != named.end()) {
            if (std::find(whole.begin(), whole.end(), listed->second) != whole.end())
                taken = listed->second;
            else if (cutShort == listed->second)
                why = L"the end of the file cuts its copy of the last save short";
            else
                why = L"its copy of the last save is lost";
        } else if (whole.size() == 1 && !cutShort) {
            taken = whole.front();
        } else if (cutShort) {
            why = L"the end of the file cuts one of its copies short, and nothing tells which is of the last save";
        } else if (!whole.empty()) {
            why = L"its copies are of more than one save, and nothing tells which is of the last";
        }
        if (taken) {
            auto written = m_writtenFrom.find(id);
            if (written == m_writtenFrom.end() || written->second != *taken)
                m_listedCopies.push_back(*taken);
        } else if (std::uint32_t left = LeaveOutRecord(id, why); left != 0) {
            return left;
        }
    }
    if (unfinishedCopies != 0)
        LogMessage(CAT_GENERAL, L"Repair: %u record copies of a save that did not finish are left out",
                   unfinishedCopies);
    return 0;
}

// Takes out of the repair every copy of the record the scan found, live or
// deleted; told with why, unless it is no record of the save at all.
std::uint32_t CRepairer::LeaveOutRecord(std::uint32_t id, const wchar_t* why) {
    auto queued = m_queuedCopies.lower_bound({id, 0, std::numeric_limits<std::uint64_t>::max()});
    while (queued != m_queuedCopies.end() && queued->id == id)
        queued = m_queuedCopies.erase(queued);
    if (m_writtenFrom.erase(id) != 0)
        if (std::uint32_t deleted = DeleteWrittenBlock(id); deleted != 0)
            return deleted;
    if (why != nullptr)
        LogMessage(CAT_GENERAL, L"Repair: the record of block %u is left out: %s", id, why);
    return 0;
}

/*
 * Turns a document's flat list of signals into the tree of groups and signal items that a signal
 * list shows, and keeps that tree's filter, check and expansion states. BuildTree places each
 * signal by a TAB-separated path of group keys, creating missing levels, and takes texts and
 * places over from the previous tree where nothing changed. It also records what each item was
 * made from, which lets IsCurrent tell whether a rebuild is needed. On the finished tree, filter
 * counts and check states are worked out from the signals upwards. Groups own their children, so
 * pointers to items die with their context, and signal items of all trees share one memory pool.
 */
#include "toolboxes/signals/SignalListCtrlContext.h"

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "document/CGuiSignal.h"
#include "document/COrvalenDoc.h"
#include "document/Signal.h"
#include "foundation/Wildcard.h"
#include "services/app/NameShortening.h"
#include "services/app/ProgramSettings.h"
#include "storage/trace/Signal.h"
#include "storage/trace/Source.h"

namespace {

constexpr wchar_t kTab = SignalListCtrlSettings::kLevelSeparator;

// Calls visit (level, last) for each TAB-separated level of the path, from the
// top, until visit answers false. An empty path is one empty level.
template <class Visit>
void ForEachLevel(const CString& path, Visit&& visit) {
    const wchar_t* text = path.GetString();
    const int length = path.GetLength();
    for (int start = 0;;) {
        // Empty levels are reported, not skipped: A, TAB, TAB, B gives A, an empty level and B,
        // and a TAB at the end gives a last empty level.
        const int tab = path.Find(kTab, start);
        const int end = tab < 0 ? length : tab;
        if (!visit(std::wstring(text + start, text + end), tab < 0) || tab < 0)
            return;
        start = tab + 1;
    }
}

// The part of the path in front of its last TAB; empty for a top-level path.
CString ParentPath(const CString& path) {
    const int tab = path.ReverseFind(kTab);
    return tab < 0 ? CString() : path.Left(tab);
}

CString ToCString(const std::wstring& text) { return CString(text.c_str()); }

// The trace's own signal: its texts come with one copy, where the document's
// signal adds two more on the way. Null for a signal without an owner.
DM::Signal* StorageOf(doc::Signal* signal) {
    CGuiSignal* owner = signal->GetGuiSignal();
    return owner != nullptr ? owner->GetStorageSignal() : nullptr;
}

// Every rebuild makes and frees an item per signal, tens of thousands at
// every keystroke in the Signals box's search edit: the items' memory is
// carved from blocks and goes back to a free list, and the blocks go when
// the last item does. Free slots are poisoned for AddressSanitizer, which
// thus still sees an item used after it went. User-interface thread only, as
// the trees.
class SignalItemPool {
public:
    static constexpr std::size_t kBlockSlots = 1024;

    // Hands out raw memory for one signal item. The free list is refilled by a whole block only
    // when it is empty.
    void* Take(std::size_t size) {
        // An allocation of another size, as for a derived class, does not fit a slot and goes to
        // the global heap. Give makes the same test, so both sides must keep using the same
        // condition.
        if (size != sizeof(CSignalItem))
            return ::operator new(size);
        if (m_free == nullptr) {
            m_blocks.push_back(std::make_unique<Slot[]>(kBlockSlots));
            // Counting down leaves slot 0 at the head of the free list, so a new block is handed
            // out in ascending address order.
            for (std::size_t i = kBlockSlots; i-- > 0;)
                Release(&m_blocks.back()[i]);
        }
        Slot* slot = m_free;
        // Release poisoned the whole slot, including the link, so it must be unpoisoned before
        // next is read.
        ASAN_UNPOISON_MEMORY_REGION(slot, sizeof(Slot));
        m_free = slot->next;
        ++m_live;
        return slot;
    }
    void Give(void* memory, std::size_t size) noexcept {
        if (size != sizeof(CSignalItem)) {
            ::operator delete(memory);
            return;
        }
        Release(static_cast<Slot*>(memory));
        // When a tree is built from a previous one, the items of both are counted here, so the
        // blocks stay until both trees are gone.
        if (--m_live == 0) {
            // The free list runs through the blocks and would dangle once they are freed.
            m_free = nullptr;
            // The memory goes back to the heap, where other code may get it; left poisoned, its
            // use there would be reported as an error.
            for (auto& block : m_blocks)
                ASAN_UNPOISON_MEMORY_REGION(block.get(), sizeof(Slot) * kBlockSlots);
            m_blocks.clear();
        }
    }

private:
    // A free slot keeps its link in the bytes of the item that is gone, so the free list needs no
    // memory of its own.
    union Slot {
        Slot* next;
        alignas(CSignalItem) unsigned char bytes[sizeof(CSignalItem)];
    };
    void Release(Slot* slot) noexcept {
        // The link is written before the slot is poisoned; the other way round this write itself
        // would be reported.
        slot->next = std::exchange(m_free, slot);
        ASAN_POISON_MEMORY_REGION(slot, sizeof(Slot));
    }

    std::vector<std::unique_ptr<Slot[]>> m_blocks;
    Slot* m_free = nullptr;
    std::size_t m_live = 0;
};

// Never destroyed, so that an item freed late in the program's exit still
// finds it; it holds no block while no item lives.
SignalItemPool& ItemPool() {
    static SignalItemPool* const pool = new SignalItemPool;
    return *pool;
}

}  // namespace

// --- CSignalItem

CSignalItem::CSignalItem(doc::Signal* signal, CSignalGroupItem* parent)
    : CSignalListCtrlItem(parent, LevelOf(parent) + 1), m_signal(signal) {
    // The shortened texts are made once and kept, as filtering and sorting read them again and
    // again. They depend on the shortening rules at this moment, which is why the context
    // remembers those rules.
    const vis::Settings& settings = app::ProgramSettings::Instance()->GetVisSettings();
    if (DM::Signal* storage = StorageOf(signal)) {
        m_nameText = vis::ShortenSignalName(storage->GetName(), nullptr, 0, settings.GetNameShortening());
        m_symbolText = vis::ShortenSignalName(storage->GetSymbol(), nullptr, 0, settings.GetSymbolShortening());
    } else {
        m_nameText = settings.GetShortTechnicalName(*signal, nullptr, 0);
        m_symbolText = settings.GetShortSymbolicName(*signal, nullptr, 0);
    }
}

// Takes over finished texts instead of shortening the names again. The caller must make sure that
// they were made from the unchanged signal with the present shortening rules.
CSignalItem::CSignalItem(doc::Signal* signal, CSignalGroupItem* parent, const CString& nameText,
                         const CString& symbolText)
    : CSignalListCtrlItem(parent, LevelOf(parent) + 1), m_signal(signal), m_nameText(nameText), m_symbolText(symbolText) {}

void* CSignalItem::operator new(std::size_t size) { return ItemPool().Take(size); }

void CSignalItem::operator delete(void* memory, std::size_t size) noexcept { ItemPool().Give(memory, size); }

// The range is half-open, in characters of the column's shortened text: a match of length 3 at
// position 2 gives {2, 5}. A column without the match gives the empty range {0, 0}.
std::pair<int, int> CSignalItem::GetMatchRange(int column) const {
    if (column != m_matchColumn)
        return {0, 0};
    return {static_cast<int>(m_matchStart), static_cast<int>(m_matchStart + m_matchLength)};
}

// A signal's visible count is 1 or 0, so that groups can simply add up the counts below them. A
// null or empty pattern shows every signal.
void CSignalItem::ApplyFilter(const wchar_t* pattern) {
    if (pattern == nullptr || *pattern == L'\0') {
        m_visibleCount = 1;
        return;
    }
    std::size_t start = 0;
    std::size_t length = 0;
    // The symbol is only tried when the name does not match, so a signal that matches in both is
    // marked in the name column.
    if (FindWildcard(pattern, m_nameText, false, &start, &length))
        m_matchColumn = kNameColumn;
    else if (FindWildcard(pattern, m_symbolText, false, &start, &length))
        m_matchColumn = kSymbolColumn;
    else {
        m_visibleCount = 0;
        return;
    }
    m_matchStart = start;
    m_matchLength = length;
    m_visibleCount = 1;
}

// --- CSignalGroupItem

CSignalGroupItem::CSignalGroupItem(CSignalGroupItem* parent, int level, CString key, std::uint64_t registration)
    : CSignalListCtrlItem(parent, level), m_registration(registration) {
    SetKey(std::move(key));
}

// Takes the subtree apart with a list instead of recursion, so that deep nesting cannot use up the
// call stack.
CSignalGroupItem::~CSignalGroupItem() {
    // Each group is emptied before it goes, so no destructor reaches further
    // than one level.
    Children pending = std::move(m_children);
    while (!pending.empty()) {
        // The item is freed at the end of this round, after its children have been moved to the
        // pending list.
        std::unique_ptr<CSignalListCtrlItem> item = std::move(pending.back());
        pending.pop_back();
        if (item->IsSignal())
            continue;
        auto* group = static_cast<CSignalGroupItem*>(item.get());
        // The map holds plain pointers to the children, so it is emptied before they are moved
        // away.
        group->m_groupsByKey.clear();
        for (auto& child : group->m_children)
            pending.push_back(std::move(child));
        group->m_children.clear();
    }
}

// The key keeps the automatic marker and the name drops it. An automatic and an explicit group of
// the same name therefore have different keys and can stand side by side under one parent.
void CSignalGroupItem::SetKey(CString key) {
    m_key = std::move(key);
    m_automatic = !m_key.IsEmpty() && m_key[0] == SignalListCtrlSettings::kAutomaticMarker;
    m_name = m_automatic ? m_key.Mid(1) : m_key;
}

CSignalGroupItem* CSignalGroupItem::FindChildGroup(const std::wstring& key) const {
    const auto found = m_groupsByKey.find(key);
    return found == m_groupsByKey.end() ? nullptr : found->second;
}

// Takes ownership of the item, which must have been made with this group as its parent, as the
// parent is not set here. A group's key must be new among its siblings, or the map would lose
// sight of the older one.
void CSignalGroupItem::Append(std::unique_ptr<CSignalListCtrlItem> item) {
    if (!item->IsSignal()) {
        auto* group = static_cast<CSignalGroupItem*>(item.get());
        m_groupsByKey[group->m_key.GetString()] = group;
    }
    m_children.push_back(std::move(item));
}

// The root has no parent and is left out, so its own path is empty. The path is made of keys, not
// of display names, which is what FindGroup expects.
CString CSignalGroupItem::GetPath() const {
    std::vector<const CSignalGroupItem*> line;
    for (const CSignalGroupItem* group = this; group->m_parent != nullptr; group = group->m_parent)
        line.push_back(group);
    CString path;
    for (auto it = line.rbegin(); it != line.rend(); ++it) {
        if (it != line.rbegin())
            path += kTab;
        path += (*it)->m_key;
    }
    return path;
}

// A source group's key is only its number; the source's name is read for display each time.
CString CSignalGroupItem::GetDisplayName() const {
    return m_source != nullptr ? ToCString(m_source->GetName()) : m_name;
}

// Works out the state from the signals below on every call; groups store none. An explicit stack
// takes the place of recursion. A group without signals is unchecked.
int CSignalGroupItem::GetCheckState() const {
    // The states found among a group's children, one bit each.
    constexpr unsigned kSawUnchecked = 1;
    constexpr unsigned kSawChecked = 2;
    constexpr unsigned kSawMixed = 4;
    auto bitOf = [](int state) {
        return state == kMixed ? kSawMixed : state == kChecked ? kSawChecked : kSawUnchecked;
    };
    struct Frame {
        const CSignalGroupItem* group;
        std::size_t next;
        unsigned seen;
    };
    std::vector<Frame> stack{{this, 0, 0}};
    for (;;) {
        // This reference is dead after push_back, which may move the stack's memory; the loop
        // starts again and fetches the top anew.
        Frame& top = stack.back();
        if (top.next < top.group->m_children.size()) {
            const CSignalListCtrlItem* child = top.group->m_children[top.next++].get();
            if (child->IsSignal())
                top.seen |= bitOf(child->GetCheckState());
            else
                stack.push_back({static_cast<const CSignalGroupItem*>(child), 0, 0});
            continue;
        }
        // Copied because pop_back ends the frame that top refers to.
        const unsigned seen = top.seen;
        // One mixed child is enough for mixed. Otherwise one checked and one unchecked child give
        // 2 | 1 = 3, also mixed, while only checked children give 2 and so checked.
        const int state = (seen & kSawMixed) != 0 || seen == (kSawChecked | kSawUnchecked) ? kMixed
                          : (seen & kSawChecked) != 0                                     ? kChecked
                                                                                          : kUnchecked;
        stack.pop_back();
        if (stack.empty())
            return state;
        stack.back().seen |= bitOf(state);
    }
}

// Only signals are set; the groups between follow by themselves, since their state is computed
// from the signals.
void CSignalGroupItem::SetCheckState(int state) {
    ForEachBelow([state](CSignalListCtrlItem* item) {
        if (item->IsSignal())
            item->SetCheckState(state);
    });
}

// Filters the whole subtree and gives each group in it the number of visible signals below it, at
// all depths. Groups themselves are not counted: two matching signals and a subgroup with one more
// give 3. A group with 0 has nothing to show.
void CSignalGroupItem::ApplyFilter(const wchar_t* pattern) {
    struct Frame {
        CSignalGroupItem* group;
        std::size_t next;
        std::int32_t count;
    };
    std::vector<Frame> stack{{this, 0, 0}};
    for (;;) {
        Frame& top = stack.back();
        if (top.next < top.group->m_children.size()) {
            CSignalListCtrlItem* child = top.group->m_children[top.next++].get();
            if (child->IsSignal()) {
                child->ApplyFilter(pattern);
                top.count += child->GetVisibleCount();
            } else {
                stack.push_back({static_cast<CSignalGroupItem*>(child), 0, 0});
            }
            continue;
        }
        // Taken before pop_back, after which top may no longer be used; the parent frame then adds
        // it to its own count.
        const std::int32_t count = top.count;
        top.group->m_visibleCount = count;
        stack.pop_back();
        if (stack.empty())
            return;
        stack.back().count += count;
    }
}

// Orders the direct children only, groups in front of signals, ignoring case. The order of equal
// texts is not defined, as std::sort is not stable. The key map points to the groups and not to
// positions, so it stays valid.
void CSignalGroupItem::SortChildren(bool bySymbol) {
    std::sort(m_children.begin(), m_children.end(), [bySymbol](const auto& a, const auto& b) {
        if (a->IsSignal() != b->IsSignal())
            return !a->IsSignal();
        if (!a->IsSignal()) {
            return static_cast<const CSignalGroupItem&>(*a).m_name.CompareNoCase(
                       static_cast<const CSignalGroupItem&>(*b).m_name) < 0;
        }
        const auto& first = static_cast<const CSignalItem&>(*a);
        const auto& second = static_cast<const CSignalItem&>(*b);
        return bySymbol ? first.GetSymbolText().CompareNoCase(second.GetSymbolText()) < 0
                        : first.GetNameText().CompareNoCase(second.GetNameText()) < 0;
    });
}

// --- CSignalListCtrlContext

CSignalListCtrlContext::CSignalListCtrlContext(const SignalListCtrlSettings& settings)
    : m_root(new CSignalGroupItem(nullptr, -1, CString(), 0)), m_settings(settings) {
    // The root has level -1, which puts the topmost groups at level 0. It is no group of its own
    // to the user and must be open for anything to be listed.
    m_root->m_expanded = true;
}

// The caller owns the returned tree. The previous tree may be null; otherwise it is read during
// the build and must stay alive and unchanged until this returns.
CSignalListCtrlContext* CSignalListCtrlContext::Build(COrvalenDoc* document, const SignalListCtrlSettings& settings,
                                                      const CSignalListCtrlContext* previous) {
    return BuildTree(document, settings, true, previous);
}

// The same groups as Build makes for these settings, without signal items, for looking up paths.
// The caller owns the result.
CSignalListCtrlContext* CSignalListCtrlContext::BuildGroups(COrvalenDoc* document,
                                                            const SignalListCtrlSettings& settings) {
    return BuildTree(document, settings, false, nullptr);
}

// Signals of one group mostly share their source and their group text, so each
// distinct full path is taken apart into levels once per build; the rest find
// their group by the whole path. The source's key is made once per run of
// signals of the same source. A signal unchanged since the previous tree was
// built finds its group by the path of its group there, once per such group.
CSignalListCtrlContext* CSignalListCtrlContext::BuildTree(COrvalenDoc* document, const SignalListCtrlSettings& settings,
                                                          bool withSignals, const CSignalListCtrlContext* previous) {
    auto context = std::make_unique<CSignalListCtrlContext>(settings);
    CSignalGroupItem* root = context->GetRoot();
    // Without a document the result is a tree with an empty root, not null.
    if (document == nullptr)
        return context.release();
    // The previous tree's signals by their pointers.
    std::unordered_map<const doc::Signal*, const BuiltSignal*> earlier;
    // Two separate savings: with the same shortening rules the texts of an unchanged signal are
    // copied, and with the same grouping settings its group is looked up by the old group's path.
    // Either may hold without the other.
    bool sameTexts = false;
    bool samePlaces = false;
    if (withSignals) {
        const vis::Settings& vis = app::ProgramSettings::Instance()->GetVisSettings();
        context->m_current = true;
        context->m_nameRule = vis.GetNameShortening();
        context->m_symbolRule = vis.GetSymbolShortening();
        context->m_built.reserve(document->GetSignals().size());
        if (previous != nullptr && !previous->m_built.empty()) {
            sameTexts = previous->m_nameRule == context->m_nameRule && previous->m_symbolRule == context->m_symbolRule;
            samePlaces = SameGrouping(previous->m_settings, settings);
            if (sameTexts || samePlaces) {
                earlier.reserve(previous->m_built.size());
                for (const BuiltSignal& built : previous->m_built)
                    earlier.emplace(built.signal, &built);
            }
        }
    }
    std::unordered_map<std::wstring, CSignalGroupItem*> groupsByPath;
    const auto groupAt = [&](const CString& fullPath) {
        // A path seen for the first time inserts a null pointer, which is filled in through this
        // reference; later signals with the same path stop here.
        CSignalGroupItem*& known =
            groupsByPath[std::wstring(fullPath.GetString(), static_cast<std::size_t>(fullPath.GetLength()))];
        if (known == nullptr)
            known = context->FindOrCreateGroup(fullPath, settings.m_includeSources ? 1 : 0);
        return known;
    };
    // The previous tree's groups and this one's with the same path.
    std::unordered_map<const CSignalGroupItem*, CSignalGroupItem*> samePlace;
    DM::Source* lastSource = nullptr;
    CSignalGroupItem* sourceGroup = nullptr;
    CString key;
    for (doc::Signal* signal : document->GetSignals()) {
        CGuiSignal* owner = signal->GetGuiSignal();
        // A signal whose source went away has no source level.
        DM::Source* source = settings.m_includeSources && owner != nullptr ? owner->GetSource() : nullptr;
        // The second condition covers the first signal, whose source may be null just like the
        // initial lastSource.
        if (source != lastSource || sourceGroup == nullptr) {
            lastSource = source;
            key.Empty();
            sourceGroup = root;
            if (source != nullptr) {
                // The number is padded with zeros so that sorting the keys as text keeps the order
                // of one-digit and two-digit indices: 09 comes before 10.
                key.Format(L"%02u", owner->GetSourceIndex());
                sourceGroup = context->FindOrCreateGroup(key, -1);
                sourceGroup->m_source = source;
            }
        }
        // The same signal's item in the previous tree, unchanged since.
        const CSignalItem* before = nullptr;
        bool samePlaceAsBefore = false;
        if (!earlier.empty()) {
            const auto found = earlier.find(signal);
            // A different stamp means that the signal has changed since, and then neither its old
            // texts nor its old place may be used.
            if (found != earlier.end() && found->second->stamp == signal->GetChangeStamp()) {
                before = found->second->item;
                // The source is compared as well because a signal can lose its source without a
                // new change stamp.
                samePlaceAsBefore = samePlaces && found->second->source == source;
            }
        }
        CSignalGroupItem* parent = sourceGroup;
        if (settings.m_includeGroups && samePlaceAsBefore) {
            const CSignalGroupItem* was = before->GetParent();
            CSignalGroupItem*& place = samePlace[was];
            // The root is handled apart: its path is empty, and looking that up would make a group
            // with an empty key below the root instead.
            if (place == nullptr)
                place = was->GetParent() == nullptr ? root : groupAt(was->GetPath());
            parent = place;
        } else if (settings.m_includeGroups) {
            // The names only matter for automatic levels.
            const bool names = settings.m_autoGroup;
            DM::Signal* storage = StorageOf(signal);
            const CString groupText = ToCString(storage != nullptr ? storage->GetGroup() : signal->GetGroup());
            const CString groupPath =
                settings.GetGroupPath(groupText, names ? ToCString(signal->GetName()) : CString(),
                                      names ? ToCString(signal->GetSymbol()) : CString());
            // Example, with | for the TAB: source key 01 and group path A|B give 01|A|B. Without a
            // group the path is just 01, the source group. With neither, the signal stays directly
            // below the root.
            CString fullPath = key;
            if (!key.IsEmpty() && !groupPath.IsEmpty())
                fullPath += kTab;
            fullPath += groupPath;
            if (!fullPath.IsEmpty())
                parent = groupAt(fullPath);
        }
        if (withSignals) {
            std::unique_ptr<CSignalItem> item =
                before != nullptr && sameTexts
                    ? std::make_unique<CSignalItem>(signal, parent, before->GetNameText(), before->GetSymbolText())
                    : std::make_unique<CSignalItem>(signal, parent);
            // Recorded before the item is moved into its group, which empties the local pointer.
            // The records follow the document's order, and IsCurrent depends on that.
            context->m_built.push_back({signal, signal->GetChangeStamp(), source, item.get()});
            parent->Append(std::move(item));
        }
    }
    // Sorts only the top level: sources by their number, then the signals that sit directly below
    // the root. Everything deeper keeps the order of the document.
    if (settings.m_includeSources)
        root->SortChildren(false);
    return context.release();
}

// Answers null as soon as one level is missing. An empty path looks for a top-level group with an
// empty key; it does not mean the root.
CSignalGroupItem* CSignalListCtrlContext::FindGroup(const CString& path) const {
    CSignalGroupItem* group = m_root.get();
    ForEachLevel(path, [&group](std::wstring key, bool) {
        group = group->FindChildGroup(key);
        return group != nullptr;
    });
    return group;
}

// Walks down the path and creates what is missing, so the result is never null. The flag
// expandUpTo only matters for groups made in this call; existing ones keep their state.
CSignalGroupItem* CSignalListCtrlContext::FindOrCreateGroup(const CString& path, int expandUpTo) {
    CSignalGroupItem* group = m_root.get();
    ForEachLevel(path, [&](std::wstring key, bool last) {
        CSignalGroupItem* child = group->FindChildGroup(key);
        if (child == nullptr) {
            // Registration numbers only grow, so among several groups the one with the largest
            // number was made or renamed last. CopyExpansion decides by this.
            std::unique_ptr<CSignalGroupItem> made(
                new CSignalGroupItem(group, group->GetLevel() + 1, ToCString(key), ++m_registrations));
            child = made.get();
            // Top-level groups start open. Deeper ones do so only as the last level of the path
            // and up to the given level: with 1, the path 01|A (| for the TAB) opens a new A,
            // while 01|A|B leaves both a new A and a new B closed.
            child->m_expanded = group == m_root.get() || (last && expandUpTo >= child->GetLevel());
            group->Append(std::move(made));
        }
        group = child;
        return true;
    });
    return group;
}

// With sources, 01|A|B becomes A|B (| for the TAB) and a source's own path becomes empty. Without
// sources there is no such level to remove, and the path is returned as it is.
CString CSignalListCtrlContext::StripSource(const CString& path) const {
    if (!m_settings.m_includeSources)
        return path;
    const int tab = path.Find(kTab);
    return tab < 0 ? CString() : path.Mid(tab + 1);
}

// Gives a group a new last name and writes the new group text into every signal below it. All
// refusals come before the first change, so a false answer leaves tree and signals untouched. An
// unchanged path counts as done; a path already in use is refused.
bool CSignalListCtrlContext::RenameGroup(const CString& oldPath, const CString& newPath) {
    if (oldPath == newPath)
        return true;
    if (FindGroup(newPath) != nullptr)
        return false;
    // ParentPath is empty both for a top-level path and for one that starts with a TAB, so the
    // condition below also compares whether the paths have a TAB at all.
    CSignalGroupItem* group = FindGroup(oldPath);
    // A group only changes its own name: it stays below its parent.
    if (group == nullptr || ParentPath(oldPath) != ParentPath(newPath) ||
        (oldPath.Find(kTab) < 0) != (newPath.Find(kTab) < 0))
        return false;

    // The signals' group texts change below, so what was noted about them when the tree was built
    // no longer describes them.
    ForgetSignals();
    CSignalGroupItem* parent = group->GetParent();
    // The map entry must go while the group still has its old key; after SetKey it could no longer
    // be found.
    parent->m_groupsByKey.erase(group->m_key.GetString());
    group->SetKey(newPath.Mid(newPath.ReverseFind(kTab) + 1));
    parent->m_groupsByKey[group->m_key.GetString()] = group;
    // The renamed group, and below it each subgroup, gets a new number, because its path is new
    // and it now counts as the latest.
    group->m_registration = ++m_registrations;

    const CString oldText = StripSource(oldPath);
    const CString newText = StripSource(newPath);
    group->ForEachBelow([&](CSignalListCtrlItem* item) {
        if (!item->IsSignal()) {
            static_cast<CSignalGroupItem*>(item)->m_registration = ++m_registrations;
            return;
        }
        doc::Signal* signal = static_cast<CSignalItem*>(item)->GetSignal();
        if (signal->GetGuiSignal() == nullptr)
            return;
        const CString text = ToCString(signal->GetGroup());
        // Example, with | for the TAB: renaming A to X turns the text A|B into X plus what follows
        // position 1, which is X|B. The minimum keeps the start within texts shorter than the old
        // path.
        signal->GetGuiSignal()->SetGroup(newText + text.Mid(std::min(oldText.GetLength(), text.GetLength())));
    });
    return true;
}

// Clears the checks and the marked matches of all signal items. ApplyFilter sets a match column
// only when it finds something, so old marks have to be removed here. Visible counts are left
// alone.
void CSignalListCtrlContext::ResetSignalItems() {
    m_root->ForEachBelow([](CSignalListCtrlItem* item) {
        if (!item->IsSignal())
            return;
        auto* signal = static_cast<CSignalItem*>(item);
        signal->m_checked = false;
        signal->m_matchColumn = CSignalListCtrlItem::kNoMatch;
    });
}

// Reads the checks from the signals into the items, for the given bits; ApplyChecks writes them
// the other way. Groups are skipped, since their state follows from their signals. A signal
// without an owner becomes unchecked.
void CSignalListCtrlContext::RefreshChecks(int bits) {
    m_root->ForEachBelow([bits](CSignalListCtrlItem* item) {
        if (!item->IsSignal())
            return;
        const CGuiSignal* owner = static_cast<CSignalItem*>(item)->GetSignal()->GetGuiSignal();
        const bool on = owner != nullptr && owner->TestCheckState(static_cast<std::uint32_t>(bits));
        item->SetCheckState(on ? CSignalListCtrlItem::kChecked : CSignalListCtrlItem::kUnchecked);
    });
}

void CSignalListCtrlContext::ApplyChecks(int bits) {
    m_root->ForEachBelow([bits](CSignalListCtrlItem* item) {
        if (!item->IsSignal())
            return;
        const auto* signalItem = static_cast<CSignalItem*>(item);
        if (CGuiSignal* owner = signalItem->GetSignal()->GetGuiSignal())
            owner->SetCheckStateBits(signalItem->IsChecked(), static_cast<std::uint32_t>(bits));
    });
}

// Compares the settings that decide in which group a signal lands. A new setting with such an
// effect must be added here, or trees built with its old value would pass as current.
bool CSignalListCtrlContext::SameGrouping(const SignalListCtrlSettings& a, const SignalListCtrlSettings& b) {
    return a.m_includeSources == b.m_includeSources && a.m_includeGroups == b.m_includeGroups &&
           a.m_autoGroup == b.m_autoGroup && a.m_autoGroupColumn == b.m_autoGroupColumn &&
           a.m_autoGroupSeparator == b.m_autoGroupSeparator;
}

// Tells whether building again would give the same signals, texts and places, without making a
// single text. It compares the rules and the records made by BuildTree.
bool CSignalListCtrlContext::IsCurrent(COrvalenDoc* document, const SignalListCtrlSettings& settings) const {
    if (!m_current || document == nullptr || !SameGrouping(m_settings, settings))
        return false;
    const vis::Settings& vis = app::ProgramSettings::Instance()->GetVisSettings();
    if (!(vis.GetNameShortening() == m_nameRule) || !(vis.GetSymbolShortening() == m_symbolRule))
        return false;
    const std::vector<doc::Signal*>& signals = document->GetSignals();
    // Besides finding added or removed signals, this makes the index into m_built valid in the
    // loop below.
    if (signals.size() != m_built.size())
        return false;
    // The storage detaches a signal from its source without telling it: the
    // source is compared itself.
    const bool sources = m_settings.m_includeSources;
    for (std::size_t i = 0; i < signals.size(); ++i) {
        doc::Signal* signal = signals[i];
        const BuiltSignal& built = m_built[i];
        // Compared position by position, so a mere change of order also makes the tree outdated.
        // The recorded pointer is only compared, not followed.
        if (signal != built.signal || signal->GetChangeStamp() != built.stamp)
            return false;
        if (sources) {
            CGuiSignal* owner = signal->GetGuiSignal();
            if ((owner != nullptr ? owner->GetSource() : nullptr) != built.source)
                return false;
        }
    }
    return true;
}

// Gives each group the expanded state of its counterpart in the other tree, even when only one of
// the two has source levels. Groups without a counterpart keep the state they were built with, and
// a null tree changes nothing.
void CSignalListCtrlContext::CopyExpansion(const CSignalListCtrlContext* other) {
    if (other == nullptr)
        return;
    const bool mine = m_settings.m_includeSources;
    const bool theirs = other->m_settings.m_includeSources;
    const CSignalGroupItem* otherRoot = other->m_root.get();
    using Groups = std::vector<const CSignalGroupItem*>;
    Groups otherTop;
    for (const auto& child : otherRoot->m_children) {
        if (!child->IsSignal())
            otherTop.push_back(static_cast<const CSignalGroupItem*>(child.get()));
    }

    // A group's key is its full path when both trees have sources or neither
    // has, else its source-less path. The walk keeps, per group of this tree,
    // the other tree's groups below which the rest of that key continues:
    // one when the other tree is looked up by full path, one per source when
    // by source-less path, where the latest registered match decides.
    struct Pending {
        const CSignalGroupItem* group;
        Groups bases;
    };
    std::vector<Pending> stack;
    // Example: this tree has no sources and the other has A below both 01 and 02. The walk then
    // starts from both source groups, finds both As, and the one registered last decides for the
    // single A here.
    stack.push_back({m_root.get(), !mine && theirs ? otherTop : Groups{otherRoot}});
    while (!stack.empty()) {
        // Moved out of the stack before the loop pushes more, which could move the stack's memory
        // under a reference.
        Pending pending = std::move(stack.back());
        stack.pop_back();
        const bool top = pending.group == m_root.get();
        for (const auto& child : pending.group->m_children) {
            if (child->IsSignal())
                continue;
            auto* group = static_cast<CSignalGroupItem*>(child.get());
            const std::wstring key = group->m_key.GetString();
            Groups bases;
            Groups candidates;
            if (mine && !theirs && top) {
                // A source level: its source-less path is empty, and the
                // levels below it continue from the other tree's root.
                bases = {otherRoot};
                // Since the source level's own path counts as empty, only a group with an empty
                // key at the other tree's top can be its counterpart.
                if (const CSignalGroupItem* empty = otherRoot->FindChildGroup(std::wstring()))
                    candidates = {empty};
            } else {
                for (const CSignalGroupItem* base : pending.bases) {
                    if (const CSignalGroupItem* found = base->FindChildGroup(key))
                        bases.push_back(found);
                }
                candidates = bases;
                // The source groups themselves have an empty source-less path.
                if (!mine && theirs && top && key.empty())
                    candidates.insert(candidates.end(), otherTop.begin(), otherTop.end());
            }
            const auto latest = std::max_element(
                candidates.begin(), candidates.end(),
                [](const CSignalGroupItem* a, const CSignalGroupItem* b) { return a->m_registration < b->m_registration; });
            // An empty list of candidates means no counterpart, and then the group's state is not
            // touched.
            if (latest != candidates.end())
                group->m_expanded = (*latest)->m_expanded;
            // Without a base nothing further down can have a counterpart either, so the whole
            // branch is left out.
            if (!bases.empty())
                stack.push_back({group, std::move(bases)});
        }
    }
}

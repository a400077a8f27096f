// The tree that the Signals tool box lists: one CSignalListCtrlContext per
// build, made from a document's signals under one SignalListCtrlSettings and
// owning its items. Above a signal stand up to three kinds of levels, in this
// order: one group per data source (keyed "%02u" by the source's index), the
// levels of the signal's group text, and automatic levels cut from its name
// (SignalListCtrlSettings::GetGroupPath). A group's path is its levels from
// the top joined by TAB, automatic levels marked with BEL.
//
// The depth of a tree comes from the trace (one level per TAB of a signal's
// "Group" attribute), so nothing here goes down the tree by recursion: the
// build, the lookups, the filter, the check states and the deletion walk with
// their own stacks. A group keeps only its own level; its path is put
// together on demand, and each group indexes its child groups by level, so a
// deep path costs memory in proportion to its length, not to its square.
//
// Items point at the document's doc::Signal objects without owning them:
// nothing reads a signal through a context that outlived it (a tree the
// document remembers is only shown again once IsCurrent found every one of
// its signals still in the document). User-interface thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/mfc/afx.h"
#include "services/app/NameShortening.h"
#include "services/toolboxes/SignalListCtrlSettings.h"

class COrvalenDoc;
class CSignalGroupItem;
class CSignalListCtrlContext;

namespace DM {
class Source;
}

namespace doc {
class Signal;
}

// An entry of the tree: a group or a signal.
class CSignalListCtrlItem {
public:
    // Check states; the list control shows them as image numbers.
    static constexpr int kUnchecked = 7;
    static constexpr int kChecked = 8;
    static constexpr int kMixed = 9;
    // Columns of a search match.
    static constexpr int kNoMatch = -1;
    static constexpr int kNameColumn = 0;
    static constexpr int kSymbolColumn = 1;

    virtual ~CSignalListCtrlItem() = default;
    CSignalListCtrlItem(const CSignalListCtrlItem&) = delete;
    CSignalListCtrlItem& operator=(const CSignalListCtrlItem&) = delete;

    virtual bool IsSignal() const = 0;
    // kUnchecked, kChecked or kMixed.
    virtual int GetCheckState() const = 0;
    // A group passes the state to every signal below it; a signal is checked
    // when the state is kChecked.
    virtual void SetCheckState(int state) = 0;
    // (start, end) of the search match in that column, in characters of the
    // shown text; (0, 0) without one.
    virtual std::pair<int, int> GetMatchRange(int column) const = 0;
    // Null or empty shows everything. A signal matches the pattern anywhere
    // in its name text, else in its symbol text (FindWildcard, ignoring
    // case); a group counts the visible signals below it.
    virtual void ApplyFilter(const wchar_t* pattern) = 0;

    // Null for the root.
    CSignalGroupItem* GetParent() const { return m_parent; }
    // The root is -1, its children 0, each further level one more.
    int GetLevel() const { return m_level; }
    // -1 for a null item.
    static int LevelOf(const CSignalListCtrlItem* item) { return item ? item->m_level : -1; }
    // A signal: 1 when it passed the last filter, else 0. A group: the
    // visible signals below it.
    int GetVisibleCount() const { return m_visibleCount; }

protected:
    CSignalListCtrlItem(CSignalGroupItem* parent, int level) : m_parent(parent), m_level(level) {}

    CSignalGroupItem* m_parent;
    std::int32_t m_level;
    std::int32_t m_visibleCount = 1;

    friend class CSignalGroupItem;
};

// One signal of the document.
class CSignalItem final : public CSignalListCtrlItem {
public:
    // The texts are shortened by the program's view settings now.
    CSignalItem(doc::Signal* signal, CSignalGroupItem* parent);
    // With the texts of an earlier item of the same signal, unchanged since.
    CSignalItem(doc::Signal* signal, CSignalGroupItem* parent, const CString& nameText, const CString& symbolText);
    // From a pool of the program's own (see the source).
    static void* operator new(std::size_t size);
    static void operator delete(void* memory, std::size_t size) noexcept;

    bool IsSignal() const override { return true; }
    int GetCheckState() const override { return m_checked ? kChecked : kUnchecked; }
    void SetCheckState(int state) override { m_checked = state == kChecked; }
    std::pair<int, int> GetMatchRange(int column) const override;
    void ApplyFilter(const wchar_t* pattern) override;

    doc::Signal* GetSignal() const { return m_signal; }
    // The technical and the symbolic name as the list shows them.
    const CString& GetNameText() const { return m_nameText; }
    const CString& GetSymbolText() const { return m_symbolText; }
    bool IsChecked() const { return m_checked; }
    // kNoMatch, kNameColumn or kSymbolColumn.
    int GetMatchColumn() const { return m_matchColumn; }

private:
    friend class CSignalListCtrlContext;  // resets the tree's items

    doc::Signal* m_signal;  // the document's, not owned
    CString m_nameText;
    CString m_symbolText;
    bool m_checked = false;
    std::int32_t m_matchColumn = kNoMatch;
    std::size_t m_matchStart = 0;   // characters
    std::size_t m_matchLength = 0;  // characters
};

// A source group, an explicit group or an automatic group.
class CSignalGroupItem final : public CSignalListCtrlItem {
public:
    using Children = std::vector<std::unique_ptr<CSignalListCtrlItem>>;

    // Deletes the subtree without recursion.
    ~CSignalGroupItem() override;

    bool IsSignal() const override { return false; }
    // From the children: any kMixed, or both kChecked and kUnchecked, give
    // kMixed; else kChecked when one is checked, else kUnchecked (also for a
    // group without children).
    int GetCheckState() const override;
    void SetCheckState(int state) override;
    std::pair<int, int> GetMatchRange(int) const override { return {0, 0}; }
    void ApplyFilter(const wchar_t* pattern) override;

    bool IsExpanded() const { return m_expanded; }
    void SetExpanded(bool expanded) { m_expanded = expanded; }
    // Cut from a name (its level begins with the BEL marker).
    bool IsAutomatic() const { return m_automatic; }
    // The last level of the path without the marker.
    const CString& GetName() const { return m_name; }
    // The levels from the top joined by TAB, with the source key and the
    // markers; empty for the root.
    CString GetPath() const;
    // The data source of a source group; null for every other group.
    DM::Source* GetSource() const { return m_source; }
    // The source's name for a source group, else the name.
    CString GetDisplayName() const;
    const Children& GetChildren() const { return m_children; }
    // Groups before signals; groups by name, signals by name text (bySymbol
    // false) or symbol text, ignoring case. Not stable.
    void SortChildren(bool bySymbol);

    // Calls visit (CSignalListCtrlItem*) for every item below the group,
    // depth first, a group before its children, children in their order; the
    // group itself is not visited.
    template <class Visit>
    void ForEachBelow(Visit&& visit) const {
        std::vector<std::pair<const CSignalGroupItem*, std::size_t>> stack{{this, 0}};
        while (!stack.empty()) {
            auto& [group, next] = stack.back();
            if (next == group->m_children.size()) {
                stack.pop_back();
                continue;
            }
            CSignalListCtrlItem* item = group->m_children[next++].get();
            visit(item);
            if (!item->IsSignal())
                stack.emplace_back(static_cast<const CSignalGroupItem*>(item), 0);
        }
    }

private:
    friend class CSignalListCtrlContext;

    CSignalGroupItem(CSignalGroupItem* parent, int level, CString key, std::uint64_t registration);
    // The child group at that level (marker included), or null.
    CSignalGroupItem* FindChildGroup(const std::wstring& key) const;
    void Append(std::unique_ptr<CSignalListCtrlItem> item);
    void SetKey(CString key);

    bool m_expanded = false;
    bool m_automatic = false;
    CString m_key;   // the group's own level of the path, marker included
    CString m_name;  // m_key without the marker
    DM::Source* m_source = nullptr;
    Children m_children;
    // The child groups by their key; the owners are in m_children.
    std::map<std::wstring, CSignalGroupItem*> m_groupsByKey;
    // When the group was last entered into the tree's keys: of several
    // groups below different sources with the same source-less path, the
    // latest one stands for that path.
    std::uint64_t m_registration;
};

// One tree for one document under one set of grouping settings. Shared by the
// list control and the document through a std::shared_ptr, made where this
// class is complete.
class CSignalListCtrlContext {
public:
    explicit CSignalListCtrlContext(const SignalListCtrlSettings& settings);
    ~CSignalListCtrlContext() = default;
    CSignalListCtrlContext(const CSignalListCtrlContext&) = delete;
    CSignalListCtrlContext& operator=(const CSignalListCtrlContext&) = delete;

    // The tree of the document's signals in display order (a bare root for no
    // document); the caller owns it. Where previous (may be null) has an item
    // of a signal unchanged since it was built, the new tree copies its texts
    // (under the same name shortening) and takes the path of its group (under
    // the same grouping), reading neither from the trace.
    static CSignalListCtrlContext* Build(COrvalenDoc* document, const SignalListCtrlSettings& settings,
                                         const CSignalListCtrlContext* previous = nullptr);
    // The same tree's groups alone, without signal items: all that remembers
    // which groups are expanded (CopyExpansion reads only groups).
    static CSignalListCtrlContext* BuildGroups(COrvalenDoc* document, const SignalListCtrlSettings& settings);

    // The group with exactly that path, or null.
    CSignalGroupItem* FindGroup(const CString& path) const;
    // The group with that path, made with its missing parents when absent. A
    // new top-level group starts expanded; the new group itself starts
    // expanded when expandUpTo is at least its level; every other new group
    // starts collapsed. An existing group is returned unchanged.
    CSignalGroupItem* FindOrCreateGroup(const CString& path, int expandUpTo);
    // With sources: the part after the first TAB (empty without one); without
    // sources the path itself.
    CString StripSource(const CString& path) const;
    // The group text that the signals directly in an explicit group carry.
    CString GetGroupText(const CSignalGroupItem* group) const { return StripSource(group->GetPath()); }
    // Renames the group and everything below it, rewriting the group text of
    // every signal below. True for equal paths; false, with nothing changed,
    // when the new path exists, the old one does not, or the new path names
    // another parent.
    bool RenameGroup(const CString& oldPath, const CString& newPath);
    // Every signal item unchecked and without a match, as a build makes it:
    // before the tree is shown again (a failing filter keeps the match).
    void ResetSignalItems();
    // Every signal item becomes checked when its signal's check-state word
    // has any of the bits set.
    void RefreshChecks(int bits);
    // Every signal item sets or clears the bits in its signal's check-state
    // word as it is checked.
    void ApplyChecks(int bits);
    // Takes over the expanded flags of the other tree's groups with the same
    // key: the full path when both trees have sources, else the source-less
    // path (the last registered of several such groups of the other tree).
    void CopyExpansion(const CSignalListCtrlContext* other);

    // Whether Build would make this tree of the document under these settings
    // now (expanded flags, checks and the filter aside): it was built with
    // its signal items under the same grouping and name shortening, of the
    // same signals in the same order, none changed since (their change
    // stamps), each below the same source where the tree has source levels,
    // and nothing rearranged it since. Reads each signal's stamp, and its
    // source with source levels; no text.
    bool IsCurrent(COrvalenDoc* document, const SignalListCtrlSettings& settings) const;
    // After the tree was sorted or renamed in place: never current again.
    void ForgetSignals() { m_current = false; }
    // A tree the document remembers may carry the tree last shown from it,
    // which is shown again while it is current.
    void KeepShownTree(std::shared_ptr<CSignalListCtrlContext> tree) { m_shownTree = std::move(tree); }
    const std::shared_ptr<CSignalListCtrlContext>& GetShownTree() const { return m_shownTree; }
    // The list that shows the tree, or null. A tree is shown by one list at a
    // time: its filter results, checks and expanded flags are that list's.
    const void* GetShownBy() const { return m_shownBy; }
    void SetShownBy(const void* list) { m_shownBy = list; }
    // The grouping of a and b is the same (sources, groups, automatic levels).
    static bool SameGrouping(const SignalListCtrlSettings& a, const SignalListCtrlSettings& b);

    CSignalGroupItem* GetRoot() const { return m_root.get(); }
    const SignalListCtrlSettings& GetSettings() const { return m_settings; }

private:
    static CSignalListCtrlContext* BuildTree(COrvalenDoc* document, const SignalListCtrlSettings& settings,
                                             bool withSignals, const CSignalListCtrlContext* previous);

    // The other tree's groups that a group of this one takes its expanded
    // flag from, and under which its children are looked up.
    struct Counterparts;

    // A signal as the tree was built of it, in the document's order.
    struct BuiltSignal {
        const doc::Signal* signal;  // compared, never read: it may have gone
        std::uint64_t stamp;
        DM::Source* source;  // with source levels only, else null
        CSignalItem* item;   // this tree's
    };

    std::unique_ptr<CSignalGroupItem> m_root;
    SignalListCtrlSettings m_settings;
    std::uint64_t m_registrations = 0;
    // Set by a build with signal items; see IsCurrent.
    bool m_current = false;
    std::vector<BuiltSignal> m_built;
    vis::NameShortening m_nameRule;
    vis::NameShortening m_symbolRule;
    std::shared_ptr<CSignalListCtrlContext> m_shownTree;
    const void* m_shownBy = nullptr;
};

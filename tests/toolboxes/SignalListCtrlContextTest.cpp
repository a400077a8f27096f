// The Signals tool box's tree of a document: its levels, filter, check states,
// renaming and carried expanded state, on documents made from traces written
// here.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/CGuiSignal.h"
#include "document/COrvalenDoc.h"
#include "services/app/ProgramSettings.h"
#include "tests/toolboxes/SignalListSupport.h"
#include "toolboxes/signals/SignalListCtrlContext.h"

namespace signal_list_ctrl_context_test {

namespace {

using signal_list_test::Grouping;
using signal_list_test::SignalSpec;

// The tree one line per item, two spaces per level: a group as its name with
// "+" (expanded) or "-" and "*" when automatic, a signal as its name text.
std::vector<std::wstring> Lines(const CSignalListCtrlContext& tree) {
    std::vector<std::wstring> lines;
    // The walk hands over a group before its children and goes down into collapsed groups too, so
    // "  Y-" is still followed by its "    s". The text therefore shows the whole tree, not what a
    // list would display.
    tree.GetRoot()->ForEachBelow([&lines](CSignalListCtrlItem* item) {
        // Items directly below the root have level 0, and the root itself, at level -1, is not
        // part of the walk, so the cast meets no negative number.
        std::wstring line(static_cast<std::size_t>(item->GetLevel()) * 2, L' ');
        if (item->IsSignal()) {
            line += static_cast<CSignalItem*>(item)->GetNameText().GetString();
        } else {
            const auto* group = static_cast<CSignalGroupItem*>(item);
            line += group->GetName().GetString();
            line += group->IsExpanded() ? L"+" : L"-";
            if (group->IsAutomatic())
                line += L"*";
        }
        lines.push_back(line);
    });
    return lines;
}

// The walk runs to its end, so of several signals with the same name text the last one is
// returned. A missing name is recorded as a failure, but null still comes back: a test that would
// go on to use the pointer at length needs its own ASSERT.
CSignalItem* SignalNamed(const CSignalListCtrlContext& tree, const std::wstring& name) {
    CSignalItem* found = nullptr;
    tree.GetRoot()->ForEachBelow([&](CSignalListCtrlItem* item) {
        if (item->IsSignal() && static_cast<CSignalItem*>(item)->GetNameText().GetString() == name)
            found = static_cast<CSignalItem*>(item);
    });
    EXPECT_NE(found, nullptr) << name.c_str();
    return found;
}

class SignalTree : public signal_list_test::SignalDocumentTest {
protected:
    // A tree of the document, which keeps it as the Signals box does.
    std::shared_ptr<CSignalListCtrlContext> Tree(const SignalListCtrlSettings& settings) {
        // Build hands over a raw pointer that the caller has to own. Sharing it with the document
        // means that a later call, which gives the document another tree, leaves the earlier one
        // alive while the test still holds it; the tests that compare two trees depend on this.
        std::shared_ptr<CSignalListCtrlContext> tree(CSignalListCtrlContext::Build(&m_document, settings));
        m_document.SetSignalListTree(tree);
        return tree;
    }

};

TEST_F(SignalTree, LevelsFollowTheSettings) {
    struct Case {
        const char* what;
        SignalListCtrlSettings settings;
        std::vector<SignalSpec> signals;
        std::vector<std::wstring> lines;
    };
    // The expanded flags are decided when a group is made. Under source 1, G is made on the way to
    // H for signal a, so it starts collapsed and stays so when c joins it later, while K is made
    // as b's own group and starts expanded. Without sources G is itself at level 0 and starts
    // expanded. A separator in the name splits off all parts but the last: "Engine.Speed.Value"
    // gives the automatic groups Engine and Speed and keeps its full name as the item's text.
    const Case cases[] = {
        {"no signals", Grouping(true, true), {}, {}},
        {"sources only, sorted by key",
         Grouping(true, false),
         {{2, L"a", L"", L"G"}, {0, L"b"}, {2, L"c"}},
         {L"00+", L"  b", L"02+", L"  a", L"  c"}},
        {"automatic levels need groups",
         Grouping(false, false, L"."),
         {{0, L"Engine.Speed"}, {1, L"x", L"", L"G"}},
         {L"Engine.Speed", L"x"}},
        {"a TAB nests", Grouping(false, true), {{0, L"s", L"", L"X\tY"}, {0, L"t"}}, {L"X+", L"  Y-", L"    s", L"t"}},
        {"explicit and automatic groups of one text differ",
         Grouping(false, true, L"."),
         {{0, L"Engine.Speed.Value", L"", L"Drive"}, {0, L"A.B"}, {0, L"x", L"", L"A"}},
         {L"Drive+", L"  Engine-*", L"    Speed-*", L"      Engine.Speed.Value", L"A+*", L"  A.B", L"A+", L"  x"}},
        {"the first group level starts expanded, once",
         Grouping(true, true),
         {{1, L"a", L"", L"G\tH"}, {1, L"b", L"", L"K"}, {1, L"c", L"", L"G"}},
         {L"01+", L"  G-", L"    H-", L"      a", L"    c", L"  K+", L"    b"}},
        {"without sources the first level is 0",
         Grouping(false, true),
         {{0, L"a", L"", L"G\tH"}, {0, L"b", L"", L"K"}},
         {L"G+", L"  H-", L"    a", L"K+", L"  b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        Make(c.signals);
        const auto tree = Tree(c.settings);
        EXPECT_EQ(Lines(*tree), c.lines);
        // The root stands above the first level and is expanded from the start; a child's level is
        // its parent's plus one, which gives 0 for the first sources, groups or ungrouped signals.
        EXPECT_EQ(tree->GetRoot()->GetLevel(), -1);
        EXPECT_TRUE(tree->GetRoot()->IsExpanded());
        // The groups alone: the same group lines, no signal's (their lines
        // end in a letter).
        std::vector<std::wstring> groupLines;
        for (const std::wstring& line : c.lines) {
            // The last character tells the kinds apart: "+" or "-" ends an explicit group or a
            // source, "*" an automatic group. A signal name in the cases must therefore not end in
            // one of these.
            if (line.back() == L'+' || line.back() == L'-' || line.back() == L'*')
                groupLines.push_back(line);
        }
        // This tree is owned here alone and is not handed to the document. Its expanded flags have
        // to agree with those of the full tree as well, since they are part of the compared lines.
        const std::unique_ptr<CSignalListCtrlContext> groups(CSignalListCtrlContext::BuildGroups(&m_document, c.settings));
        EXPECT_EQ(Lines(*groups), groupLines);
    }
    // Without a document there is still a tree with a root, so callers can walk it without a test
    // for null.
    const std::unique_ptr<CSignalListCtrlContext> none(CSignalListCtrlContext::Build(nullptr, Grouping(true, true)));
    EXPECT_TRUE(none->GetRoot()->GetChildren().empty());
}

// A path joins the keys of the levels with TABs: the source as two digits, an explicit group by
// its name, an automatic group by its name after "\a". For the first signal that is 01 at level 0,
// Drive at 1, Engine at 2 and Speed at 3, which leaves the signal itself at 4.
TEST_F(SignalTree, PathsNameTheirGroupsAndSources) {
    Make({{1, L"Engine.Speed.Value", L"", L"Drive"}, {1, L"v"}});
    const auto tree = Tree(Grouping(true, true, L"."));
    CSignalGroupItem* speed = tree->FindGroup(L"01\tDrive\t\aEngine\t\aSpeed");
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(speed->GetPath(), L"01\tDrive\t\aEngine\t\aSpeed");
    EXPECT_EQ(tree->GetGroupText(speed), L"Drive\t\aEngine\t\aSpeed");
    EXPECT_EQ(speed->GetLevel(), 3);
    EXPECT_EQ(speed->GetChildren().at(0)->GetLevel(), 4);
    // Without the "\a" the path asks for an explicit group Engine below Drive, and there is none.
    // The mark is what lets an explicit and an automatic group of the same text live side by side.
    EXPECT_EQ(tree->FindGroup(L"01\tDrive\tEngine"), nullptr);
    CSignalGroupItem* source = tree->FindGroup(L"01");
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetDisplayName(), L"Source 1");
    EXPECT_EQ(tree->FindGroup(L"01\tDrive")->GetDisplayName(), L"Drive");
    EXPECT_EQ(tree->FindGroup(L"01\tDrive")->GetSource(), nullptr);
    // The source's own path has nothing left once the source is taken off.
    EXPECT_EQ(tree->StripSource(L"01"), L"");
    // In a tree without source levels "01" is an ordinary group name, so nothing may be cut from
    // the path.
    EXPECT_EQ(Tree(Grouping(false, true))->StripSource(L"01\tX"), L"01\tX");
    // Null counts as the root's level, -1.
    EXPECT_EQ(CSignalListCtrlItem::LevelOf(nullptr), -1);
}

TEST_F(SignalTree, SortOrdersPutGroupsFirst) {
    Make({{0, L"b", L"Z"}, {0, L"x", L"", L"beta"}, {0, L"C", L"y"}, {0, L"x", L"", L"Alpha"}, {0, L"a", L"X"}});
    const auto tree = Tree(Grouping(false, true));
    // False sorts by name, true by symbol, both ignoring case: the names give a, b, C, and the
    // symbols X, y, Z give a, C, b. A plain comparison of character codes would put C before a in
    // the first order and Z before y in the second. The groups come before the signals and stay in
    // the order of their names both times.
    tree->GetRoot()->SortChildren(false);
    EXPECT_EQ(Lines(*tree), (std::vector<std::wstring>{L"Alpha+", L"  x", L"beta+", L"  x", L"a", L"b", L"C"}));
    tree->GetRoot()->SortChildren(true);
    EXPECT_EQ(Lines(*tree), (std::vector<std::wstring>{L"Alpha+", L"  x", L"beta+", L"  x", L"a", L"C", L"b"}));
}

TEST_F(SignalTree, TheFilterCountsMatchesAndKeepsTheirRanges) {
    Make({{0, L"Speed", L"Velocity", L"G"}, {0, L"Torque", L"Moment", L"G"}, {0, L"Rpm", L"", L"H"}});
    const auto tree = Tree(Grouping(false, true));
    CSignalItem* speed = SignalNamed(*tree, L"Speed");
    struct Case {
        const wchar_t* pattern;
        int root, g, h;
        int column;                // of Speed
        std::pair<int, int> range;  // of Speed in its column
    };
    // The cases run on one tree in this order, because a signal that fails a pattern keeps the
    // column and range of its last match. Ranges are half open: "LOC" is not in Speed but covers
    // characters 2 to 4 of Velocity, hence {2, 5} in the symbol column, and "e?d" covers "eed" in
    // the name. "o*e" is met by Torque, which is why G still counts 1. An empty or null pattern
    // shows everything and leaves the old ranges as they are.
    const Case cases[] = {
        {L"LOC", 1, 1, 0, CSignalListCtrlItem::kSymbolColumn, {2, 5}},
        {L"e?d", 1, 1, 0, CSignalListCtrlItem::kNameColumn, {2, 5}},
        // Speed fails from here on and keeps its last match.
        {L"o*e", 1, 1, 0, CSignalListCtrlItem::kNameColumn, {2, 5}},
        {L"rpm", 1, 0, 1, CSignalListCtrlItem::kNameColumn, {2, 5}},
        {L"", 3, 2, 1, CSignalListCtrlItem::kNameColumn, {2, 5}},
        {nullptr, 3, 2, 1, CSignalListCtrlItem::kNameColumn, {2, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern ? c.pattern : L"(null)");
        tree->GetRoot()->ApplyFilter(c.pattern);
        // The counts are of signals, not of groups: with no filter the root has 3, being the 2
        // below G and the 1 below H.
        EXPECT_EQ(tree->GetRoot()->GetVisibleCount(), c.root);
        EXPECT_EQ(tree->FindGroup(L"G")->GetVisibleCount(), c.g);
        EXPECT_EQ(tree->FindGroup(L"H")->GetVisibleCount(), c.h);
        EXPECT_EQ(speed->GetMatchColumn(), c.column);
        EXPECT_EQ(speed->GetMatchRange(c.column), c.range);
        // The two columns are numbered 0 and 1, so this is the other one; a match is kept for one
        // column at a time.
        EXPECT_EQ(speed->GetMatchRange(1 - c.column), (std::pair<int, int>{0, 0}));
        EXPECT_EQ(tree->FindGroup(L"G")->GetMatchRange(0), (std::pair<int, int>{0, 0}));
    }
}

TEST_F(SignalTree, CheckStatesComeFromTheChildren) {
    Make({{0, L"a", L"", L"G\tA"}, {0, L"b", L"", L"G\tA"}, {0, L"c", L"", L"G"}});
    const auto tree = Tree(Grouping(false, true));
    CSignalGroupItem* g = tree->FindGroup(L"G");
    CSignalGroupItem* a = tree->FindGroup(L"G\tA");
    struct Case {
        std::vector<bool> checked;  // a, b, c
        int a, g;
    };
    // The states are 7 for unchecked, 8 for checked and 9 for mixed. A group takes the common
    // state of its direct children, or 9 when they differ: with a and b checked and c not, A is 8,
    // and G, seeing 8 from A and 7 from c, is 9.
    const Case cases[] = {
        {{false, false, false}, 7, 7},
        {{true, true, true}, 8, 8},
        {{true, false, true}, 9, 9},   // one checked, one not
        {{true, true, false}, 8, 9},   // both states among G's children
        {{false, false, true}, 7, 9},
    };
    for (const Case& c : cases) {
        const wchar_t* names[] = {L"a", L"b", L"c"};
        for (int i = 0; i < 3; ++i)
            SignalNamed(*tree, names[i])->SetCheckState(c.checked[static_cast<std::size_t>(i)] ? 8 : 7);
        EXPECT_EQ(a->GetCheckState(), c.a);
        EXPECT_EQ(g->GetCheckState(), c.g);
    }
    // Setting a group passes the state on to the signals below it, and the groups above then
    // follow from their children.
    g->SetCheckState(8);
    EXPECT_EQ(tree->GetRoot()->GetCheckState(), 8);
    // A group without children is unchecked, and so mixes its parent.
    EXPECT_EQ(tree->FindOrCreateGroup(L"Empty", 0)->GetCheckState(), 7);
    EXPECT_EQ(tree->GetRoot()->GetCheckState(), 9);
    EXPECT_TRUE(SignalNamed(*tree, L"a")->IsChecked());
    // Mixed can be the result of differing children but cannot be set: asking for it unchecks
    // everything below the group.
    g->SetCheckState(9);
    EXPECT_EQ(g->GetCheckState(), 7);
}

TEST_F(SignalTree, ChecksReadAndWriteTheirBitsOnly) {
    Make({{0, L"a"}, {0, L"b"}, {0, L"c"}});
    // Bit 2 is the one the tree reads and writes here; the other bits stand for whatever else a
    // signal keeps in the same word and must survive.
    const std::uint32_t words[] = {2 | 1, 4, 2 | 8};
    for (std::size_t i = 0; i < 3; ++i) {
        CGuiSignal* signal = m_document.GetSignals()[i]->GetGuiSignal();
        // All bits are cleared first, so that the word holds exactly the test's value, whatever a
        // new signal starts with.
        signal->SetCheckStateBits(false, ~0u);
        signal->SetCheckStateBits(true, words[i]);
    }
    const auto tree = Tree(Grouping(false, true));
    tree->RefreshChecks(2);
    EXPECT_TRUE(SignalNamed(*tree, L"a")->IsChecked());
    EXPECT_FALSE(SignalNamed(*tree, L"b")->IsChecked());
    EXPECT_TRUE(SignalNamed(*tree, L"c")->IsChecked());

    tree->GetRoot()->ApplyFilter(L"zz");  // hidden items are written all the same
    SignalNamed(*tree, L"a")->SetCheckState(7);
    SignalNamed(*tree, L"b")->SetCheckState(8);
    tree->ApplyChecks(2);
    // The first word goes from 3 to 1 and the second from 4 to 6, so bit 2 alone has changed. The
    // third signal was not touched and keeps 10.
    const std::uint32_t expected[] = {1, 4 | 2, 2 | 8};
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(m_document.GetSignals()[i]->GetGuiSignal()->GetCheckState(), expected[i]) << i;
}

TEST_F(SignalTree, RenamingRewritesTheGroupTextsBelow) {
    const std::vector<SignalSpec> signals = {
        {0, L"a", L"", L"X"}, {0, L"b", L"", L"X\tY"}, {0, L"E.v", L"", L"X"}, {0, L"c", L"", L"W"}};
    struct Case {
        const wchar_t* from;
        const wchar_t* to;
        bool result;
        std::vector<std::wstring> groups;  // of the four signals afterwards
    };
    // Renaming to the same path succeeds and changes nothing. A taken name, an unknown group and a
    // path below another parent are refused. When X becomes Z, the leading part of each group text
    // below it is replaced, so "X\tY" turns into "Z\tY"; renaming the subgroup Y touches the text
    // of signal b alone.
    const Case cases[] = {
        {L"00\tX", L"00\tX", true, {L"X", L"X\tY", L"X", L"W"}},
        {L"00\tX", L"00\tW", false, {L"X", L"X\tY", L"X", L"W"}},
        {L"00\tNone", L"00\tZ", false, {L"X", L"X\tY", L"X", L"W"}},
        {L"00\tX", L"01\tZ", false, {L"X", L"X\tY", L"X", L"W"}},  // another parent
        {L"00\tX", L"00\tZ", true, {L"Z", L"Z\tY", L"Z", L"W"}},
        {L"00\tX\tY", L"00\tX\tQ", true, {L"X", L"X\tQ", L"X", L"W"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        Reset();
        Make(signals);
        const auto tree = Tree(Grouping(true, true, L"."));
        const std::vector<std::wstring> before = Lines(*tree);
        EXPECT_EQ(tree->RenameGroup(c.from, c.to), c.result);
        for (std::size_t i = 0; i < signals.size(); ++i)
            EXPECT_EQ(GroupOf(i), c.groups[i]) << i;
        // One side is made a std::wstring so that the texts are compared and not the two pointers.
        if (!c.result || std::wstring(c.from) == c.to) {
            EXPECT_EQ(Lines(*tree), before);
            continue;
        }
        // Groups are found by their full path, so a rename has to enter the group and all groups
        // below it under new paths and drop the old ones.
        EXPECT_EQ(tree->FindGroup(c.from), nullptr);
        ASSERT_NE(tree->FindGroup(c.to), nullptr);
        // The tree now answers as one built afresh, subgroups included.
        const auto fresh = Tree(Grouping(true, true, L"."));
        tree->GetRoot()->ForEachBelow([&](CSignalListCtrlItem* item) {
            if (!item->IsSignal()) {
                const CString path = static_cast<CSignalGroupItem*>(item)->GetPath();
                EXPECT_EQ(tree->FindGroup(path), item);
                EXPECT_NE(fresh->FindGroup(path), nullptr) << path.GetString();
            }
        });
        // The lines carry the expanded flags too; they agree because no group was expanded or
        // collapsed after either build.
        EXPECT_EQ(Lines(*tree), Lines(*fresh));
    }
}

TEST_F(SignalTree, ExpansionIsCarriedByFullOrSourcelessPath) {
    // "G" below two sources; the group of the signal later in the document
    // is registered last.
    Make({{1, L"a", L"", L"G\tH"}, {0, L"b", L"", L"G"}, {0, L"c", L"", L"K"}});
    struct Case {
        const char* what;
        bool fromSources, toSources;
        std::vector<std::wstring> lines;  // of the receiving tree
    };
    // Every group of the giving tree is flipped before it is copied.
    const Case cases[] = {
        {"both with sources",
         true,
         true,
         {L"00-", L"  G-", L"    b", L"  K-", L"    c", L"01-", L"  G+", L"    H+", L"      a"}},
        {"sources to none: the last registered G decides",
         true,
         false,
         {L"G-", L"  H+", L"    a", L"  b", L"K-", L"  c"}},
        {"none to sources",
         false,
         true,
         {L"00+", L"  G-", L"    b", L"  K-", L"    c", L"01+", L"  G-", L"    H+", L"      a"}},
        {"neither", false, false, {L"G-", L"  H+", L"    a", L"  b", L"K-", L"  c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto from = Tree(Grouping(c.fromSources, true));
        from->GetRoot()->ForEachBelow([](CSignalListCtrlItem* item) {
            if (!item->IsSignal())
                static_cast<CSignalGroupItem*>(item)->SetExpanded(!static_cast<CSignalGroupItem*>(item)->IsExpanded());
        });
        const auto to = Tree(Grouping(c.toSources, true));
        to->CopyExpansion(from.get());
        EXPECT_EQ(Lines(*to), c.lines);
        const std::vector<std::wstring> copied = Lines(*to);
        // Copying from no tree keeps the flags as they are, which a document without a remembered
        // tree needs.
        to->CopyExpansion(nullptr);
        EXPECT_EQ(Lines(*to), copied);
    }
}

TEST_F(SignalTree, ADeepGroupTextIsBuiltWalkedAndFreedWithoutRecursion) {
    constexpr int kTabs = 100'000;
    // 100,000 TABs separate 100,001 empty group names. A walk, a path lookup or a destructor that
    // called itself once per level could run out of stack at this depth.
    const std::wstring deep(kTabs, L'\t');
    Make({{0, L"deep", L"", deep.c_str()}, {0, L"flat", L"", L"G"}});
    const auto tree = Tree(Grouping(true, true));
    const CSignalItem* signal = SignalNamed(*tree, L"deep");
    ASSERT_NE(signal, nullptr);
    EXPECT_EQ(signal->GetLevel(), kTabs + 2);  // below the source and kTabs + 1 empty levels
    const CString path = L"00\t" + CString(deep.c_str());
    EXPECT_EQ(tree->FindGroup(path), signal->GetParent());
    EXPECT_EQ(signal->GetParent()->GetPath(), path);

    tree->GetRoot()->ApplyFilter(L"dee");
    EXPECT_EQ(tree->GetRoot()->GetVisibleCount(), 1);
    tree->GetRoot()->SetCheckState(8);
    EXPECT_EQ(tree->GetRoot()->GetCheckState(), 8);
    // The deep group holds the one signal "deep", so "flat" stays checked and the root, 100,001
    // levels further up, has to come out mixed.
    signal->GetParent()->SetCheckState(7);
    EXPECT_EQ(tree->GetRoot()->GetCheckState(), 9);
    tree->ApplyChecks(2);
    tree->RefreshChecks(2);
    EXPECT_EQ(tree->GetRoot()->GetCheckState(), 9);

    for (bool sources : {true, false}) {
        const auto other = Tree(Grouping(sources, true));
        other->CopyExpansion(tree.get());
        tree->CopyExpansion(other.get());
    }
    // "00\t" is the path of the first empty group below the source. Naming it puts "Top" in front
    // of the first TAB of the group text and leaves the empty levels after it alone.
    EXPECT_TRUE(tree->RenameGroup(L"00\t", L"00\tTop"));
    EXPECT_EQ(GroupOf(0), L"Top" + deep);
}

// A build with the previous tree copies the items of the signals unchanged
// since, reading nothing of them from the trace, and makes the tree a build
// without it makes, whatever changed in between.
TEST_F(SignalTree, ABuildWithThePreviousTreeMakesTheSameTree) {
    vis::Settings& vis = app::ProgramSettings::Instance()->GetVisSettings();
    // The settings are shared by the whole process. The destructor puts the old rule back however
    // the test ends, so that later tests do not see the shortened names.
    struct Restore {
        vis::Settings& settings;
        const vis::NameShortening rule;
        ~Restore() { settings.SetNameShortening(rule); }
    } restore{vis, vis.GetNameShortening()};
    // The index is looked up at the time of the call, so it follows the order the document's
    // signals have at that moment.
    const auto gui = [this](std::size_t i) { return m_document.GetSignals()[i]->GetGuiSignal(); };
    const SignalListCtrlSettings automatic = Grouping(true, true, L".");
    struct Case {
        const char* what;
        SignalListCtrlSettings before;
        SignalListCtrlSettings after;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"nothing", automatic, automatic, [] {}},
        {"a group", automatic, automatic, [&] { gui(1)->SetGroup(L"K"); }},
        {"a symbol read again", automatic, automatic,
         [&] {
             gui(0)->GetStorageSignal()->SetSymbol(L"new");
             gui(0)->RefreshTexts();
         }},
        {"signals removed and reordered", automatic, automatic,
         [&] {
             std::vector<doc::Signal*>& signals = m_document.GetSignals();
             signals.erase(signals.begin());
             // Three signals are left after the removal. Swapping the first and the last makes the
             // order d, c, b, so items cannot be matched with the previous tree by position.
             std::swap(signals[0], signals[2]);
         }},
        {"a source gone", automatic, automatic, [&] { gui(2)->GetStorageSignal()->Detach(); }},
        {"another grouping", Grouping(false, true), automatic, [] {}},
        {"another name shortening", automatic, automatic,
         [&] {
             vis::NameShortening rule = vis.GetNameShortening();
             rule.split = true;
             rule.separator = L'.';
             vis.SetNameShortening(rule);
         }},
    };
    // The lines, each signal's with its symbol text.
    const auto details = [](const CSignalListCtrlContext& tree) {
        std::vector<std::wstring> lines = Lines(tree);
        // The counter advances for groups as well, which keeps it in step with Lines, where both
        // come from the same walk.
        std::size_t line = 0;
        tree.GetRoot()->ForEachBelow([&](CSignalListCtrlItem* item) {
            if (item->IsSignal())
                lines[line] += L" " + std::wstring(static_cast<CSignalItem*>(item)->GetSymbolText().GetString());
            ++line;
        });
        return lines;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vis.SetNameShortening(restore.rule);
        Make({{1, L"a.x", L"sa", L"G"}, {1, L"b.y", L"sb", L"G\tH"}, {2, L"c.x", L"sc", L"K"}, {2, L"d"}});
        const std::unique_ptr<CSignalListCtrlContext> previous(CSignalListCtrlContext::Build(&m_document, c.before));
        c.change();
        // The build without a previous tree is the reference that the copying build has to equal.
        const std::unique_ptr<CSignalListCtrlContext> built(CSignalListCtrlContext::Build(&m_document, c.after));
        const std::unique_ptr<CSignalListCtrlContext> copied(
            CSignalListCtrlContext::Build(&m_document, c.after, previous.get()));
        EXPECT_EQ(details(*copied), details(*built));
        // A copied tree must also record the state of the signals as they are now; otherwise it
        // would count as outdated at once.
        EXPECT_TRUE(copied->IsCurrent(&m_document, c.after));
        Reset();
    }

    // Nothing of an unchanged signal is read from the trace: a symbol
    // written there behind its signal's back shows only once it is read again.
    Make({{0, L"a", L"sa"}, {0, L"b", L"sb"}});
    const std::unique_ptr<CSignalListCtrlContext> previous(CSignalListCtrlContext::Build(&m_document, automatic));
    gui(0)->GetStorageSignal()->SetSymbol(L"unseen");
    gui(1)->GetStorageSignal()->SetSymbol(L"seen");
    gui(1)->RefreshTexts();
    const std::unique_ptr<CSignalListCtrlContext> copied(
        CSignalListCtrlContext::Build(&m_document, automatic, previous.get()));
    // Signal a keeps the copied "sa" although its trace says otherwise, and b, whose texts were
    // refreshed, is read anew.
    EXPECT_EQ(details(*copied), (std::vector<std::wstring>{L"00+", L"  a sa", L"  b seen"}));
}

}  // namespace

}  // namespace signal_list_ctrl_context_test

// What import filters, plug-ins, views and tool boxes ask of an open
// document: flags with their groups, showing and hiding signals by source and
// override, automatic-format indices, the current signal, the commands the
// document answers, and the path helpers.
#include "document/FlagGroup.h"
#include "document/TimeStampedPath.h"
#include "services/app/ProgramSettings.h"
#include "storage/trace/Signal.h"
#include "storage/trace/SignalKey.h"
#include "tests/document/OrvalenDocSupport.h"

namespace orvalen_doc_services_test {

namespace {

using doc_test::DocumentTest;
using doc_test::RecordingView;

// What a command's update handler set.
class RecordingCmdUI : public CCmdUI {
public:
    // The overrides only store what a handler passes, so nothing needs a menu or a toolbar behind
    // it.
    void Enable(BOOL on) override { enabled = on != FALSE; }
    void SetCheck(int check) override { checked = check; }
    void SetRadio(BOOL on) override { radio = on != FALSE; }
    // The starting values tell a handler that set nothing from one that did: -1 is neither of the
    // check states 0 and 1 the tests expect, and `enabled` turns false only through a call of
    // Enable.
    bool enabled = true;
    int checked = -1;
    bool radio = false;
};

// Each test gets a freshly generated trace, opened with a recording view attached, and compares
// the whole list of hints with what one call should send.
class DocumentServices : public DocumentTest {
protected:
    // The base goes first, because it installs the bare data types and the message box answerer
    // that the open may need.
    void SetUp() override {
        DocumentTest::SetUp();
        m_document = Open(Generate("services.ovtrace"), &m_view);
        ASSERT_NE(m_document, nullptr);
        // Hints sent while opening are dropped here, so that a test finds only those its own calls
        // caused.
        m_view.hints.clear();
    }
    // This runs even when the open in SetUp failed, hence the null check. The document must close
    // before the base removes the answerer and the scratch folder's contents are let go.
    void TearDown() override {
        if (m_document != nullptr)
            Close(m_document);
        DocumentTest::TearDown();
    }
    std::vector<doc::Signal*>& Signals() { return m_document->GetSignals(); }
    // True means that some handler took the command; what it did has to be checked separately.
    bool Command(UINT id) { return m_document->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr) != FALSE; }
    // DoUpdate gets FALSE, so a command without a handler is not disabled by default. A result
    // with `enabled` false therefore proves that a handler turned it off.
    RecordingCmdUI Update(UINT id) {
        RecordingCmdUI ui;
        ui.m_nID = id;
        ui.DoUpdate(m_document, FALSE);
        return ui;
    }

    // The view is a member of the fixture and so outlives the document, which is closed in
    // TearDown and holds only a pointer to it.
    RecordingView m_view;
    COrvalenDoc* m_document = nullptr;
};

TEST_F(DocumentServices, AddFlagJoinsOrMakesItsGroupAndTakesItsColourAsRgb) {
    const std::int64_t t = m_document->GetStartTime();
    // The colour is given as 0xRRGGBB, while a COLORREF keeps red in its lowest byte: 0x112233
    // reads back as 0x332211.
    m_document->AddFlag(L"A", t + 10, 0x112233, 100, true, L"a", 1, 0, L"Run", L"the run", false, true);
    // The group "Run" exists by now, so B joins it and its other description is ignored: the group
    // keeps "the run". B's hidden state does carry over to the group.
    m_document->AddFlag(L"B", t + 20, 0x445566, 255, false, L"b", 2, 500, L"Run", L"other text", true, false);
    // An empty group name makes no group, so C stands alone.
    m_document->AddFlag(L"C", t + 30, 0, 255, true, L"", 1, 0, L"", L"", false, true);
    // A second red cursor is refused and dropped.
    m_document->AddFlag(L"R", t + 40, 0, 255, true, L"", 1, 0, L"", L"", false, true);
    // Asking for a group does not help the second cursor in. Four flags remain, A, B, C and the
    // first R, and the red cursor stays at t + 40.
    m_document->AddFlag(L"R", t + 50, 0, 255, true, L"", 1, 0, L"Run", L"", false, true);

    doc::FlagList& flags = m_document->GetFlagList();
    ASSERT_EQ(flags.size(), 4u);
    const doc::Flag* a = flags.FindByName(L"A");
    const doc::Flag* b = flags.FindByName(L"B");
    ASSERT_TRUE(a && b);
    COLORREF color = 0;
    EXPECT_EQ(a->GetColor(color), 0x332211u);
    EXPECT_EQ(a->GetGroup(), b->GetGroup());
    ASSERT_NE(a->GetGroup(), nullptr);
    EXPECT_EQ(a->GetGroup()->GetName(), L"Run");
    EXPECT_EQ(a->GetGroup()->m_description, L"the run");
    // The group takes the visibility of the flag that joined last.
    EXPECT_EQ(a->GetGroup()->GetVisibility(), doc::FlagListEntry::kHidden);
    EXPECT_EQ(b->GetDiff(), 500);
    EXPECT_TRUE(b->IsHiddenFromSave());
    EXPECT_FALSE(b->IsRightOpen());
    EXPECT_EQ(a->GetAlpha(), 100);
    EXPECT_EQ(flags.FindByName(L"C")->GetGroup(), nullptr);
    EXPECT_EQ(flags.m_redCursor->GetTime(), t + 40);
}

TEST_F(DocumentServices, ApplySignalConfigurationShowsHidesAndRenumbersBySourceAndOverride) {
    // Directory-block ids and sources of the four signals.
    std::map<std::uint32_t, std::uint32_t> sourceOf;
    for (doc::Signal* s : Signals())
        sourceOf[s->GetDirBlockId()] = s->GetGuiSignal()->GetSourceIndex();
    // The map is ordered by id, so this finds the smallest directory-block id on source 0.
    const std::uint32_t firstOfSourceZero = [&] {
        for (auto [id, source] : sourceOf)
            if (source == 0)
                return id;
        return 0u;
    }();
    // The overrides are passed by pointer, so this object must live through each call. It changes
    // no setting itself; being listed in the map is what counts as an override.
    IOrvalenDocument::SettingOverrides none;
    struct Case {
        const char* name;
        std::set<std::int32_t> sources;
        bool overrideOne;  // an override for firstOfSourceZero
        bool reset;
        std::function<bool(std::uint32_t id)> visible;
    };
    // An empty source set does not by itself mean "show nothing": without overrides every signal
    // is shown, while one override together with a reset leaves only that signal.
    const std::vector<Case> cases = {
        {"everything shown", {}, false, false, [](std::uint32_t) { return true; }},
        {"only overridden ones with reset", {}, true, true, [&](std::uint32_t id) { return id == firstOfSourceZero; }},
        {"source 1 only, reset", {1}, false, true, [&](std::uint32_t id) { return sourceOf[id] == 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (doc::Signal* s : Signals())
            s->SetVisible(c.reset);  // a reset must hide what it does not show; else all are shown
        std::map<std::uint32_t, const IOrvalenDocument::SettingOverrides*> overrides;
        if (c.overrideOne)
            overrides[firstOfSourceZero] = &none;
        m_view.hints.clear();
        m_document->ApplySignalConfiguration(c.sources, overrides, false, c.reset);
        for (doc::Signal* s : Signals())
            EXPECT_EQ(s->IsVisible(), c.visible(s->GetDirBlockId())) << s->GetDirBlockId();
        // One call sends a single visibility hint, however many signals it showed or hid.
        EXPECT_EQ(m_view.hints, std::vector<LPARAM>{kHintVisibility});
    }

    // Renumbering puts source 1 behind source 0 whatever the positions were.
    std::map<std::uint32_t, const IOrvalenDocument::SettingOverrides*> all;
    for (auto [id, source] : sourceOf)
        all[id] = &none;
    std::int32_t position = 0;
    // With four signals the last gets position 0 and the first gets 3, so the old positions cannot
    // produce the expected order by themselves.
    for (auto it = Signals().rbegin(); it != Signals().rend(); ++it)
        (*it)->GetGuiSignal()->SetViewPos(position++);  // reversed
    m_document->ApplySignalConfiguration({}, all, true, false);
    std::vector<std::uint32_t> sources;
    for (doc::Signal* s : Signals()) {
        sources.push_back(s->GetGuiSignal()->GetSourceIndex());
        // Each source has its own range of positions: those of source 1 start at 100000 or above,
        // those of source 0 at 0 or above.
        EXPECT_GE(s->GetGuiSignal()->GetViewPos(), static_cast<int>(sources.back() * 100000));
    }
    // Equal neighbours count as sorted, so this checks the order of the sources and not the order
    // within one.
    EXPECT_TRUE(std::is_sorted(sources.begin(), sources.end()));
}

TEST_F(DocumentServices, FormattingAutomaticallyHandsOutTheIndicesOthersDoNotHold) {
    // Signals 0 and 2 keep indices 0 and 2; 1 and 3 are formatted anew.
    for (std::size_t i = 0; i < Signals().size(); ++i) {
        // Signals 1 and 3 share index 7 and are the selected ones, so formatting takes 7 away from
        // both of them.
        Signals()[i]->GetGuiSignal()->SetCscIndex(i % 2 == 0 ? static_cast<int>(i) : 7);
        Signals()[i]->SetSelected(i % 2 == 1);
    }
    m_document->FormatSelectedAutomatically();
    // -1 stands for no index: formatting only releases the old one, and a new one comes from
    // AllocateCscIndex.
    EXPECT_EQ(Signals()[1]->GetGuiSignal()->GetCscIndex(), -1);
    // The lowest free index comes first: 0 and 2 are held, so 1, 3 and 4 follow. Allocated indices
    // are remembered although no signal here has taken them, or the second call would give 1
    // again.
    EXPECT_EQ(m_document->AllocateCscIndex(), 1);
    EXPECT_EQ(m_document->AllocateCscIndex(), 3);
    EXPECT_EQ(m_document->AllocateCscIndex(), 4);
    EXPECT_EQ(m_view.hints, std::vector<LPARAM>{kHintAll});
}

TEST_F(DocumentServices, SetCurrentSignalSelectsOnlyVisibleSignalsAndSparesTheSendingView) {
    doc::Signal* second = Signals()[1];
    // With null as the sender no view is spared, so the recording view gets the hint.
    m_document->SetCurrentSignal(second, nullptr);
    EXPECT_EQ(m_document->GetCurrentIndex(), 1);
    EXPECT_EQ(m_document->GetAnchorIndex(), 1);
    EXPECT_EQ(m_document->GetSelectedSignals(), std::set<doc::Signal*>{second});
    EXPECT_EQ(m_view.hints, std::vector<LPARAM>{kHintCurrentSignal});

    // The view that asks is not told.
    m_view.hints.clear();
    m_document->SetCurrentSignal(Signals()[0], &m_view);
    EXPECT_TRUE(m_view.hints.empty());
    EXPECT_EQ(m_document->GetCurrentIndex(), 0);

    // Null clears the selection and keeps the current index.
    m_document->SetCurrentSignal(nullptr, nullptr);
    EXPECT_TRUE(m_document->GetSelectedSignals().empty());
    EXPECT_EQ(m_document->GetCurrentIndex(), 0);
    // The list was empty before this call, as the sending view was spared, so this single hint
    // comes from clearing the selection.
    EXPECT_EQ(m_view.hints, std::vector<LPARAM>{kHintCurrentSignal});

    // An invisible signal does not become current; with nothing selected
    // there is nothing to tell.
    m_view.hints.clear();
    // The selection is already empty from the null call above, which is why the refused signal
    // leaves nothing to report.
    Signals()[2]->SetVisible(false);
    m_document->SetCurrentSignal(Signals()[2], nullptr);
    EXPECT_TRUE(m_document->GetSelectedSignals().empty());
    EXPECT_EQ(m_document->GetCurrentIndex(), 0);
    EXPECT_TRUE(m_view.hints.empty());

    // Making a signal current clears a video signal only when it is null.
    m_document->SetActiveVideoSignal(Signals()[3]);
    // A real signal leaves the active video signal alone, so moving through the signals does not
    // drop the video.
    m_document->SetCurrentSignal(Signals()[0], nullptr);
    EXPECT_EQ(m_document->GetActiveVideoSignal(), Signals()[3]);
    m_document->SetCurrentSignal(nullptr, nullptr);
    EXPECT_EQ(m_document->GetActiveVideoSignal(), nullptr);
}

TEST_F(DocumentServices, UpdateDocumentRangeFitsFlagsAndSignalsAndMayShrink) {
    const std::int64_t dataStart = m_document->GetStartTime();
    const std::int64_t dataEnd = m_document->GetEndTime();
    EXPECT_TRUE(Update(ID_UPDATE_DOCUMENT_RANGE).enabled);
    // Both ends are first pushed 1 ms beyond the data, so the command has to shrink the range to
    // pass.
    m_document->SetStartTime(dataStart - 1'000'000);
    m_document->SetEndTime(dataEnd + 1'000'000);
    // The cursors do not count; a flag before the first sample does.
    m_document->AddFlag(L"R", dataStart - 9'000'000, 0, 255, true, L"", 1, 0, L"", L"", false, true);
    // The cursor lies 9 ms before the data and this flag only 500 ns, so a start of dataStart -
    // 500 shows that the one was skipped and the other counted.
    m_document->AddFlag(L"Early", dataStart - 500, 0, 255, true, L"", 1, 0, L"", L"", false, true);
    ASSERT_TRUE(Command(ID_UPDATE_DOCUMENT_RANGE));
    EXPECT_EQ(m_document->GetStartTime(), dataStart - 500);
    EXPECT_EQ(m_document->GetEndTime(), dataEnd);
    EXPECT_EQ(m_view.hints, std::vector<LPARAM>{kHintTimeRange});

    // A range of zero length disables both commands.
    m_document->SetEndTime(m_document->GetStartTime());
    EXPECT_FALSE(Update(ID_UPDATE_DOCUMENT_RANGE).enabled);
    EXPECT_FALSE(Update(ID_SCRIPTS).enabled);
}

TEST_F(DocumentServices, CommandsWithoutAFeatureStayDisabledAndAutoScrollToggles) {
    for (UINT id : {ID_FIND, ID_FIND_NEXT, ID_FIND_PREVIOUS, ID_FIND_IN_ALL, ID_FIND_OPTIONS})
        EXPECT_FALSE(Update(id).enabled) << id;
    // Auto-scroll is a static setting shared by all documents, so the old value is kept and put
    // back at the end.
    const bool before = COrvalenDoc::IsAutoScroll();
    EXPECT_EQ(Update(ID_AUTO_SCROLL).checked, before ? 1 : 0);
    ASSERT_TRUE(Command(ID_AUTO_SCROLL));
    EXPECT_EQ(COrvalenDoc::IsAutoScroll(), !before);
    COrvalenDoc::SetAutoScroll(before);
}

TEST_F(DocumentServices, TheTimeDisplayModeIsTheProgramsAndMarkedInTheMenu) {
    // These settings belong to the whole program. The test starts from absolute time and switches
    // back to it, so that later tests find the mode unchanged.
    vis::Settings& settings = app::ProgramSettings::Instance()->GetVisSettings();
    ASSERT_FALSE(settings.IsRelativeTime());
    ASSERT_TRUE(Command(ID_RELATIVE_TIME));
    EXPECT_TRUE(settings.IsRelativeTime());
    EXPECT_TRUE(Update(ID_RELATIVE_TIME).radio);
    EXPECT_FALSE(Update(ID_ABSOLUTE_TIME).radio);
    ASSERT_TRUE(Command(ID_ABSOLUTE_TIME));
    EXPECT_FALSE(settings.IsRelativeTime());
    EXPECT_TRUE(Update(ID_ABSOLUTE_TIME).radio);
}

TEST_F(DocumentServices, VisibleRangeIsClampedToTheDocument) {
    const std::int64_t start = m_document->GetStartTime();
    const std::int64_t end = m_document->GetEndTime();
    m_document->SetVisibleTimeRange(start - 100, end + 100);
    m_document->SetVisibleTimeRange(start + 10, end - 10);
    // Each call both scrolls to the start of the range and sets the range. The first is cut to the
    // document's ends, the second lies inside and passes unchanged.
    EXPECT_EQ(m_view.scrolledTo, (std::vector<std::int64_t>{start, start + 10}));
    EXPECT_EQ(m_view.ranges, (std::vector<std::pair<std::int64_t, std::int64_t>>{{start, end},
                                                                                 {start + 10, end - 10}}));
}

TEST_F(DocumentServices, SignalsAreFoundByKeyAndDirectoryBlock) {
    for (doc::Signal* signal : Signals()) {
        CGuiSignal* gui = signal->GetGuiSignal();
        const std::string key = gui->GetStorageSignal()->GetKey()->ToString();
        EXPECT_EQ(m_document->FindSignalByKey(key), signal) << key;
        EXPECT_EQ(m_document->FindGuiSignalByDirBlockId(static_cast<std::int32_t>(signal->GetDirBlockId())), gui);
    }
    // An unknown key or id gives null, so callers must check the result.
    EXPECT_EQ(m_document->FindSignalByKey("ffffff00 07 0009"), nullptr);
    EXPECT_EQ(m_document->FindGuiSignalByDirBlockId(-5), nullptr);
    // A trace that no other program touched has neither mapping.
    EXPECT_TRUE(m_document->GetEpisodeToSourceMapping().empty());
    EXPECT_TRUE(m_document->GetSignalMapping().empty());
}

TEST_F(DocumentServices, TheDocumentsPathAnswersTemplateAndRelativeQuestions) {
    struct Case {
        const wchar_t* path;
        bool isTemplate;
    };
    // The ending is compared without regard to case and must close the path. A bare ".ovtemplate"
    // counts too, although std::filesystem would see no extension in it.
    const Case cases[] = {
        {L"/data/run.ovtemplate", true},
        {L"/data/RUN.OVTEMPLATE", true},
        {L".ovtemplate", true},
        {L"/data/run.ovtrace", false},
        {L"/data/run.ovtemplate.bak", false},
        {L"template", false},
    };
    for (const Case& c : cases) {
        m_document->SetPathName(c.path, FALSE);
        EXPECT_EQ(m_document->IsTemplate(), c.isTemplate) << c.path;
    }
    m_document->SetPathName(L"/data/runs/today.ovtrace", FALSE);
    EXPECT_EQ(m_document->GetTitle(), L"today.ovtrace");
    // Paths are resolved against the document's folder, not the working directory: from
    // /data/runs, ".." leads to /data and "." drops out.
    EXPECT_EQ(m_document->ResolveRelativePath(L"../video/./a.mp4"), L"/data/video/a.mp4");
    EXPECT_EQ(m_document->ResolveRelativePath(L"b.mp4"), L"/data/runs/b.mp4");
    // The document gets its real path back before TearDown closes it.
    m_document->SetPathName(PathOf("services.ovtrace").c_str(), FALSE);
}

TEST_F(DocumentServices, ATimeTypedAsTheDocumentShowsItReadsBack) {
    const std::int64_t base = m_document->GetStartTime();
    // The odd 123 ns make the round trip exact: a text that dropped the last digits would not read
    // back to the same time.
    const std::wstring text = m_document->Format(base + 1'000'000'123, 0x04, true);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(m_document->ParseTime(text, base), base + 1'000'000'123);
}

TEST(TimeStampedPath, ReplacesAnOldSuffixAndKeepsTheExtension) {
    // The suffix depends on the local time zone, so it is taken from the function itself, with the
    // one letter of "x" cut off.
    const std::wstring stamp = MakeTimeStampedPath(L"x", 0).substr(1);  // the suffix of 0 in local time
    struct Case {
        const wchar_t* path;
        const wchar_t* expected;  // with S for the new suffix
    };
    // Only a complete suffix is replaced; the "0x" breaks the pattern, so the new one is added
    // behind it. A dot in a folder name starts no extension, so "/a.b/run" gets the suffix at its
    // end.
    const Case cases[] = {
        {L"/a/run.ovtrace", L"/a/runS.ovtrace"},
        {L"/a/run_2020-01-02_03-04-05.ovtrace", L"/a/runS.ovtrace"},
        {L"/a/run_2020-01-02_03-04-0x.ovtrace", L"/a/run_2020-01-02_03-04-0xS.ovtrace"},
        {L"_2020-01-02_03-04-05.ovtrace", L"_2020-01-02_03-04-05S.ovtrace"},  // not longer than the suffix
        {L"/a.b/run", L"/a.b/runS"},
        {L"run", L"runS"},
    };
    for (const Case& c : cases) {
        std::wstring expected = c.expected;
        // The capital S occurs once in each expected path, so the first match is the placeholder.
        expected.replace(expected.find(L'S'), 1, stamp);
        EXPECT_EQ(MakeTimeStampedPath(c.path, 0), expected) << c.path;
    }
    // The shape of the suffix alone decides where the base ends; an impossible date is still cut
    // off but yields no time.
    const TimeStampedPath parts = SplitTimeStampedPath(L"/a/run_2020-13-02_03-04-05.x");
    EXPECT_EQ(parts.base, L"/a/run");
    EXPECT_FALSE(parts.time.has_value());  // month 13
    EXPECT_TRUE(SplitTimeStampedPath(L"/a/run_2020-12-02_03-04-05.x").time.has_value());
}

}  // namespace

}  // namespace orvalen_doc_services_test

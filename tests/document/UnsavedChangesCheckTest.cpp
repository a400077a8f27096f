// A trace is named to the session's end from a person's action until the
// check after it, taken a slice at a time, finds what the last save wrote.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <vector>

#include "controls/CBooleanProperty.h"
#include "controls/CFloatProperty.h"
#include "document/CGuiSignal.h"
#include "platform/user/sessionend.h"
#include "tests/document/OrvalenDocSupport.h"
#include "tests/support/TestPlugins.h"

namespace unsaved_changes_check_test {

namespace {

using doc_test::DocumentTest;
using Clock = std::chrono::steady_clock;

class UnsavedChangesCheck : public DocumentTest {};

CGuiSignal* GuiSignal(COrvalenDoc* document, std::size_t i) { return document->GetSignals()[i]->GetGuiSignal(); }

// The check's slices with no time to spare: each gets on by one part (the
// record, then a signal). How many it took.
int RunCheckInSlices(COrvalenDoc* document, const std::function<void(int)>& betweenSlices = {}) {
    int slices = 1;
    while (document->ContinueChangesCheck(Clock::time_point::min())) {
        if (betweenSlices)
            betweenSlices(slices);
        ++slices;
    }
    return slices;
}

TEST_F(UnsavedChangesCheck, NamesATraceExactlyWhileItLacksWhatAPersonChanged) {
    struct Case {
        const char* what;
        std::function<void(COrvalenDoc*)> action;  // after the person's key or button
        bool named;
    };
    const std::vector<Case> cases = {
        {"a click that changes nothing", [](COrvalenDoc*) {}, false},
        {"a signal's setting changed", [](COrvalenDoc* d) { GuiSignal(d, 1)->SetColumnWidth(321); }, true},
        {"a change taken back", [](COrvalenDoc* d) {
             const int width = GuiSignal(d, 2)->GetColumnWidth();
             GuiSignal(d, 2)->SetColumnWidth(width + 5);
             GuiSignal(d, 2)->SetColumnWidth(width);
         }, false},
        {"the red cursor moved", [](COrvalenDoc* d) {
             d->GetFlagList().PlaceCursor(doc::Cursor::Red, d->GetStartTime() + 7);
         }, true},
        {"a signal's scaling no longer automatic", [](COrvalenDoc* d) {
             GuiSignal(d, 0)->GetAutoScaleProperty()->SetValue(false);
         }, true},
    };
    ASSERT_GT(test::UseNumericPlugins(), 0);
    const std::wstring path = Generate("checked.ovtrace");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COrvalenDoc* document = Open(path);
        ASSERT_NE(document, nullptr);
        EXPECT_FALSE(platform::IsUnsavedWorkNoted(document)) << "named as it opened";
        document->NotePersonsAction();
        EXPECT_TRUE(platform::IsUnsavedWorkNoted(document)) << "not named before its action's handler ran";
        c.action(document);
        EXPECT_EQ(RunCheckInSlices(document), 1 + static_cast<int>(document->GetSignals().size()));
        EXPECT_EQ(platform::IsUnsavedWorkNoted(document), c.named);
        Close(document);
    }
}

// A trace opened for the first time: the viewer finds its signals' value
// ranges block by block as it reads on, and a signal scaled automatically
// takes them. What the samples show is no change of a person's.
TEST_F(UnsavedChangesCheck, ValueRangesFoundAsTheSamplesAreReadAreNoChange) {
    ASSERT_GT(test::UseNumericPlugins(), 0);
    tools::TraceGeneratorOptions options = doc_test::SmallTrace();
    options.samplesPerSignal = 20'000;
    COrvalenDoc* document = Open(Generate("found.ovtrace", options));
    ASSERT_NE(document, nullptr);
    // Each numeric signal's "Max", as scaled automatically.
    const auto maxima = [&] {
        std::vector<double> found;
        for (std::size_t i = 0; i < document->GetSignals().size(); ++i)
            if (CFloatProperty* max = GuiSignal(document, i)->GetMaxProperty())
                found.push_back(max->GetValue());
        return found;
    };
    const std::vector<double> first = maxima();
    document->NotePersonsAction();
    for (int refresh = 0; refresh < 20; ++refresh)
        document->UpdateData(false);
    ASSERT_NE(maxima(), first) << "no range grew: the trace shows nothing";

    RunCheckInSlices(document);
    EXPECT_FALSE(platform::IsUnsavedWorkNoted(document));
    Close(document);
}

// A change by a call while the check is under way (a flag another program
// adds, playback's red cursor) ends it: the trace stays named.
TEST_F(UnsavedChangesCheck, AChangeDuringTheCheckKeepsTheTraceNamedUntilASave) {
    COrvalenDoc* document = Open(Generate("during.ovtrace"));
    ASSERT_NE(document, nullptr);
    document->NotePersonsAction();
    RunCheckInSlices(document, [&](int slice) {
        if (slice == 2)
            document->AddFlag(L"added", document->GetStartTime() + 3, 0x00FF00, 255, true, L"", 0, 0, L"", L"",
                              false, false);
    });
    EXPECT_TRUE(platform::IsUnsavedWorkNoted(document));
    EXPECT_FALSE(document->ContinueChangesCheck(Clock::time_point::max())) << "the dropped check goes on";

    document->SaveDocumentMetaData();
    EXPECT_FALSE(platform::IsUnsavedWorkNoted(document));
    Close(document);
}

}  // namespace

}  // namespace unsaved_changes_check_test

// A signal's "GuiSignal" settings: the element it writes, what it reads back
// (older forms and bad entries included), a template's overrides, and the
// properties the tool box changes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "controls/CBooleanProperty.h"
#include "controls/CPropertyTree.h"
#include "document/COrvalenDoc.h"
#include "document/Flag.h"
#include "document/FlagGroup.h"
#include "foundation/XmlString.h"
#include "tests/document/SignalTestSupport.h"
#include "tests/support/TestPlugins.h"

namespace gui_signal_settings_test {

namespace {

using test::Int32Samples;
using test::Stamps;

constexpr std::uint32_t kWordType = 3;
constexpr std::uint32_t kEightByteType = 15;

// A plug-in for 8-byte samples of type 15: it reads 8 bytes per sample.
CPluginInfo* EightBytePluginInfo(int, CPluginDllInfo* container) {
    auto* info = new CPluginInfo;
    info->m_container = container;
    info->m_pluginId = 1;
    info->m_dataTypeId = kEightByteType;
    info->m_factory = [](void* context) -> CSignalTypePlugin* {
        return new test::DecodingPlugin<double>(static_cast<PluginContext*>(context));
    };
    return info;
}

// Source 0 ("MDF4"):
//   signal 0, 32-bit: 5 samples 10, 20, ... 50 every 10 ns from 100;
//   signal 1, WORD: 3 samples.
class GuiSignalSettings : public test::SignalTraceTest {
protected:
    void SetUp() override {
        SignalTraceTest::SetUp();
        static CPluginDllInfo container(nullptr, nullptr, 1, EightBytePluginInfo);
        ASSERT_EQ(test::UsePlugins(container), 1);
        WriteAndOpen([](test::TraceFileWriter& writer) {
            writer.AddSource(0, L"Logger", L"MDF4");
            std::size_t ints = writer.AddSignal(0, 0, L"Ints", test::kInt32Type, 4);
            EXPECT_EQ(writer.AppendBlock(ints, Stamps(100, 10, 5), Int32Samples({10, 20, 30, 40, 50})),
                      DM::StorageResult::Ok);
            std::size_t words = writer.AddSignal(0, 1, L"Words", kWordType, 2);
            EXPECT_EQ(writer.AppendBlock(words, Stamps(0, 10, 3), {1, 0, 2, 0, 3, 0}), DM::StorageResult::Ok);
        });
    }

    // Closes and opens the file again, writable.
    void ReopenWritable() {
        m_signals.clear();
        m_trace.Close();
        ASSERT_EQ(m_trace.Open(Path().c_str(), false, false), DM::StorageResult::Ok);
    }

    static std::string Saved(CGuiSignal& signal) {
        DM::XmlString writer(false);
        signal.SaveSettings(writer);
        EXPECT_EQ(writer.GetErrorCount(), 0u);
        return writer.GetText();
    }

    static bool Load(CGuiSignal& signal, const std::string& xml) {
        DM::XmlString reader = DM::XmlString::XmlStringFromText(xml.c_str(), true);
        return signal.LoadSettings(reader);
    }

    static int IndexOfType(CGuiSignal& signal, std::int32_t type) {
        const auto& ids = signal.GetTypeIds();
        for (std::size_t i = 0; i < ids.size(); ++i)
            if (ids[i] == type)
                return static_cast<int>(i);
        return -1;
    }
};

TEST_F(GuiSignalSettings, TheElementHoldsTheDisplayStateAndEveryPlugin) {
    CGuiSignal& signal = Make(0, 0);
    signal.SetViewPos(3);
    signal.SetColumnWidth(120);
    signal.SetCheckStateBits(false, 2);
    signal.SetBackgroundFlag(true);
    signal.SetCscIndex(7);
    signal.SetTimeOffset(1500000000);
    auto& plugin = PluginOf<test::Int32Plugin>(signal);
    plugin.height.SetValue(44);
    plugin.lines = {0.5, -2};
    // No "OriginalOffset" (0) and no "ShowAxis" (the type has no range).
    EXPECT_EQ(Saved(signal),
              "\n<GuiSignal DirBlockId=\"" + std::to_string(signal.GetDirBlockId()) +
                  "\">\n"
                  "\t<ViewPos>3</ViewPos>\n"
                  "\t<ColumnWidth>120</ColumnWidth>\n"
                  "\t<CheckState>-3</CheckState>\n"
                  "\t<Background>1</Background>\n"
                  "\t<Offset>1.5</Offset>\n"
                  "\t<CscIndex>7</CscIndex>\n"
                  "\t<SelectedType>9</SelectedType>\n"
                  "\t<Plugin type=\"9\" id=\"1\">\n"
                  "\t\t<MinMax>\n"
                  "\t\t\t<Progress>0</Progress>\n"
                  "\t\t\t<Min>1.7976931348623157e+308</Min>\n"
                  "\t\t\t<Max>-1.7976931348623157e+308</Max>\n"
                  "\t\t</MinMax>\n"
                  "\t\t<Height>44</Height>\n"
                  "\t\t<Lines>\n"
                  "\t\t\t<Value>0.5</Value>\n"
                  "\t\t\t<Value>-2</Value>\n"
                  "\t\t</Lines>\n"
                  "\t</Plugin>\n"
                  "</GuiSignal>");
}

// Settings stored with the storage signal come back when the file is opened
// again: display state, offset, the value range seen, every plug-in with its
// own settings, and the selected type.
TEST_F(GuiSignalSettings, SettingsAndPluginsSurviveASaveAndReopen) {
    ReopenWritable();
    CGuiSignal& signal = Make(0, 0);
    signal.SetViewPos(4);
    signal.SetColumnWidth(90);
    signal.SetCscIndex(2);
    signal.SetTimeOffset(2000000000);
    while (signal.UpdateMinMax() || signal.GetMinMaxCache(9).progress < signal.GetSampleCount()) {
    }
    auto& plugin = PluginOf<test::Int32Plugin>(signal);
    plugin.height.SetValue(77);
    plugin.lines = {1.25};
    const int real = IndexOfType(signal, 10);
    ASSERT_GE(real, 0);
    signal.GetDataTypeProperty()->SetSelection(real);
    ASSERT_EQ(signal.GetTypeId(), 10);
    const std::string before = Saved(signal);
    signal.SaveToStorage();
    ASSERT_EQ(m_trace.Save(), DM::StorageResult::Ok);
    ReopenWritable();

    CGuiSignal& again = Make(0, 0);
    EXPECT_EQ(Saved(again), before);
    EXPECT_EQ(again.GetTypeId(), 10);
    EXPECT_EQ(again.GetViewPos(), 4);
    EXPECT_EQ(again.GetTimeOffset(), 2000000000);
    EXPECT_FALSE(again.CheckTimeOffsetChanged());
    EXPECT_EQ(again.GetMinMaxCache(9).progress, 5);
    EXPECT_EQ(again.GetMinMaxCache(9).min, 10);
    EXPECT_EQ(again.GetMinMaxCache(9).max, 50);
    // Back to the 32-bit type: the instance read from the file, with its lines.
    again.GetDataTypeProperty()->SetSelection(IndexOfType(again, 9));
    auto& reread = PluginOf<test::Int32Plugin>(again);
    EXPECT_EQ(reread.height.GetValue(), 77);
    EXPECT_EQ(reread.lines, std::vector<double>{1.25});
}

constexpr char kHead[] =
    "<GuiSignal DirBlockId=\"1\"><ViewPos>1</ViewPos><ColumnWidth>50</ColumnWidth>"
    "<CheckState>-1</CheckState><Background>0</Background>";

TEST_F(GuiSignalSettings, StoredValueRangesAreKeptOnlyWhenTheyFitTheSamples) {
    struct Case {
        const char* body;
        bool kept;
    };
    const Case cases[] = {
        {"<MinMaxProgress>3</MinMaxProgress><Min>1</Min><Max>5</Max>", true},  // the older form
        {"<MinMaxProgress>6</MinMaxProgress><Min>1</Min><Max>5</Max>", false},
        {"<Plugin type=\"9\" id=\"1\"><MinMax><Progress>5</Progress><Min>1</Min><Max>5</Max></MinMax></Plugin>",
         true},
        {"<Plugin type=\"9\" id=\"1\"><MinMax><Progress>6</Progress><Min>1</Min><Max>5</Max></MinMax></Plugin>",
         false},  // more than the samples
        {"<Plugin type=\"9\" id=\"1\"><MinMax><Progress>2</Progress><Min>6</Min><Max>5</Max></MinMax></Plugin>",
         false},  // min above max
        {"<Plugin type=\"9\" id=\"1\"><MinMax><Progress>0</Progress><Min>1</Min><Max>5</Max></MinMax></Plugin>",
         false},
    };
    for (const Case& c : cases) {
        CGuiSignal& signal = Make(0, 0);
        EXPECT_TRUE(Load(signal, std::string(kHead) + c.body + "</GuiSignal>")) << c.body;
        const CGuiSignal::MinMaxEntry& entry = signal.GetMinMaxCache(9);
        EXPECT_EQ(entry.min, c.kept ? 1 : std::numeric_limits<double>::max()) << c.body;
        EXPECT_EQ(entry.progress != 0, c.kept) << c.body;
    }
}

TEST_F(GuiSignalSettings, MissingOrBadEntriesAreReportedAndRefused) {
    CGuiSignal& signal = Make(0, 0);
    signal.SetTimeOffset(3000000000);
    // No "ColumnWidth"; an offset that is no number; a type not offered.
    EXPECT_FALSE(Load(signal,
                      "<GuiSignal><ViewPos>8</ViewPos><CheckState>-1</CheckState><Background>1</Background>"
                      "<Offset>nan</Offset><SelectedType>13</SelectedType></GuiSignal>"));
    EXPECT_EQ(signal.GetViewPos(), 8);
    EXPECT_TRUE(signal.IsBackgroundFlag());
    EXPECT_EQ(signal.GetTimeOffset(), 3000000000);
    EXPECT_EQ(signal.GetTypeId(), 9);
    EXPECT_TRUE(Load(signal, std::string(kHead) + "<Offset>inf</Offset></GuiSignal>"));
    EXPECT_EQ(signal.GetTimeOffset(), 3000000000);
    EXPECT_FALSE(Load(signal, "<Other />"));
}

// A plug-in of an 8-byte type on a 2-byte signal would read past every block.
TEST_F(GuiSignalSettings, APluginOfATypeNotOfferedIsNeverMadeCurrent) {
    CGuiSignal& signal = Make(0, 1);
    EXPECT_TRUE(Load(signal, std::string(kHead) +
                                 "<Plugin type=\"15\" id=\"1\"><MinMax><Progress>1</Progress><Min>0</Min>"
                                 "<Max>1</Max></MinMax></Plugin></GuiSignal>"));
    EXPECT_EQ(dynamic_cast<test::DecodingPlugin<double>*>(signal.GetCurrentPlugin()), nullptr);
    EXPECT_EQ(signal.GetTypeId(), static_cast<std::int32_t>(kWordType));
    for (std::int64_t i = 0; i < signal.GetSampleCount(); ++i) {
        CString text;
        double value = 0;
        EXPECT_TRUE(signal.GetSampleAtIndex(i, nullptr, &text, &value, nullptr));
    }
    EXPECT_EQ(Saved(signal).find("type=\"15\""), std::string::npos);
}

TEST_F(GuiSignalSettings, OverridesReplaceTextsAndKeepNestedValues) {
    CGuiSignal& signal = Make(0, 0);
    auto& plugin = PluginOf<test::Int32Plugin>(signal);
    plugin.lines = {0.5, 7};
    signal.GetMinMaxCache(9) = {5, 10, 50};
    EXPECT_TRUE(signal.ApplySettingOverrides({}));
    EXPECT_TRUE(signal.ApplySettingOverrides(
        {{L"ViewPos", L"12"}, {L"1/Height", L"33"}, {L"1/Unknown", L"x"}, {L"2/Height", L"99"}}));
    EXPECT_EQ(signal.GetViewPos(), 12);
    EXPECT_EQ(plugin.height.GetValue(), 33);
    EXPECT_EQ(plugin.lines, (std::vector<double>{0.5, 7}));
    EXPECT_EQ(signal.GetMinMaxCache(9).progress, 5);
    EXPECT_EQ(signal.GetMinMaxCache(9).max, 50);
}

TEST_F(GuiSignalSettings, ThePropertyTreeShowsCommonOnceAndTheCommitWritesTheTextsBack) {
    CGuiSignal& signal = Make(0, 0);
    CPropertyTree* tree = signal.GetPropertyTree();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetFirstGroup(), signal.GetCommonGroup());
    EXPECT_EQ(signal.GetPropertyTree(), tree);
    int groups = 0;
    for (POSITION pos = tree->GetHeadPosition(); pos != nullptr; tree->GetNextGroup(pos))
        ++groups;
    EXPECT_EQ(groups, 1);  // asked twice, "Common" is there once
    CStringProperty* unit = signal.GetAxis().GetUnitProperty();
    unit->SetValue(L"km/h");
    signal.CommitProperties();
    EXPECT_EQ(signal.GetStorageSignal()->GetUnit(), L"km/h");
}

// Typed into the property: clamped to the time line and written back once,
// and not a number keeps the old offset.
TEST_F(GuiSignalSettings, ATypedOffsetIsClampedOrRefused) {
    CGuiSignal& signal = Make(0, 0);
    CFloatProperty* offset = signal.GetTimeOffsetProperty();
    offset->SetValue(-1.0);  // before 0 on the time line: clamped to -(first stamp)
    EXPECT_EQ(signal.GetTimeOffset(), -100);
    offset->SetValue(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(signal.GetTimeOffset(), -100);
    offset->SetValue(std::numeric_limits<double>::infinity());
    EXPECT_EQ(signal.GetTimeOffset(), -100);
    offset->SetValue(2.0);
    EXPECT_EQ(signal.GetTimeOffset(), 2000000000);
}

// A grouped binary measurement linked to the signal moves with it, once and by
// the offset it really got, in the signal's own document.
TEST_F(GuiSignalSettings, AClampedOffsetMovesTheLinkedMeasurementOnce) {
    COrvalenDoc document;
    m_signals.push_back(std::make_unique<CGuiSignal>(StorageSignal(0, 0), &document, nullptr, &m_context));
    CGuiSignal& signal = *m_signals.back();
    doc::FlagList& flags = document.GetFlagList();
    auto* measurement = new doc::Flag(L"m", 500, 0x00FF00, doc::FlagKind::BinaryMeasurement, true, L"");
    measurement->SetSignal(&signal);
    auto* point = new doc::Flag(L"p", 1000, 0x00FF00, doc::FlagKind::Flag, true, L"");
    ASSERT_TRUE(flags.Add(measurement));
    ASSERT_TRUE(flags.Add(point));
    measurement->SetSelected(true);
    point->SetSelected(true);
    doc::FlagGroup* group = flags.GroupSelected().group;
    ASSERT_NE(group, nullptr);
    // -1 s is clamped to -100 ns (the first stamp): the measurement moves by
    // -100 ns, not by -1 s and then back by the clamp.
    signal.GetTimeOffsetProperty()->SetValue(-1.0);
    EXPECT_EQ(measurement->GetTime(), 400);
    EXPECT_EQ(point->GetTime(), 1000);
    signal.GetTimeOffsetProperty()->SetValue(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(measurement->GetTime(), 400);
    signal.GetTimeOffsetProperty()->SetValue(0.000001);
    EXPECT_EQ(measurement->GetTime(), 1500);
    EXPECT_EQ(group->GetFirstMember(), point);
    EXPECT_EQ(group->GetLastMember(), measurement);
    flags.DeleteFlag(measurement);
    flags.DeleteFlag(point);
    m_signals.pop_back();
}

}  // namespace

}  // namespace gui_signal_settings_test

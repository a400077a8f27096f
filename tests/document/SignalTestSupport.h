// Helpers of the document's signal tests: data-type plug-ins that decode
// 32-bit integers (type 9) and doubles (type 13), and a fixture that writes a
// trace file, opens it and makes the signals the document would show.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "controls/CIntProperty.h"
#include "datatypes/CPluginDllInfo.h"
#include "datatypes/CPluginInfo.h"
#include "datatypes/CPluginManager.h"
#include "datatypes/CSignalTypePlugin.h"
#include "datatypes/DataTypeViewSettings.h"
#include "datatypes/PluginContext.h"
#include "foundation/XmlString.h"
#include "document/CGuiSignal.h"
#include "storage/common/BlockReadIntent.h"
#include "storage/trace/Signal.h"
#include "storage/trace/Source.h"
#include "storage/trace/Trace.h"
#include "tests/storage/TraceFileSupport.h"
#include "tests/support/TestPlugins.h"
#include "tests/support/TraceFileWriter.h"

namespace test {

constexpr std::uint32_t kInt32Type = 9;    // DINT
constexpr std::uint32_t kDoubleType = 13;  // DOUBLE

// Height limits of the double plug-in, which has no "Height" property.
inline int g_doubleMinHeight = 15;
inline int g_doubleMaxHeight = 80;

// Decodes little-endian samples of T; records the automatic range it is given.
template <class T>
class DecodingPlugin : public CSignalTypePlugin {
public:
    explicit DecodingPlugin(PluginContext* context) : CSignalTypePlugin(context) {}
    double GetValue(const void* samples, int index) override {
        readFor.insert(DM::CurrentBlockReadIntent());
        T value;
        std::memcpy(&value,
                    static_cast<const std::uint8_t*>(samples) + sizeof(T) * static_cast<std::size_t>(index),
                    sizeof(T));
        return static_cast<double>(value);
    }
    double GetDisplayValue(const void* samples, int index) override { return GetValue(samples, index); }
    CString FormatValue(const void* samples, int index, bool, bool, const SampleLayout*,
                        const SampleLayout*) override {
        CString text;
        text.Format(L"%g", GetValue(samples, index));
        return text;
    }
    bool IsNumeric() override { return true; }
    // Every step of the value is an event, at the sample that makes it.
    bool GetEventTime(double previousValue, std::int64_t, double value, std::int64_t time, double,
                      std::int64_t, std::int64_t* eventTime) override {
        if (std::isnan(previousValue) || std::isnan(value) || previousValue == value)
            return false;
        *eventTime = time;
        return true;
    }
    void SetAutoRange(double min, double max) override {
        autoMin = min;
        autoMax = max;
        ++autoRangeCalls;
    }

    double autoMin = NAN;
    std::set<DM::BlockReadIntent> readFor;  // what this thread's block reads meant at each value read
    double autoMax = NAN;
    int autoRangeCalls = 0;
};

// The integer plug-in has a "Height" property limited to 20 .. 200 and draws
// in pure red (as a Windows colour).
class Int32Plugin : public DecodingPlugin<std::int32_t> {
public:
    explicit Int32Plugin(PluginContext* context)
        : DecodingPlugin(context), height(L"Height", L"", 40, false) {}
    CIntProperty* GetHeightProperty() override { return &height; }
    int GetMinHeight() override { return 20; }
    int GetMaxHeight() override { return 200; }
    COLORREF GetCurveColor() override { return 0x0000FF; }
    // "Height", and the reference lines as a nested list.
    void SaveSettings(DM::XmlString& writer) override {
        writer.WriteInt64Element("Height", height.GetValue());
        writer.OpenElement("Lines", true);
        for (double line : lines)
            writer.WriteDoubleElement("Value", line);
        writer.CloseElement(true);
    }
    void LoadSettings(DM::XmlString& reader) override {
        std::int64_t value = 0;
        if (reader.FindElement("Height", false, false) && reader.ReadInt64(value))
            height.SetValue(static_cast<int>(value));
        if (!reader.FindElement("Lines", false, false))
            return;
        lines.clear();
        DM::XmlString list = reader.GetElement(true);
        for (bool found = list.FindElement("Value", false, false); found;
             found = list.FindElement("Value", true, false)) {
            double line = 0;
            list.ReadDouble(line);
            lines.push_back(line);
        }
    }
    CIntProperty height;
    std::vector<double> lines;
};

class DoublePlugin : public DecodingPlugin<double> {
public:
    using DecodingPlugin::DecodingPlugin;
    int GetMinHeight() override { return g_doubleMinHeight; }
    int GetMaxHeight() override { return g_doubleMaxHeight; }
};

inline CPluginInfo* TestPluginInfo(int index, CPluginDllInfo* container) {
    auto* info = new CPluginInfo;
    info->m_container = container;
    info->m_pluginId = 1;
    if (index == 0) {
        info->m_dataTypeId = kInt32Type;
        info->m_factory = [](void* context) -> CSignalTypePlugin* {
            return new Int32Plugin(static_cast<PluginContext*>(context));
        };
    } else {
        info->m_dataTypeId = kDoubleType;
        info->m_factory = [](void* context) -> CSignalTypePlugin* {
            return new DoublePlugin(static_cast<PluginContext*>(context));
        };
    }
    return info;
}

// Registers the two plug-ins with the program's registry (before each test).
inline void RegisterTestPlugins() {
    static CPluginDllInfo container(nullptr, nullptr, 2, TestPluginInfo);
    EXPECT_EQ(test::UsePlugins(container), 2);
}

inline std::vector<std::uint8_t> Int32Samples(const std::vector<std::int32_t>& values) {
    return EncodeFixedSamples(values);
}

inline std::vector<std::uint8_t> DoubleSamples(const std::vector<double>& values) {
    std::vector<std::uint8_t> bytes(values.size() * sizeof(double));
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

// Stamps first, first + step, ...; the indexes in gaps get the gap flag.
inline std::vector<std::int64_t> Stamps(std::int64_t first, std::int64_t step, int count,
                                        const std::vector<int>& gaps = {}) {
    std::vector<std::int64_t> stamps;
    for (int i = 0; i < count; ++i)
        stamps.push_back(first + step * i);
    for (int i : gaps)
        stamps[static_cast<std::size_t>(i)] |= DM::kGapFlag;
    return stamps;
}

// Writes a trace with Build, opens it read-only and makes CGuiSignals.
class SignalTraceTest : public TraceFolder {
protected:
    void SetUp() override {
        TraceFolder::SetUp();
        // As every document's context does, so that a plug-in that reads the
        // view settings finds them.
        m_context.UseViewSettings(m_viewSettings);
        // Whatever an earlier test of the process registered, every other
        // data type starts with the bare plug-in.
        test::UseBarePlugins();
        RegisterTestPlugins();
    }
    void TearDown() override {
        m_signals.clear();
        m_trace.Close();
        TraceFolder::TearDown();
    }

    std::wstring Path() const { return PathOf("signals.ovtrace"); }

    // Writes the file with build, then opens it.
    void WriteAndOpen(const std::function<void(TraceFileWriter&)>& build) {
        TraceFileWriter writer;
        ASSERT_EQ(writer.Create(Path()), DM::StorageResult::Ok);
        build(writer);
        ASSERT_EQ(writer.Close(), DM::StorageResult::Ok);
        ASSERT_EQ(m_trace.Open(Path().c_str(), false, true), DM::StorageResult::Ok);
    }

    DM::Signal* StorageSignal(std::uint32_t source, std::uint32_t index) {
        return m_trace.GetSource(source)->GetSignal(index);
    }

    CGuiSignal& Make(std::uint32_t source, std::uint32_t index) {
        DM::Signal* storage = StorageSignal(source, index);
        EXPECT_NE(storage, nullptr);
        m_signals.push_back(std::make_unique<CGuiSignal>(storage, nullptr, nullptr, &m_context));
        return *m_signals.back();
    }

    template <class Plugin>
    static Plugin& PluginOf(CGuiSignal& signal) {
        auto* plugin = dynamic_cast<Plugin*>(signal.GetCurrentPlugin());
        EXPECT_NE(plugin, nullptr);
        return *plugin;
    }

    DM::Trace m_trace;
    DataTypeViewSettings m_viewSettings;
    PluginContext m_context;
    std::vector<std::unique_ptr<CGuiSignal>> m_signals;
};

}  // namespace test

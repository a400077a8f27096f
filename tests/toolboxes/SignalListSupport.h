// A document whose signals come from a trace written here (sources 0 to 2,
// "Source 0" to "Source 2"), for the Signals box's tree and list.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/COrvalenDoc.h"
#include "tests/document/SignalTestSupport.h"
#include "toolboxes/services/SignalListCtrlSettings.h"

namespace signal_list_test {

// One signal of a test document.
struct SignalSpec {
    std::uint32_t source;
    std::wstring name;
    std::wstring symbol = L"";
    std::wstring group = L"";
};

inline SignalListCtrlSettings Grouping(bool sources, bool groups, const wchar_t* autoSeparator = nullptr) {
    SignalListCtrlSettings settings(sources, groups);
    settings.m_autoGroup = autoSeparator != nullptr;
    if (autoSeparator != nullptr)
        settings.m_autoGroupSeparator = autoSeparator;
    return settings;
}

class SignalDocumentTest : public test::SignalTraceTest {
protected:
    void TearDown() override {
        Reset();
        SignalTraceTest::TearDown();
    }

    // Empties the document and closes the trace, for the next case.
    virtual void Reset() {
        m_document.SetSignalListTree(nullptr);
        m_document.GetSignals().clear();  // the fixture owns the signals
        m_signals.clear();
        m_trace.Close();
    }

    // Writes and opens a trace with these signals and puts them into the
    // document in this order.
    void Make(const std::vector<SignalSpec>& specs) {
        std::vector<std::uint16_t> indexes;
        WriteAndOpen([&](test::TraceFileWriter& writer) {
            std::uint16_t next[3] = {};
            for (std::uint32_t source = 0; source < 3; ++source)
                writer.AddSource(source, L"Source " + std::to_wstring(source));
            for (const SignalSpec& spec : specs) {
                indexes.push_back(next[spec.source]++);
                const std::size_t signal =
                    writer.AddSignal(spec.source, indexes.back(), spec.name, test::kInt32Type, 4);
                EXPECT_EQ(writer.AppendBlock(signal, {0}, test::Int32Samples({1})), DM::StorageResult::Ok);
            }
        });
        for (std::size_t i = 0; i < specs.size(); ++i) {
            DM::Signal* storage = StorageSignal(specs[i].source, indexes[i]);
            storage->SetSymbol(specs[i].symbol.c_str());
            storage->SetGroup(specs[i].group.c_str());
            m_document.GetSignals().push_back(&SignalTraceTest::Make(specs[i].source, indexes[i]));
        }
    }

    std::wstring GroupOf(std::size_t index) { return m_document.GetSignals()[index]->GetGroup(); }

    COrvalenDoc m_document;
};

}  // namespace signal_list_test

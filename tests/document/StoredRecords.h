// Helpers of the document tests that read and write stored records as
// another program would: meta-data document 0 of a closed trace (the
// "Document" record, or a signal's settings), edits of their text, and a
// fixture whose documents show the program's own data types.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "foundation/XmlString.h"
#include "storage/trace/MetaDataMap.h"
#include "storage/trace/Signal.h"
#include "storage/trace/Source.h"
#include "storage/trace/Trace.h"
#include "storage/trace/TraceHandle.h"
#include "tests/document/OrvalenDocSupport.h"
#include "tests/support/TestPlugins.h"

namespace doc_test {

// The meta-data map that holds a record: the trace's own, or a signal's.
using MapOf = std::function<DM::MetaDataMap&(DM::Trace&)>;

inline DM::MetaDataMap& DocumentMap(DM::Trace& trace) { return trace.GetMetaData(); }

inline DM::Signal* FirstSignalOfType(DM::Trace& trace, std::uint32_t type) {
    for (std::uint32_t slot = 0; slot < trace.GetSourceCount(); ++slot) {
        DM::Source* source = trace.GetSource(slot);
        for (std::uint32_t i = 0; source != nullptr && i < source->GetSignalCount(); ++i)
            if (DM::Signal* signal = source->GetSignal(i); signal != nullptr && signal->GetType() == type)
                return signal;
    }
    return nullptr;
}

// The text of meta-data document 0 of a closed trace; empty without one.
inline std::string StoredRecord(const std::wstring& path, const MapOf& map = DocumentMap) {
    DM::TraceHandle trace;
    EXPECT_EQ(trace.Open(path.c_str(), false, true), DM::StorageResult::Ok);
    DM::XmlString reader(false);
    if (!trace.IsOpen() || map(*trace.GetTrace()).ReadDocument(0, reader) != DM::StorageResult::Ok)
        return {};
    return reader.GetText();
}

// Stores text as meta-data document 0, as another program would.
inline void StoreRecord(const std::wstring& path, const std::string& text, const MapOf& map = DocumentMap) {
    DM::TraceHandle trace;
    ASSERT_EQ(trace.Open(path.c_str(), false, false), DM::StorageResult::Ok);
    DM::XmlString record = DM::XmlString::XmlStringFromText(text.c_str(), true);
    ASSERT_EQ(map(*trace.GetTrace()).WriteDocument(0, record), DM::StorageResult::Ok);
    ASSERT_EQ(trace->Save(), DM::StorageResult::Ok);
    ASSERT_EQ(trace.Close(), DM::StorageResult::Ok);
}

// text with what inserted in front of the first occurrence of at.
inline std::string InsertBefore(std::string text, const std::string& at, const std::string& what) {
    const std::size_t where = text.find(at);
    EXPECT_NE(where, std::string::npos) << at;
    if (where != std::string::npos)
        text.insert(where, what);
    return text;
}

inline std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const std::size_t where = text.find(from);
    EXPECT_NE(where, std::string::npos) << from;
    if (where != std::string::npos)
        text.replace(where, from.size(), to);
    return text;
}

// The text between the first start and the end that follows it.
inline std::string Between(const std::string& text, const std::string& start, const std::string& end) {
    const std::size_t from = text.find(start);
    const std::size_t to = from == std::string::npos ? from : text.find(end, from + start.size());
    return to == std::string::npos ? std::string() : text.substr(from + start.size(), to - from - start.size());
}

// Documents with the program's own numeric data types. The bare ones are
// registered again afterwards: the tests of the process that follow, some
// of them not documents' (a signal alone), expect no real data type.
class RealPluginsTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        ASSERT_GT(test::UseNumericPlugins(), 0);
    }
    void TearDown() override {
        test::UseBarePlugins();
        DocumentTest::TearDown();
    }

    // A generated trace that the program opened, edited (when asked) and
    // closed, so that it holds the program's own records.
    std::wstring Saved(const std::string& name, const std::function<void(COrvalenDoc&)>& edit = {}) {
        const std::wstring path = Generate(name);
        COrvalenDoc* document = Open(path);
        EXPECT_NE(document, nullptr);
        if (document == nullptr)
            return path;
        if (edit)
            edit(*document);
        Close(document);
        return path;
    }

    // The first signal shown whose stored type is type; null without one.
    static CGuiSignal* SignalOfType(COrvalenDoc& document, std::uint32_t type) {
        for (doc::Signal* signal : document.GetSignals())
            if (signal->GetGuiSignal()->GetStorageSignal()->GetType() == type)
                return signal->GetGuiSignal();
        return nullptr;
    }
};

}  // namespace doc_test

// A commit whose header write tore (half of it reached the disk, then the
// disk took nothing more): the file no longer opens, and its repair finds
// one whole save, the one before or the one being committed, never records
// of both, and every sample.
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/errors.h"
#include "storage/container/File.h"
#include "storage/container/Win32FileException.h"
#include "tests/storage/RepairSupport.h"

namespace torn_header_repair_test {
namespace {

using DM::StorageResult;

// Tears the chosen write of the file header, then fails every change.
class TearingFile : public io::File {
public:
    explicit TearingFile(int tearAt) : m_tearAt(tearAt) {}

    void Write(const void* buffer, std::uint32_t count) override {
        FailOnceTorn();
        if (count == DM::FileHeader::kSize && GetPosition() == 0 && ++m_headers == m_tearAt) {
            io::File::Write(buffer, count / 2);
            m_torn = true;
            FailOnceTorn();
        }
        io::File::Write(buffer, count);
    }
    void SetLength(std::uint64_t length) override {
        FailOnceTorn();
        io::File::SetLength(length);
    }
    void Flush() override {
        FailOnceTorn();
        io::File::Flush();
    }

private:
    void FailOnceTorn() {
        if (!m_torn)
            return;
        ::SetLastError(ERROR_DISK_FULL);
        io::ThrowLastError();
    }

    int m_tearAt;
    int m_headers = 0;
    bool m_torn = false;
};

constexpr int kSaves = 4;

// Saves of a record that grows with each save (so that its copies move), a
// second record rewritten each time, and a third one added by the third save.
void Session(const std::wstring& path, int tearAt) {
    DM::Trace trace(std::make_unique<TearingFile>(tearAt));
    ASSERT_EQ(trace.Open(path.c_str(), false, false), StorageResult::Ok);
    for (int save = 1; save <= kSaves; ++save) {
        trace.BeginSave();
        for (int key : {7, 8, 9}) {
            if (key == 9 && save < 3)
                continue;
            DM::XmlString record(true);
            record.OpenElement("Record", true);
            record.WriteInt64Element("Save", save);
            record.WriteTextElement("Padding", std::string(static_cast<std::size_t>(save * 40 * (key - 6)), 'x').c_str());
            record.CloseElement(true);
            trace.GetMetaData().WriteDocument(static_cast<std::uint32_t>(key), record);
        }
        trace.Save();
    }
    trace.Close();
}

// The save each record of the trace at path holds (0: none).
std::map<int, int> SavesOf(const std::wstring& path) {
    std::map<int, int> saves;
    DM::Trace trace;
    EXPECT_EQ(trace.Open(path.c_str(), false, true), StorageResult::Ok);
    for (int key : {7, 8, 9}) {
        DM::XmlString reader(false);
        std::string text;
        if (trace.GetMetaData().ReadDocument(static_cast<std::uint32_t>(key), reader) == StorageResult::Ok)
            text = reader.GetText();
        std::size_t at = text.find("<Save>");
        saves[key] = at == std::string::npos ? 0 : std::stoi(text.substr(at + 6));
    }
    return saves;
}

class TornHeader : public test::TraceFolder {};

TEST_F(TornHeader, RepairsIntoOneWholeSave) {
    const std::wstring original = PathOf("original.ovtrace");
    std::vector<test::SampleBlock> written;
    {
        test::SampleTraceFile file(original);
        std::size_t signal = file.AddSignal();
        for (int b = 0; b < 3; ++b) {
            written.push_back(test::Int32Block(100 * b, 1000 * b, 10, 100, 1));
            file.Append(signal, written.back());
        }
        file.Close();
    }
    const std::wstring path = PathOf("work.ovtrace");
    const std::wstring repaired = PathOf("repaired.ovtrace");
    for (int tearAt = 1; tearAt <= kSaves; ++tearAt) {
        SCOPED_TRACE("header write " + std::to_string(tearAt) + " torn");
        std::filesystem::copy_file(original, path, std::filesystem::copy_options::overwrite_existing);
        Session(path, tearAt);
        {
            DM::Trace torn;
            ASSERT_EQ(torn.Open(path.c_str(), false, true), StorageResult::Corrupt);
        }
        ASSERT_EQ(test::Repair(path, repaired).result, CRepairer::kRepairComplete);
        test::OpenedRepair opened = test::OpenRepaired(repaired);
        ASSERT_EQ(opened.opened, StorageResult::Ok);
        EXPECT_EQ(opened.samples[0], test::Expected(written));
        // The save whose header tore, or the one before: each record of the
        // same one (the third record only from the third save on).
        std::map<int, int> saves = SavesOf(repaired);
        int save = saves[7];
        EXPECT_TRUE(save == tearAt || save == tearAt - 1) << save;
        EXPECT_EQ(saves[8], save);
        EXPECT_EQ(saves[9], save >= 3 ? save : 0);
    }
}

}  // namespace
}  // namespace torn_header_repair_test

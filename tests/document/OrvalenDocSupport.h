// Helpers of the document's tests: generated traces in a scratch folder, the
// message boxes and the repair dialog answered and recorded, documents opened
// and closed as the class library does, and a view that records what the
// document tells it.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "document/COrvalenDoc.h"
#include "document/CGuiSignal.h"
#include "document/IOrvalenView.h"
#include "platform/dialogs/dialogs.h"
#include "platform/user/messagebox.h"
#include "platform/user/simulate.h"
#include "platform/user/window.h"
#include "resources/resource.h"
#include "storage/container/BlockFile.h"
#include "storage/container/FileHeader.h"
#include "storage/trace/SignalBlockFormat.h"
#include "storage/trace/Trace.h"
#include "tests/storage/TraceFileSupport.h"
#include "tests/support/TestPlugins.h"
#include "tools/TraceFileWriter.h"
#include "tools/TraceGenerator.h"

namespace doc_test {

// Three numeric signals on two sources, 300 samples each, 1 ms apart.
inline tools::TraceGeneratorOptions SmallTrace() {
    tools::TraceGeneratorOptions options;
    options.sources = 2;
    options.numericSignals = 3;
    options.samplesPerSignal = 300;
    options.samplesPerBlock = 100;
    return options;
}

inline std::string ReadBytes(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::wstring& path, const std::string& bytes) {
    std::ofstream(std::filesystem::path(path), std::ios::binary | std::ios::trunc) << bytes;
}

// Rewrites the file's header with a change, its checksum made valid again.
inline void EditHeader(const std::wstring& path, const std::function<void(DM::FileHeader&)>& change) {
    std::string bytes = ReadBytes(path);
    ASSERT_GE(bytes.size(), DM::FileHeader::kSize);
    DM::FileHeader header;
    std::copy_n(bytes.begin(), DM::FileHeader::kSize, header.GetBytes());
    change(header);
    header.UpdateChecksum();
    std::copy_n(header.GetBytes(), DM::FileHeader::kSize, bytes.begin());
    WriteBytes(path, bytes);
}

// A view without a window that records the document's calls.
class RecordingView : public CView, public IOrvalenView {
public:
    void OnDraw(CDC*) override {}
    void OnUpdate(CView*, LPARAM hint, CObject* object) override {
        hints.push_back(hint);
        objects.push_back(object);
    }
    void OnNewData(bool autoScroll, std::int64_t time) override { newData.push_back(time); }
    void ScrollToTime(std::int64_t time) override { scrolledTo.push_back(time); }
    void SetVisibleRange(std::int64_t from, std::int64_t to) override { ranges.emplace_back(from, to); }
    void LoadPaneSettings(DM::XmlString&) override {}
    void SavePaneSettings(DM::XmlString&) override {}

    std::vector<LPARAM> hints;
    std::vector<CObject*> objects;  // of each hint
    std::vector<std::int64_t> newData;
    std::vector<std::int64_t> scrolledTo;
    std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
};

// A scratch folder and bare data types; every message box is recorded and
// answered with OK, the repair dialog by onRepairDialog (default: Cancel).
class DocumentTest : public test::TraceFolder {
protected:
    void SetUp() override {
        TraceFolder::SetUp();
        // Bare data types, whatever an earlier test of the process registered;
        // a fixture that needs the real ones registers them after this.
        test::UseBarePlugins();
        platform::SetMessageBoxAnswerer([this](const platform::MessageBoxRequest& request) {
            if (request.dialog != nullptr) {
                dialogs.push_back(request);
                return onRepairDialog ? onRepairDialog(request.dialog) : IDCANCEL;
            }
            boxes.push_back(request);
            return IDOK;
        });
    }
    void TearDown() override {
        platform::SetMessageBoxAnswerer(nullptr);
        COrvalenDoc::SetSilentOpen(false);
        COrvalenDoc::SetRepairRequest(false);
        for (const auto& entry : std::filesystem::directory_iterator(m_folder))
            ::chmod(entry.path().c_str(), 0644);
        TraceFolder::TearDown();
    }

    std::wstring Generate(const std::string& name, const tools::TraceGeneratorOptions& options = SmallTrace()) {
        const std::wstring path = PathOf(name);
        EXPECT_EQ(tools::GenerateTrace(path, options), DM::StorageResult::Ok);
        return path;
    }

    // Opens a new document as the class library does: null (and the
    // document deleted) when the open fails.
    static COrvalenDoc* Open(const std::wstring& path, RecordingView* view = nullptr) {
        auto* document = static_cast<COrvalenDoc*>(RUNTIME_CLASS(COrvalenDoc)->CreateObject());
        if (view != nullptr)
            document->AddView(view);
        if (!document->OnOpenDocument(path.c_str())) {
            document->m_bAutoDelete = FALSE;  // letting the view go must not close it
            if (view != nullptr)
                document->RemoveView(view);
            delete document;
            return nullptr;
        }
        return document;
    }
    // Closes it as the class library does (a view without a frame is let go).
    static void Close(COrvalenDoc* document) { document->OnCloseDocument(); }

    // The texts of the recorded message boxes.
    std::vector<std::wstring> BoxTexts() const {
        std::vector<std::wstring> texts;
        for (const auto& box : boxes)
            texts.push_back(box.text);
        return texts;
    }

    std::vector<platform::MessageBoxRequest> boxes;
    std::vector<platform::MessageBoxRequest> dialogs;
    std::function<int(HWND dialog)> onRepairDialog;
};

// A trace of one DINT signal in three blocks of ten samples (values 0 to 29,
// 1 ms apart) whose middle data block is damaged: its block type is not a
// data block's.
inline std::wstring WriteTraceWithADamagedMiddleBlock(const std::wstring& path) {
    constexpr std::int64_t kStart = 1'704'067'200'000'000'000;
    tools::TraceFileWriter writer;
    EXPECT_EQ(writer.Create(path), DM::StorageResult::Ok);
    writer.AddSource(0, L"CAN 1");
    const std::size_t signal = writer.AddSignal(0, 0, L"Counter", 9, 4);
    for (int block = 0; block < 3; ++block) {
        std::vector<std::int64_t> stamps;
        std::vector<std::int32_t> values;
        for (int i = 0; i < 10; ++i) {
            stamps.push_back(kStart + (block * 10 + i) * 1'000'000);
            values.push_back(block * 10 + i);
        }
        EXPECT_EQ(writer.AppendBlock(signal, stamps, tools::EncodeFixedSamples(values)), DM::StorageResult::Ok);
    }
    const std::uint32_t middle = writer.GetBlockPairs(signal)[1].dataBlockId;
    EXPECT_EQ(writer.Close(), DM::StorageResult::Ok);
    EXPECT_EQ(tools::RewriteBlock(path, middle, [](tools::BlockContents& block) { block.type = 99; }),
              DM::StorageResult::Ok);
    return path;
}

// Damages `count` data blocks of a closed trace, every other one from its
// first (a type no reader knows), so that most signals have some; the
// number damaged.
inline std::size_t DamageDataBlocks(const std::wstring& path, std::size_t count) {
    std::vector<std::uint32_t> dataBlocks;
    {
        DM::BlockFile file(DM::kTraceFileMagics, DM::kTraceFileVersion);
        auto codecs = tools::RegisterTimeCodecs(file);
        if (file.Open(path.c_str(), false, true) != DM::StorageResult::Ok)
            return 0;
        // Ids are dense in a generated trace: the listed blocks' ids lie below
        // twice their count.
        for (std::uint32_t id = 1, last = 2 * file.GetBlockCount(); id <= last; ++id) {
            DM::BlockData block(0, 0);
            if (file.ReadBlock(id, block) == DM::StorageResult::Ok && block.GetType() == DM::kBlockTypeSampleData)
                dataBlocks.push_back(id);
        }
        file.Close(false);
    }
    std::size_t damaged = 0;
    for (std::size_t i = 0; i < dataBlocks.size() && damaged < count; i += 2)
        if (tools::RewriteBlock(path, dataBlocks[i], [](tools::BlockContents& block) { block.type = 99; }) ==
            DM::StorageResult::Ok)
            ++damaged;
    return damaged;
}

// Presses the repair dialog's Repair button; the dialog ends itself.
inline int PressRepair(HWND dialog) {
    SendMessageW(GetDlgItem(dialog, IDC_REPAIR_START), BM_CLICK, 0, 0);
    return 0;
}

inline std::wstring Text(UINT id) {
    CString text;
    text.LoadString(id);
    return text.GetString();
}

}  // namespace doc_test

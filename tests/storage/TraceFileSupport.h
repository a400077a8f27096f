// Trace files on disk for the tests of traces and handles: a fresh folder per
// test, files put together from XML blocks, and the XML blocks of a closed file.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/win32/utf8.h"
#include "storage/container/BlockFile.h"

namespace test {

using XmlBlocks = std::map<std::uint32_t, std::string>;  // block id -> XML text

class TraceFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvalen-trace-XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        m_folder = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    // The path as the program's text; a name that is not UTF-8 keeps its bytes.
    std::wstring PathOf(const std::string& name) const { return platform::NativeToWide((m_folder / name).native()); }

    std::filesystem::path m_folder;
};

// A closed trace file whose blocks hold the given texts as the trace writes
// XML (type 2, Zstandard, a terminating zero byte unless told otherwise).
inline void WriteXmlFile(const std::wstring& path, const XmlBlocks& blocks, bool terminate = true) {
    DM::BlockFile file(DM::kTraceFileMagics, DM::kTraceFileVersion);
    ASSERT_EQ(file.Open(path.c_str(), true, false), DM::StorageResult::Ok);
    for (const auto& [id, text] : blocks) {
        DM::BlockData block(DM::kBlockTypeXml, DM::kCompressionZstd);
        block.SetId(id);
        auto size = static_cast<std::uint32_t>(text.size() + (terminate ? 1 : 0));
        std::copy(text.c_str(), text.c_str() + size, block.Resize(size));
        ASSERT_EQ(file.WriteBlock(block), DM::StorageResult::Ok) << id;
    }
    ASSERT_EQ(file.Close(false), DM::StorageResult::Ok);
}

// The XML texts of every block of a closed file, without their terminating zero.
inline XmlBlocks ReadXmlBlocks(const std::wstring& path) {
    XmlBlocks blocks;
    DM::BlockFile file(DM::kTraceFileMagics, DM::kTraceFileVersion);
    EXPECT_EQ(file.Open(path.c_str(), false, true), DM::StorageResult::Ok);
    std::uint32_t count = file.GetBlockCount();
    for (std::uint32_t id = 1; blocks.size() < count && id < 100000; ++id) {
        DM::BlockData block(0, 0);
        if (file.ReadBlock(id, block) != DM::StorageResult::Ok)
            continue;
        std::string text(reinterpret_cast<const char*>(block.GetData()), block.GetSize());
        if (!text.empty() && text.back() == '\0')
            text.pop_back();
        blocks[id] = text;
    }
    file.Close(false);
    return blocks;
}

inline std::vector<char> FileBytes(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace test

// The video plug-in without drawing: its video file list, height limits and
// settings, the texts and values it gives, and the container row that makes it.
#include "datatypes/CVideoGraph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "datatypes/BuiltinPluginContainers.h"
#include "datatypes/CPluginInfo.h"
#include "foundation/XmlString.h"
#include "platform/win32/utf8.h"

namespace video_graph_test {

namespace {

namespace fs = std::filesystem;

// A folder with a trace path and the video files the list below names.
class VideoFileListTest : public ::testing::Test {
protected:
    // mkdtemp writes the unique name over the X characters of the buffer it is given, so the
    // pattern has to be a writable std::string, and the folder is read back from it only after the
    // call succeeded.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "orvalen-video-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        // Must come before the files: an ofstream creates a file but not its parent folder, and
        // would fail without a word for sub/win.mp4.
        fs::create_directories(m_folder / "sub");
        // One byte of content is enough, because the tests below look at names and paths and
        // decode nothing.
        for (const char* name : {"clip.mp4", "sub/win.mp4", "elsewhere.mp4"})
            std::ofstream(m_folder / name) << "x";
    }
    void TearDown() override { fs::remove_all(m_folder); }

    CString Path(const std::string& relative) const { return CString((m_folder / relative).string().c_str()); }
    // No file of this name is created: the path serves to say which folder relative entries start
    // from.
    CString TracePath() const { return Path("trace.ovtrace"); }

    fs::path m_folder;
};

TEST_F(VideoFileListTest, FindsTheFileOfEachNumberAndRefusesWhatIsNoLocalFile) {
    const std::string absolute = (m_folder / "elsewhere.mp4").string();
    // Entries count from 1 in document order, so the numbers in the case table are positions in
    // this list. Files 1 to 3 cover a plain name, an absolute path and a backslash as separator;
    // file 4 repeats the name of file 1 but is marked as being written.
    const std::string xml = "<VideoFileList>"
                            "<File firstFrameTime=\"12.5\">clip.mp4</File>"
                            "<File>" + absolute + "</File>"
                            "<File>sub\\win.mp4</File>"
                            "<File writing=\"1\" firstFrameTime=\"3\">clip.mp4</File>"
                            "<File>http://example.com/clip.mp4</File>"
                            "<File>file:///etc/clip.mp4</File>"
                            "<File>C:\\videos\\clip.mp4</File>"
                            "<File>\\\\server\\share\\clip.mp4</File>"
                            "</VideoFileList>";
    DM::XmlString metaData = DM::XmlString::XmlStringFromText(xml.c_str(), true);
    struct Case {
        int number;
        bool found;
        CString path;
        // NaN compares unequal even to itself, so the loop tests for it with isnan instead of
        // EXPECT_EQ.
        double firstFrameTime;  // NaN: none
    };
    const Case cases[] = {
        {1, true, Path("clip.mp4"), 12.5},
        {2, true, Path("elsewhere.mp4"), NAN},
        {3, true, Path("sub/win.mp4"), NAN},
        {4, true, CString(), NAN},  // still being written: nothing to open
        {5, false, CString(), NAN},  // a URL
        {6, false, CString(), NAN},  // another scheme
        {7, false, CString(), NAN},  // a Windows drive
        {8, false, CString(), NAN},  // a network path
        {9, false, CString(), NAN},  // beyond the list
        {0, false, CString(), NAN},
        {-1, false, CString(), NAN},
    };
    for (const Case& c : cases) {
        // Both outputs start with values no case expects. File 4 must therefore have its path
        // emptied, not just left alone, and files 2 and 3 must have NaN stored, since a leftover
        // -1 would fail.
        CString path = L"unchanged";
        double firstFrameTime = -1;
        const bool found = CVideoGraph::GetVideoFile(path, firstFrameTime, TracePath(), &metaData, c.number);
        EXPECT_EQ(found, c.found) << "file " << c.number;
        // For a refused number the return value is all that is checked; what the outputs hold then
        // is left open.
        if (!c.found)
            continue;
        EXPECT_EQ(std::wstring(path.GetString()), std::wstring(c.path.GetString())) << "file " << c.number;
        // File 4 is let through with any time: its entry carries firstFrameTime 3, but with an
        // empty path nothing is played from it.
        if (std::isnan(c.firstFrameTime))
            EXPECT_TRUE(std::isnan(firstFrameTime) || c.number == 4) << "file " << c.number;
        else
            EXPECT_EQ(firstFrameTime, c.firstFrameTime) << "file " << c.number;
    }

    CString path;
    double firstFrameTime = 0;
    EXPECT_FALSE(CVideoGraph::GetVideoFile(path, firstFrameTime, TracePath(), nullptr, 1));
    // File elements count only inside a VideoFileList; the same entry under another root gives no
    // file.
    DM::XmlString noList = DM::XmlString::XmlStringFromText("<Other><File>clip.mp4</File></Other>", true);
    EXPECT_FALSE(CVideoGraph::GetVideoFile(path, firstFrameTime, TracePath(), &noList, 1));
    // A time that parses to no finite number does not cost the file: it is still found, but counts
    // as having no first frame time. The reset to 0 before each call shows that the NaN comes from
    // that call.
    for (const char* time : {"inf", "-inf", "nan"}) {
        const std::string forged = std::string("<VideoFileList><File firstFrameTime=\"") + time +
                                   "\">clip.mp4</File></VideoFileList>";
        DM::XmlString list = DM::XmlString::XmlStringFromText(forged.c_str(), true);
        firstFrameTime = 0;
        EXPECT_TRUE(CVideoGraph::GetVideoFile(path, firstFrameTime, TracePath(), &list, 1)) << time;
        EXPECT_TRUE(std::isnan(firstFrameTime)) << time;
    }

    CVideoGraph graph;
    // Narrower than GetVideoFile: of the three entries with a path to open, just clip.mp4 beside
    // the trace is linked. The absolute path and the one in the subfolder are left out, and the
    // second clip.mp4 entry adds no duplicate.
    const std::vector<CString> linked = graph.GetLinkedFiles(TracePath(), &metaData);
    ASSERT_EQ(linked.size(), 1u);
    EXPECT_EQ(std::wstring(linked[0].GetString()), std::wstring(Path("clip.mp4").GetString()));
    EXPECT_TRUE(graph.GetLinkedFiles(TracePath(), nullptr).empty());
}

// File names are bytes: a recorder writes a name that is not UTF-8 as it is,
// and the file is found by those bytes, beside a trace named so too.
TEST_F(VideoFileListTest, AFileNamedInBytesThatAreNotUtf8IsFoundByThem) {
    // 0xFF and 0xFE occur nowhere in valid UTF-8, and the 0xE4 below would need two continuation
    // bytes where a dot follows.
    std::ofstream(m_folder / "v\xff\xfe.mkv") << "x";
    const std::string xml = "<VideoFileList><File>v\xff\xfe.mkv</File><File>\xe4.mkv</File></VideoFileList>";
    DM::XmlString metaData = DM::XmlString::XmlStringFromText(xml.c_str(), true);
    // Native bytes go in through NativeToWide and come back through WideToNative, so the checks
    // compare the bytes of the name and not its wide form.
    const CString trace = platform::NativeToWide((m_folder / "tr\xff.ovtrace").string()).c_str();
    CString path;
    double firstFrameTime = 0;
    ASSERT_TRUE(CVideoGraph::GetVideoFile(path, firstFrameTime, trace, &metaData, 1));
    EXPECT_EQ(platform::WideToNative(path.GetString()), (m_folder / "v\xff\xfe.mkv").string());
    // One that does not exist is looked for in the trace's folder by its own bytes too.
    ASSERT_TRUE(CVideoGraph::GetVideoFile(path, firstFrameTime, trace, &metaData, 2));
    EXPECT_EQ(platform::WideToNative(path.GetString()), (m_folder / "\xe4.mkv").string());
}

TEST(VideoGraph, HeightIsClampedWhenLoadedAndBothSettingsAreWritten) {
    struct Case {
        const char* settings;
        long long height;
    };
    const Case cases[] = {
        {"<S><Height>30</Height></S>", 60},
        {"<S><Height>500</Height></S>", 400},
        {"<S><Height>220</Height><Thumbnails>0</Thumbnails></S>", 220},
        {"<S></S>", 150},
    };
    for (const Case& c : cases) {
        // A new graph for each case, so that the last one shows the default of 150 and not the 220
        // loaded before it.
        CVideoGraph graph;
        DM::XmlString document = DM::XmlString::XmlStringFromText(c.settings, true);
        ASSERT_TRUE(document.FindElement("S", false, true));
        DM::XmlString reader = document.GetElement(false);
        graph.LoadSettings(reader);
        EXPECT_EQ(graph.GetHeightProperty()->GetValue(), c.height) << c.settings;
    }

    CVideoGraph graph;
    // 210 lies within the limits of 60 and 400, so it has to come back from the saved settings
    // unchanged.
    graph.GetHeightProperty()->SetValue(210);
    DM::XmlString writer(false);
    graph.SaveSettings(writer);
    writer.Reparse();
    // Both start at 0, which neither check accepts, so a value that was not read cannot pass.
    // Thumbnails is never set here: the 1 expected is its default.
    std::int64_t height = 0;
    std::int64_t thumbnails = 0;
    ASSERT_TRUE(writer.FindElement("Height", false, true));
    writer.ReadInt64(height);
    ASSERT_TRUE(writer.FindElement("Thumbnails", false, true));
    writer.ReadInt64(thumbnails);
    EXPECT_EQ(height, 210);
    EXPECT_EQ(thumbnails, 1);
}

TEST(VideoGraph, ShowsFramesAsTextWithoutValuesAndHasOneDisplayGroup) {
    CVideoGraph graph;
    // A sample is a 2-byte file number followed by an 8-byte video time: here file 1, low byte
    // first, at 0.0 s, as the remaining bytes are zeroed.
    const unsigned char sample[10] = {1, 0};
    EXPECT_EQ(std::wstring(graph.FormatValue(sample, 0, false, false, nullptr, nullptr).GetString()), L"Frame");
    EXPECT_TRUE(std::isnan(graph.GetValue(sample, 0)));
    EXPECT_TRUE(std::isnan(graph.GetDisplayValue(sample, 0)));
    EXPECT_FALSE(graph.IsNumeric());
    EXPECT_EQ(graph.GetMarkerMode(), 0);
    EXPECT_EQ(graph.GetMinHeight(), 60);
    EXPECT_EQ(graph.GetMaxHeight(), 400);
    std::int64_t eventTime = -7;
    EXPECT_FALSE(graph.GetEventTime(0, 0, 1, 1, 0, 2, &eventTime));

    CPropertyTree* tree = graph.GetPropertyTree();
    POSITION position = tree->GetHeadPosition();
    CPropertyGroup* group = tree->GetNextGroup(position);
    EXPECT_EQ(position, nullptr);  // the only group
    EXPECT_EQ(std::wstring(group->GetName().GetString()), L"Display");
    ASSERT_EQ(group->GetPropertyCount(), 1);
    // Compares pointers: the tree must hold the graph's own property, so that a height edited
    // there is the one the graph uses.
    EXPECT_EQ(group->FindProperty(L"Height"), graph.GetHeightProperty());
    EXPECT_EQ(graph.GetHeightProperty()->GetValue(), 150);
}

TEST(VideoGraph, TheVideoContainerRowMakesTheVideoPlugin) {
    std::unique_ptr<CPluginInfo> info(CreateVideoPluginInfo(0, nullptr));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(std::wstring(info->m_dataTypeName.GetString()), L"VIDEO");
    EXPECT_EQ(info->m_dataTypeId, 18);
    // The caller owns both the info and the plug-in it creates. Declared second, the plug-in is
    // destroyed before its info.
    std::unique_ptr<CSignalTypePlugin> plugin(info->CreatePlugin(nullptr));
    EXPECT_NE(dynamic_cast<CVideoGraph*>(plugin.get()), nullptr);
}

}  // namespace

}  // namespace video_graph_test

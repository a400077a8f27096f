/*
 * Generates small trace files in a temporary folder, by calling the generator or by running its
 * command line tool, and checks them by reading them back. The tests start from one small set of
 * options, change what they need, open the result through a trace handle and compare signals,
 * stamps and sample bytes with expected values. Some look below that level, at the types of the
 * stored blocks or at the raw bytes of the trace and of the video beside it. A handle is closed
 * before its file is examined block by block or the handle opens another trace. The drawing of the
 * video's pictures is also tested directly, in memory.
 */
#include "tools/TraceGenerator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/XmlString.h"
#include "platform/win32/utf8.h"
#include "storage/container/BlockFile.h"
#include "storage/trace/Signal.h"
#include "storage/trace/Source.h"
#include "storage/trace/Trace.h"
#include "storage/trace/TraceHandle.h"
#include "tests/storage/SampleTraceSupport.h"
#include "tests/storage/TraceFileSupport.h"
#include "tools/DemoVideo.h"
#include "tools/TraceFileWriter.h"

namespace test {
namespace {

// Two sources (three and two numeric signals), 16 blocks of 64 samples each.
tools::TraceGeneratorOptions SmallTrace(tools::TraceCodec codec = tools::TraceCodec::Zstd) {
    tools::TraceGeneratorOptions options;
    // Fixed, so that each run of the tests makes the same trace.
    options.seed = 7;
    options.sources = 2;
    options.numericSignals = 5;
    options.samplesPerSignal = 1000;
    options.samplePeriod = 1000;
    // 1000 samples in blocks of 64 make 15 full blocks (960 samples) and a 16th with the last 40.
    options.samplesPerBlock = 64;
    options.codec = codec;
    return options;
}

// A file that cannot be opened gives an empty string and no error, so callers check the size or
// the emptiness before they rely on a comparison.
std::string FileBytes(const std::wstring& path) {
    std::ifstream in(platform::WideToNative(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// How many blocks of each type a closed file holds.
std::map<std::uint32_t, int> BlockTypeTally(const std::wstring& path) {
    DM::BlockFile file(DM::kTraceFileMagics, DM::kTraceFileVersion);
    // The codecs are registered before the file is opened and its blocks are read.
    auto codecs = tools::RegisterTimeCodecs(file);
    std::map<std::uint32_t, int> tally;
    // EXPECT, because the ASSERT macros return without a value and do not compile in a function
    // that returns one.
    EXPECT_EQ(file.Open(path.c_str(), false, true), DM::StorageResult::Ok);
    std::uint32_t found = 0;
    // Ids are tried from 1 upward and those that do not read are passed over. The search ends once
    // as many blocks were read as the file counts; the limit of 100000 ends it when a block never
    // reads.
    for (std::uint32_t id = 1; found < file.GetBlockCount() && id < 100000; ++id) {
        DM::BlockData block(0, 0);
        if (file.ReadBlock(id, block) == DM::StorageResult::Ok) {
            ++found;
            ++tally[block.GetType()];
        }
    }
    file.Close(false);
    return tally;
}

// Names each run of the suite after its codec. The array is indexed by the value of the
// enumerator, so its order must follow that of TraceCodec, and a codec added there needs an entry
// here. Test names allow only letters, digits and underscores.
std::string CodecName(const ::testing::TestParamInfo<tools::TraceCodec>& info) {
    const char* names[] = {"Zstd", "Zlib", "Snappy", "None"};
    return names[static_cast<int>(info.param)];
}

// Runs once for each codec. The expected counts and stamps are the same for all of them, since the
// codec only changes how blocks are packed.
class TraceGeneratorTest : public TraceFolder, public ::testing::WithParamInterface<tools::TraceCodec> {};

// Every signal is listed with its samples and reads back whole, by index and
// by time alike; the signals of a source have the same stamps, shared or
// not, with pauses and placeholder runs among them.
TEST_P(TraceGeneratorTest, GeneratedTraceListsItsSignalsAndReadsBackWhole) {
    const std::wstring path = PathOf("generated.ovtrace");
    tools::TraceSummary summary;
    ASSERT_EQ(tools::GenerateTrace(path, SmallTrace(GetParam()), &summary), DM::StorageResult::Ok);
    // The five numeric signals and the events.
    EXPECT_EQ(summary.signals, 6u);
    // The 63 are the samples of the events, which come at a longer period than the numeric ones.
    EXPECT_EQ(summary.samples, 5 * 1000 + 63);

    DM::TraceHandle handle;
    ASSERT_EQ(handle.Open(path.c_str(), false, true), DM::StorageResult::Ok);
    std::map<std::wstring, std::int64_t> listed;
    // Source slot to the samples of each of its numeric signals, kept for the comparison of stamps
    // after the loop.
    std::map<std::uint32_t, std::vector<std::vector<ReadSample>>> readBySource;
    bool placeholders = false;
    bool pause = false;
    for (std::uint32_t slot = 0; slot < 2; ++slot) {
        DM::Source* source = handle->GetSource(slot);
        ASSERT_NE(source, nullptr);
        for (std::uint32_t index = 0; index < source->GetSignalCount(); ++index) {
            DM::Signal* signal = source->GetSignal(index);
            if (signal == nullptr)  // a free slot
                continue;
            listed[signal->GetName()] = signal->GetSampleCount();
            std::vector<ReadSample> read = ReadByIndex(*signal);
            // The samples read must be as many as the signal claims, so none is lost or read
            // twice.
            EXPECT_EQ(static_cast<std::int64_t>(read.size()), signal->GetSampleCount()) << signal->GetName();
            EXPECT_EQ(read, ReadByTime(*signal)) << signal->GetName();
            // Without a pause, stamps lie a period apart give or take an eighth.
            const std::int64_t period =
                SmallTrace().samplePeriod * (signal->IsVaryingSize() ? tools::kStringPeriodFactor : 1);
            for (std::size_t i = 1; i < read.size(); ++i) {
                std::int64_t step = DM::StampTime(read[i].stamp) - DM::StampTime(read[i - 1].stamp);
                // Strictly rising: two samples of a signal never have the same time.
                EXPECT_GT(step, 0) << signal->GetName() << " sample " << i;
                // For a numeric signal the bound is 2 * 1000 = 2000, well above an ordinary step,
                // so only a pause passes it. Both flags gather over all signals; one pause and one
                // placeholder anywhere are enough.
                pause = pause || step > 2 * period;
                placeholders = placeholders || DM::IsGapStamp(read[i].stamp);
            }
            // The events are left out because their own, longer period gives them other stamps
            // than the numeric signals. The samples are moved, so nothing may use them after this.
            if (!signal->IsVaryingSize())
                readBySource[slot].push_back(std::move(read));
        }
    }
    const std::map<std::wstring, std::int64_t> expected = {
        {L"Signal 1 (DOUBLE)", 1000}, {L"Signal 2 (REAL)", 1000}, {L"Signal 3 (DINT)", 1000},
        {L"Signal 4 (DWORD)", 1000},  {L"Signal 5 (INT)", 1000},  {L"Events (STR8)", 63},
    };
    // Comparing whole maps also catches a signal too many or a wrong name.
    EXPECT_EQ(listed, expected);
    EXPECT_TRUE(placeholders);
    EXPECT_TRUE(pause);
    // Each further signal is held against the first of its source. Signals 1, 3 and 5 are on the
    // first source, 2 and 4 on the second.
    for (const auto& [slot, signals] : readBySource)
        for (std::size_t k = 1; k < signals.size(); ++k)
            for (std::size_t i = 0; i < signals[0].size() && i < signals[k].size(); ++i)
                ASSERT_EQ(signals[k][i].stamp, signals[0][i].stamp) << "source " << slot << " signal " << k;
    ASSERT_EQ(handle.Close(), DM::StorageResult::Ok);

    // Each source's first signal shares the time blocks of even block numbers
    // (8 of 16) with the others, each through a reference list.
    std::map<std::uint32_t, int> tally = BlockTypeTally(path);
    // Two sources with 8 shared blocks each make 16, and there is one reference list for each
    // shared block. A type that is absent from the tally reads as 0 and fails the check.
    EXPECT_EQ(tally[DM::kBlockTypeSharedTime], 16);
    EXPECT_EQ(tally[DM::kBlockTypeTimeBlockList], 16);
}

INSTANTIATE_TEST_SUITE_P(Codecs, TraceGeneratorTest,
                         ::testing::Values(tools::TraceCodec::Zstd, tools::TraceCodec::Zlib,
                                           tools::TraceCodec::Snappy, tools::TraceCodec::None),
                         CodecName);

// The same folder without the codec parameter. Where these tests call the generator with
// SmallTrace, its default codec, Zstd, applies.
class TraceGeneratorSeedTest : public TraceFolder {};

// The demonstration's camera signal (VIDEO) on the first source; null without one.
DM::Signal* CameraOf(DM::TraceHandle& handle) {
    // Looks in slot 0 only, so the trace must be open and have a source there. Free signal slots
    // give null and are skipped before the type is asked. Callers use the pointer only while the
    // handle is open.
    DM::Source* first = handle->GetSource(0);
    for (std::uint32_t index = 0; index < first->GetSignalCount(); ++index)
        if (DM::Signal* signal = first->GetSignal(index); signal != nullptr && signal->GetType() == tools::kVideoTypeId)
            return signal;
    return nullptr;
}

// The video list in the camera's meta data.
std::string VideoListOf(DM::Signal& camera) {
    DM::XmlString list(false);
    // A failed read is recorded as a failure, and the caller still gets whatever text the list
    // holds.
    EXPECT_EQ(camera.GetMetaData().ReadDocument(1, list), DM::StorageResult::Ok);
    return list.GetText();
}

TEST_F(TraceGeneratorSeedTest, SameSeedGivesTheSameBytesAndAnotherSeedOthers) {
    tools::TraceGeneratorOptions options = SmallTrace();
    ASSERT_EQ(tools::GenerateTrace(PathOf("a.ovtrace"), options), DM::StorageResult::Ok);
    ASSERT_EQ(tools::GenerateTrace(PathOf("b.ovtrace"), options), DM::StorageResult::Ok);
    // Only the seed differs between the second and the third file, so any difference in bytes
    // comes from it.
    options.seed = 8;
    ASSERT_EQ(tools::GenerateTrace(PathOf("c.ovtrace"), options), DM::StorageResult::Ok);
    const std::string a = FileBytes(PathOf("a.ovtrace"));
    // Without this, two files that could not be read would compare as equal.
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, FileBytes(PathOf("b.ovtrace")));
    EXPECT_NE(a, FileBytes(PathOf("c.ovtrace")));
}

// ALARM signals asked for come after the numeric ones, spread over the
// sources in turn and sampled with them.
TEST_F(TraceGeneratorSeedTest, AlarmSignalsJoinTheSourcesOfTheNumericOnes) {
    tools::TraceGeneratorOptions options = SmallTrace();
    // They are numbered on from the five numeric ones. The source slot is (number - 1) % 2: signal
    // 6 gives 5 % 2 = 1 and signal 7 gives 6 % 2 = 0.
    options.alarmSignals = 2;
    tools::TraceSummary summary;
    ASSERT_EQ(tools::GenerateTrace(PathOf("alarms.ovtrace"), options, &summary), DM::StorageResult::Ok);
    EXPECT_EQ(summary.signals, 5u + 2u + 1u);
    DM::TraceHandle handle;
    ASSERT_EQ(handle.Open(PathOf("alarms.ovtrace").c_str(), false, true), DM::StorageResult::Ok);
    std::map<std::wstring, std::uint32_t> alarms;  // name: source
    for (std::uint32_t slot = 0; slot < 2; ++slot) {
        DM::Source* source = handle->GetSource(slot);
        ASSERT_NE(source, nullptr);
        // The first signal of the source is numeric and serves as the reference for the stamps of
        // its alarms.
        const std::vector<ReadSample> first = ReadByIndex(*source->GetSignal(0));
        for (std::uint32_t index = 0; index < source->GetSignalCount(); ++index) {
            DM::Signal* signal = source->GetSignal(index);
            // 12 is the type of the ALARM signals; free slots are skipped first.
            if (signal == nullptr || signal->GetType() != 12)
                continue;
            alarms[signal->GetName()] = slot;
            const std::vector<ReadSample> read = ReadByIndex(*signal);
            // Must hold before the loop, which indexes both lists by the same position.
            ASSERT_EQ(read.size(), first.size()) << signal->GetName();
            for (std::size_t i = 0; i < read.size(); ++i)
                ASSERT_EQ(read[i].stamp, first[i].stamp) << signal->GetName() << " sample " << i;
        }
    }
    // Signals 1 to 5 took the sources in turn: 6 goes to the second, 7 to the first.
    EXPECT_EQ(alarms, (std::map<std::wstring, std::uint32_t>{{L"Signal 6 (ALARM)", 1}, {L"Signal 7 (ALARM)", 0}}));
    ASSERT_EQ(handle.Close(), DM::StorageResult::Ok);
}

TEST_F(TraceGeneratorSeedTest, ADemonstrationNamesItsSignalsAndHoldsTwoOfEachFurtherDataType) {
    tools::TraceGeneratorOptions options = SmallTrace();
    options.numericSignals = 24;  // two of each numeric type
    options.demo = true;
    tools::TraceSummary summary;
    ASSERT_EQ(tools::GenerateTrace(PathOf("demo.ovtrace"), options, &summary), DM::StorageResult::Ok);
    // The 24, 14 and 8 together are 46 signals, two for each of the 23 types checked below; the
    // events and the camera add one each, which makes 48.
    EXPECT_EQ(summary.signals, 24u + 1u + 14u + 8u + 1u);

    DM::TraceHandle handle;
    ASSERT_EQ(handle.Open(PathOf("demo.ovtrace").c_str(), false, true), DM::StorageResult::Ok);
    std::map<std::uint32_t, int> types;
    std::map<std::wstring, std::wstring> units;  // by symbol
    for (std::uint32_t slot = 0; slot < 2; ++slot) {
        DM::Source* source = handle->GetSource(slot);
        ASSERT_NE(source, nullptr);
        for (std::uint32_t index = 0; index < source->GetSignalCount(); ++index) {
            DM::Signal* signal = source->GetSignal(index);
            if (signal == nullptr)
                continue;
            ++types[signal->GetType()];
            // Holds for the events and the camera too, not just for the numeric signals.
            EXPECT_FALSE(signal->GetSymbol().empty()) << signal->GetName();
            units[signal->GetSymbol()] = signal->GetUnit();
            // Every sample reads back, whatever its type.
            DM::StorageResult failure = DM::StorageResult::Ok;
            EXPECT_EQ(static_cast<std::int64_t>(ReadByIndex(*signal, &failure).size()), signal->GetSampleCount())
                << signal->GetName();
            EXPECT_EQ(failure, DM::StorageResult::Ok) << signal->GetName();
        }
    }
    // The order of the types does not matter here. A type with no signal reads as 0 and is
    // reported by its number.
    for (std::uint32_t type : {0u, 1u, 3u, 5u, 7u, 9u, 10u, 11u, 13u, 14u, 15u, 16u, 2u, 4u, 6u, 8u, 12u, 17u, 19u,
                               20u, 22u, 23u, 24u})
        EXPECT_EQ(types[type], 2) << "type " << type;
    EXPECT_EQ(types[21], 1);  // the events
    EXPECT_EQ(types[tools::kVideoTypeId], 1);  // the camera
    EXPECT_EQ(units[L"Battery voltage 1"], L"V");
    EXPECT_EQ(units[L"Spindle speed 2"], L"rpm");
    // An on/off value has a name but an empty unit.
    EXPECT_EQ(units[L"Valve open 1"], L"");
    ASSERT_EQ(handle.Close(), DM::StorageResult::Ok);

    // Without the demonstration nothing is named.
    ASSERT_EQ(tools::GenerateTrace(PathOf("plain.ovtrace"), SmallTrace()), DM::StorageResult::Ok);
    // The handle is used again, which needs the Close above.
    ASSERT_EQ(handle.Open(PathOf("plain.ovtrace").c_str(), false, true), DM::StorageResult::Ok);
    EXPECT_TRUE(handle->GetSource(0)->GetSignal(0)->GetSymbol().empty());
    ASSERT_EQ(handle.Close(), DM::StorageResult::Ok);
}

// The camera's samples name the frames of the video beside the trace, one a
// frame period apart from the trace's start; the video's file list names
// that file relative to the trace's folder. The same options give the same
// video bytes.
TEST_F(TraceGeneratorSeedTest, ADemonstrationsCameraShowsEachFrameOfTheVideoBesideTheTrace) {
    tools::TraceGeneratorOptions options = SmallTrace();
    options.demo = true;
    ASSERT_EQ(tools::GenerateTrace(PathOf("demo.ovtrace"), options), DM::StorageResult::Ok);
    // The video takes the trace's name with the extension of the default container.
    const std::wstring video = PathOf("demo.mkv");
    EXPECT_EQ(tools::DemoVideoPath(PathOf("demo.ovtrace")), video);
    const std::string videoBytes = FileBytes(video);
    // A missing video would read as empty; the bound also rules out a file with little more than a
    // header.
    EXPECT_GT(videoBytes.size(), 10'000u);

    DM::TraceHandle handle;
    ASSERT_EQ(handle.Open(PathOf("demo.ovtrace").c_str(), false, true), DM::StorageResult::Ok);
    DM::Signal* camera = CameraOf(handle);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetSymbol(), L"Camera");
    EXPECT_EQ(VideoListOf(*camera), "<VideoFileList><File>demo.mkv</File></VideoFileList>");

    const std::vector<ReadSample> frames = ReadByIndex(*camera);
    ASSERT_EQ(frames.size(), static_cast<std::size_t>(tools::kDemoVideoFrames));
    // Stamps count a billion to the second, so this is the time of one frame in their unit.
    const std::int64_t framePeriod = 1'000'000'000 / tools::kDemoVideoFramesPerSecond;
    for (int i = 0; i < tools::kDemoVideoFrames; ++i) {
        const ReadSample& frame = frames[static_cast<std::size_t>(i)];
        // Measured from the first frame, so the test does not depend on when the trace starts.
        EXPECT_EQ(frame.stamp, frames[0].stamp + i * framePeriod) << i;
        // Each sample holds one entry: 1 and the frame's time in the video in seconds. The cast
        // comes before the division, which would otherwise drop the fraction and give whole
        // seconds.
        const std::vector<std::uint8_t> expected =
            tools::EncodeVideoSamples({{1, static_cast<double>(i) / tools::kDemoVideoFramesPerSecond}});
        EXPECT_EQ(frame.bytes, std::string(expected.begin(), expected.end())) << i;
    }
    ASSERT_EQ(handle.Close(), DM::StorageResult::Ok);

    // Writes over the trace and the video of the first run, whose bytes were read into memory
    // above.
    ASSERT_EQ(tools::GenerateTrace(PathOf("demo.ovtrace"), options), DM::StorageResult::Ok);
    EXPECT_EQ(FileBytes(video), videoBytes);
}

// The tool's camera records as asked: MPEG-4 with B-frames in MP4 and a key
// frame every 50 frames, its index first, beside the trace under the
// container's extension, which the video list names.
TEST_F(TraceGeneratorSeedTest, TheToolsCameraRecordsInTheContainerAndWithTheFramesAskedFor) {
    const std::string trace = (m_folder / "b-frames.ovtrace").string();
    // The path stands in single quotes so that the shell passes it on as one argument. The tool's
    // normal output is dropped; its error output still shows in the test log.
    const std::string command = std::string(ORV_TRACE_GENERATOR) +
                                " --demo --sources 1 --signals 2 --samples 300 --camera-container mp4"
                                " --camera-b-frames 2 --camera-key-frames 50 --camera-index-first '" +
                                trace + "' > /dev/null";
    // Everything below reads what the tool wrote, so the test stops if the tool does not end with
    // 0.
    ASSERT_EQ(std::system(command.c_str()), 0);
    // Only the container is set, since the other choices given to the tool leave no mark in the
    // expected file name.
    tools::DemoCamera camera;
    camera.container = "mp4";
    EXPECT_EQ(tools::DemoVideoPath(PathOf("b-frames.ovtrace"), camera), PathOf("b-frames.mp4"));
    const std::string video = FileBytes(PathOf("b-frames.mp4"));
    ASSERT_GT(video.size(), 10'000u);
    // An MP4 file starts with a box: four bytes of size, then four of type, which is ftyp for the
    // first one.
    EXPECT_EQ(video.substr(4, 4), "ftyp") << "an MP4 file";
    // The ctts box holds the offsets between decoding and showing a frame, needed when B-frames
    // make the two orders differ.
    EXPECT_NE(video.find("ctts"), std::string::npos) << "frames shown in another order than stored";
    // The index is the moov box and the pictures are in mdat. If moov is missing, find gives npos,
    // the largest value, and the check fails too.
    EXPECT_LT(video.find("moov"), video.find("mdat")) << "the index first";
    // No second video may be left under the extension of the default container.
    EXPECT_FALSE(std::filesystem::exists(m_folder / "b-frames.mkv"));

    DM::TraceHandle handle;
    ASSERT_EQ(handle.Open(PathOf("b-frames.ovtrace").c_str(), false, true), DM::StorageResult::Ok);
    DM::Signal* signal = CameraOf(handle);
    ASSERT_NE(signal, nullptr);
    EXPECT_EQ(VideoListOf(*signal), "<VideoFileList><File>b-frames.mp4</File></VideoFileList>");
    ASSERT_EQ(handle.Close(), DM::StorageResult::Ok);
}

// File names are bytes: the tool writes a demonstration under a name that is
// not UTF-8, its video beside it under that name, and the video's file list
// names it by those bytes.
TEST_F(TraceGeneratorSeedTest, TheToolWritesUnderANameThatIsNotUtf8AndItsVideoBesideIt) {
    // The bytes ff and fe occur nowhere in UTF-8. A hex escape takes in every hex digit that
    // follows it, so the dot after \xfe matters: a letter from a to f there would become part of
    // the number.
    const std::string trace = (m_folder / "tr\xff\xfe.ovtrace").string();
    const std::string command = std::string(ORV_TRACE_GENERATOR) + " --demo --sources 1 --signals 2 --samples 300 '" +
                                trace + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_GT(FileBytes(PathOf("tr\xff\xfe.mkv")).size(), 10'000u);

    DM::TraceHandle handle;
    ASSERT_EQ(handle.Open(PathOf("tr\xff\xfe.ovtrace").c_str(), false, true), DM::StorageResult::Ok);
    DM::Signal* camera = CameraOf(handle);
    ASSERT_NE(camera, nullptr);
    // The expected text has the two raw bytes in it, neither replaced nor escaped.
    EXPECT_EQ(VideoListOf(*camera), "<VideoFileList><File>tr\xff\xfe.mkv</File></VideoFileList>");
    // The wide path must bring the bytes through unchanged, although they are no valid text.
    EXPECT_EQ(tools::DemoVideoPath(PathOf("tr\xff\xfe.ovtrace")), PathOf("tr\xff\xfe.mkv"));
    ASSERT_EQ(handle.Close(), DM::StorageResult::Ok);
}

// Frame numbers stand in white on black in the middle of each picture, over
// colour bars that move left from frame to frame.
TEST(DemoVideo, EachPictureShowsItsFrameNumberOverMovingBars) {
    // One 32-bit value a pixel, row after row; the drawing functions fill a buffer that the caller
    // has sized.
    std::vector<std::uint32_t> first(tools::kDemoVideoWidth * tools::kDemoVideoHeight);
    std::vector<std::uint32_t> later(first.size());
    tools::DrawDemoVideoFrame(0, first.data());
    tools::DrawDemoVideoFrame(1, later.data());
    const auto at = [](const std::vector<std::uint32_t>& pixels, int x, int y) {
        return pixels[static_cast<std::size_t>(y * tools::kDemoVideoWidth + x)];
    };
    // The top rows are the bars, moved by the frame.
    for (int x = 0; x < tools::kDemoVideoWidth; x += 7) {
        EXPECT_EQ(at(first, x, 2), tools::DemoVideoBarColour(0, x)) << x;
        EXPECT_EQ(at(later, x, 2), tools::DemoVideoBarColour(1, x)) << x;
    }
    EXPECT_NE(first, later);
    // In the middle, only black and white: the box and its digits, both.
    std::set<std::uint32_t> middle;
    // A field of 120 by 40 pixels around the centre. Comparing the whole set proves two things at
    // once: no colour of the bars shows through, and both the black of the box and the white of
    // the digits occur.
    for (int y = tools::kDemoVideoHeight / 2 - 20; y < tools::kDemoVideoHeight / 2 + 20; ++y)
        for (int x = tools::kDemoVideoWidth / 2 - 60; x < tools::kDemoVideoWidth / 2 + 60; ++x)
            middle.insert(at(first, x, y));
    EXPECT_EQ(middle, (std::set<std::uint32_t>{0x000000, 0xFFFFFF}));
}

// A camera of another size, rate, length and bit rate: the samples name
// each frame at its time; its pictures are the pattern scaled, each colour
// off by at most the grain, anew in each frame, the same on every run.
TEST_F(TraceGeneratorSeedTest, TheToolsCameraRecordsAtTheSizeRateAndLengthAskedFor) {
    const std::string trace = (m_folder / "camera.ovtrace").string();
    const std::string command = std::string(ORV_TRACE_GENERATOR) +
                                " --demo --sources 1 --signals 2 --samples 300 --camera-size 64x48"
                                " --camera-rate 30 --camera-seconds 2 --camera-grain 20 --camera-mbps 2 '" +
                                trace + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // 2 Mbit/s against the 46 kbit/s of half a bit a pixel: the mpeg4
    // encoder spends more than half of it on the grain.
    EXPECT_GT(FileBytes(PathOf("camera.mkv")).size(), 60'000u);
    DM::TraceHandle handle;
    ASSERT_EQ(handle.Open(PathOf("camera.ovtrace").c_str(), false, true), DM::StorageResult::Ok);
    DM::Signal* camera = CameraOf(handle);
    ASSERT_NE(camera, nullptr);
    const std::vector<ReadSample> frames = ReadByIndex(*camera);
    // 30 frames a second for 2 seconds.
    ASSERT_EQ(frames.size(), 60u);
    for (int i = 0; i < 60; ++i) {
        const ReadSample& frame = frames[static_cast<std::size_t>(i)];
        // Multiplied before it is divided, so rounding does not add up: frame 3 lies at exactly
        // 100'000'000, while three times a rounded period would give 99'999'999. The LL is needed
        // because 3 * 1'000'000'000 no longer fits an int.
        EXPECT_EQ(frame.stamp, frames[0].stamp + i * 1'000'000'000LL / 30) << i;
        const std::vector<std::uint8_t> expected = tools::EncodeVideoSamples({{1, i / 30.0}});
        EXPECT_EQ(frame.bytes, std::string(expected.begin(), expected.end())) << i;
    }
    ASSERT_EQ(handle.Close(), DM::StorageResult::Ok);

    // From here on no file is involved: the pictures are drawn into memory at twice the pattern's
    // width and height, with a grain of 20.
    tools::DemoCamera sized;
    sized.width = 640;
    sized.height = 480;
    sized.grain = 20;
    std::vector<std::uint32_t> pattern(tools::kDemoVideoWidth * tools::kDemoVideoHeight);
    // The plain pattern for the same frame number, drawn with this camera's frame count so that
    // the two can be compared pixel by pixel.
    tools::DrawDemoVideoFrame(3, pattern.data(), sized.Frames());
    std::vector<std::uint32_t> picture(640 * 480);
    std::vector<std::uint32_t> again(picture.size());
    tools::DrawDemoCameraFrame(sized, 3, picture.data());
    tools::DrawDemoCameraFrame(sized, 3, again.data());
    // The same frame drawn twice has the same grain, as equal video bytes from equal options
    // require.
    EXPECT_EQ(picture, again);
    std::vector<std::uint32_t> next(picture.size());
    tools::DrawDemoCameraFrame(sized, 4, next.data());
    int grained = 0;
    int changed = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const std::uint32_t pixel = picture[static_cast<std::size_t>(y * 640 + x)];
            // Each pixel of the pattern covers two by two of the picture: the picture's pixel (5,
            // 3) comes from the pattern's (2, 1).
            const std::uint32_t base = pattern[static_cast<std::size_t>(y / 2 * tools::kDemoVideoWidth + x / 2)];
            for (int shift = 0; shift < 24; shift += 8) {
                // One colour of 8 bits at a time. Both sides become int first, since a grain that
                // darkens gives a negative difference.
                const int offset = static_cast<int>(pixel >> shift & 0xFF) - static_cast<int>(base >> shift & 0xFF);
                // ASSERT ends the test at the first colour out of range instead of reporting up to
                // 921'600 of them.
                ASSERT_LE(std::abs(offset), 20) << x << ", " << y;
                grained += offset != 0;
            }
            // Counts whole pixels, not single colours, so its bound below is half of 640 * 480.
            changed += next[static_cast<std::size_t>(y * 640 + x)] != pixel;
        }
    // There are 3 * 640 * 480 colours in all, of which more than a third must differ from the
    // pattern.
    EXPECT_GT(grained, 640 * 480) << "a third of the colours off at least (those at 0 or 255 stay half the time)";
    EXPECT_GT(changed, 640 * 480 / 2) << "anew in the next frame";
}

TEST_F(TraceGeneratorSeedTest, OptionsOutsideTheirRangesWriteNothing) {
    // A plain function pointer, to which a lambda converts only if it captures nothing.
    struct Case {
        const char* what;
        void (*change)(tools::TraceGeneratorOptions&);
    };
    // Each case spoils options that are valid otherwise, so the refusal comes from that change
    // alone. For the largest time, 1000 samples at a period of 10^16 span 10^19, more than a
    // signed 64-bit number holds (about 9.2 * 10^18). The camera cases must be refused although no
    // demonstration is asked for.
    const Case cases[] = {
        {"no source", [](tools::TraceGeneratorOptions& o) { o.sources = 0; }},
        {"17 sources", [](tools::TraceGeneratorOptions& o) { o.sources = 17; }},
        {"no signal", [](tools::TraceGeneratorOptions& o) { o.numericSignals = 0; }},
        {"no sample", [](tools::TraceGeneratorOptions& o) { o.samplesPerSignal = 0; }},
        {"no period", [](tools::TraceGeneratorOptions& o) { o.samplePeriod = 0; }},
        {"empty blocks", [](tools::TraceGeneratorOptions& o) { o.samplesPerBlock = 0; }},
        {"beyond the largest time", [](tools::TraceGeneratorOptions& o) { o.samplePeriod = 10'000'000'000'000'000; }},
        {"a camera's container of no file type", [](tools::TraceGeneratorOptions& o) { o.camera.container = "image2"; }},
        {"a camera's B-frames below 0", [](tools::TraceGeneratorOptions& o) { o.camera.bFrames = -1; }},
        {"17 B-frames in a row", [](tools::TraceGeneratorOptions& o) { o.camera.bFrames = 17; }},
        {"no key frame", [](tools::TraceGeneratorOptions& o) { o.camera.keyFrameInterval = 0; }},
        {"a camera of an odd width", [](tools::TraceGeneratorOptions& o) { o.camera.width = 321; }},
        {"a camera 8 pixels high", [](tools::TraceGeneratorOptions& o) { o.camera.height = 8; }},
        {"a camera larger than the viewer decodes", [](tools::TraceGeneratorOptions& o) { o.camera.width = o.camera.height = 8192; }},
        {"no frame a second", [](tools::TraceGeneratorOptions& o) { o.camera.framesPerSecond = 0; }},
        {"121 frames a second", [](tools::TraceGeneratorOptions& o) { o.camera.framesPerSecond = 121; }},
        {"no second of video", [](tools::TraceGeneratorOptions& o) { o.camera.seconds = 0; }},
        {"a grain beyond a colour's range", [](tools::TraceGeneratorOptions& o) { o.camera.grain = 256; }},
        {"a bit rate below 0", [](tools::TraceGeneratorOptions& o) { o.camera.megabitsPerSecond = -1; }},
    };
    for (const Case& c : cases) {
        // Fresh options for each case, so that no change carries over into the next.
        tools::TraceGeneratorOptions options = SmallTrace();
        c.change(options);
        // The check answers with a text that is empty when the options are in order.
        EXPECT_FALSE(tools::CheckOptions(options).empty()) << c.what;
        EXPECT_EQ(tools::GenerateTrace(PathOf("refused.ovtrace"), options), DM::StorageResult::InvalidCall) << c.what;
        // All cases use one file name; the file must not exist after any of them, not even empty
        // or in part.
        EXPECT_FALSE(std::filesystem::exists(m_folder / "refused.ovtrace")) << c.what;
    }
}

}  // namespace
}  // namespace test

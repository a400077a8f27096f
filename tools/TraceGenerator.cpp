/*
 * Builds a synthetic trace file from a seed and a set of options. GenerateTrace rejects bad
 * options, then a single-use Generation registers every signal with the writer, appends the blocks
 * of values and events in turn, and closes the file. Stamps come from Clock objects and numeric
 * values from Waveform objects, which SampleBits turns into the bit pattern of each type; each
 * takes its own random stream from the seed, so the draws of one do not disturb another. A
 * demonstration trace also gets further types, descriptive names and a video signal, whose file is
 * written and linked only after the trace is closed.
 */
#include "tools/TraceGenerator.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <vector>

#include "foundation/TimeUnits.h"
#include "foundation/TraceTime.h"
#include "foundation/XmlTextCodec.h"
#include "storage/container/ICompression.h"
#include "storage/trace/Signal.h"
#include "storage/trace/SignalBlockFormat.h"
#include "platform/media/video_limits.h"
#include "platform/win32/utf8.h"
#include "toolboxes/video/VideoSamples.h"
#include "tools/DemoVideo.h"
#include "tools/TraceFileWriter.h"

namespace tools {

namespace {

// Each row is type id, bytes per sample and name. The order matters: numeric signal n takes row n
// modulo 12, so moving or inserting a row changes the types of existing traces. An id added here
// also needs a case in SampleBits, or its samples are all zero.
constexpr NumericType kNumericTypes[] = {
    {13, 8, L"DOUBLE"}, {10, 4, L"REAL"},  {9, 4, L"DINT"},         {5, 4, L"DWORD"},
    {7, 2, L"INT"},     {3, 2, L"WORD"},   {1, 1, L"BYTE"},         {16, 1, L"SIGNED BYTE"},
    {0, 1, L"BOOL"},    {15, 8, L"QINT"},  {14, 8, L"QWORD"},       {11, 4, L"TIME"},
};

// The type of the ALARM signals asked for beside the numeric ones.
constexpr NumericType kAlarmType{12, 1, L"ALARM"};
// A demonstration trace adds two signals of each of these fixed-size types
// to the numeric ones of its sources...
constexpr NumericType kDemoFixedTypes[] = {
    {2, 2, L"WORD (BCD)"}, {4, 4, L"DWORD (BCD)"}, {6, 2, L"INT (BCD)"}, {8, 4, L"DINT (BCD)"},
    kAlarmType,            {17, 1, L"CHAR"},       {19, 2, L"WCHAR"},
};
// ... and two of each of these types of varying size beside the events.
constexpr NumericType kDemoVaryingTypes[] = {
    {22, 0, L"STR16"}, {23, 0, L"STR32"}, {24, 0, L"URL"}, {20, 0, L"BLOB"},
};
constexpr std::uint32_t kDemoSignalsPerType = 2;

// What a demonstration trace calls the signals of each type: symbol and unit.
struct SignalTexts {
    std::uint32_t typeId;
    const wchar_t* symbol;
    const wchar_t* unit;
};
// Looked up by type id, so the order of the rows is free. Describe leaves a type without a row
// under its plain name, but AddDemoVideoSignal uses the row of kVideoTypeId without a null test,
// so that one has to stay.
constexpr SignalTexts kDemoTexts[] = {
    {13, L"Battery voltage", L"V"},   {10, L"Coolant temperature", L"\u00B0C"},
    {9, L"Axis position", L"\u00B5m"},  {5, L"Parts produced", L"pcs"},
    {7, L"Motor torque", L"Nm"},       {3, L"Spindle speed", L"rpm"},
    {1, L"Throttle", L"%"},            {16, L"Belt offset", L"mm"},
    {0, L"Valve open", L""},           {15, L"Energy balance", L"mJ"},
    {14, L"Energy counter", L"mJ"},    {11, L"Cycle time", L""},
    {2, L"Batch number", L""},         {4, L"Order number", L""},
    {6, L"Tool offset", L"mm"},        {8, L"Feed rate", L"mm/min"},
    {12, L"Overtemperature", L""},     {17, L"Gear", L""},
    {19, L"Operating mode", L""},      {21, L"Events", L""},
    {22, L"Operator message", L""},    {23, L"Recipe step", L""},
    {24, L"Work instruction", L""},    {20, L"Raw frame", L""},
    {18, L"Camera", L""},
};
constexpr std::uint32_t kVideoMetaDataKey = 1;  // the signal's "VideoFileList"
constexpr int kMaxCameraBFrames = 16;  // FFmpeg's encoders take no more in a row
constexpr int kMinCameraSide = 16;     // pixels: a macroblock
constexpr int kMaxCameraRate = 120;    // frames a second
constexpr int kMaxCameraSeconds = 3600;
constexpr int kMaxCameraMegabits = 1000;

// The extension of a camera's video in container; null for a container the
// demonstration does not write.
const char* DemoVideoExtension(std::string_view container) {
    if (container == "matroska")
        return ".mkv";
    if (container == "mp4")
        return ".mp4";
    if (container == "avi")
        return ".avi";
    return nullptr;
}

constexpr std::int64_t kFirstTime = 1'704'067'200'000'000'000;  // 2024-01-01 00:00:00 UTC, ns
// The messages of CheckOptions spell these limits out as text, so a changed limit needs its
// message changed too.
constexpr std::uint32_t kMaxSources = 16;
// Slots are counted in 16 bits, in the nextSlot counters of AddSignals.
constexpr std::uint32_t kMaxSignalsPerSource = 65'535;  // the string signal takes one slot of the first
constexpr std::uint64_t kPauseChance = 8;        // one block in 8 starts after a pause
// CheckOptions reckons with one such pause for every block, so a larger value shortens the longest
// trace it accepts.
constexpr std::uint64_t kLongestPause = 1000;    // sample periods
constexpr std::uint64_t kGapChance = 16;         // one block in 16 holds placeholder samples
// Blocks of this many samples or fewer get no placeholders at all.
constexpr std::uint32_t kLongestGapRun = 8;
// SampleBits multiplies values of this size by up to 99'999'999 before it divides, about 2 * 10^14
// at the peak, which leaves ample room in 64 bits. Its mappings all assume that no value lies
// outside this range.
constexpr std::int64_t kAmplitude = 1'000'000;  // of the integer waveform behind every numeric signal

// SplitMix64: the same sequence on every platform and standard library,
// which the distributions of <random> do not promise.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    // The state only ever grows by an odd constant, wrapping at 64 bits, so it passes through all
    // 2^64 values before it repeats; the shifts and multiplications scramble it into the result.
    // Any seed will do, zero included.
    std::uint64_t Next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform enough below n (n > 0) for sample values.
    std::uint64_t Below(std::uint64_t n) { return Next() % n; }

private:
    std::uint64_t m_state;
};

// Turns one seed into many. The multiplier is odd and the mixing can be undone, so different
// stream numbers under the same seed give different results. The sources' clocks use their index,
// the events 998 and 999, the numeric signals 1000 upwards, and the demonstration and ALARM
// signals 2000, 3000, 4000 and 5000 upwards; a new use needs a number of its own.
std::uint64_t StreamSeed(std::uint64_t seed, std::uint64_t stream) {
    return Random(seed ^ (stream * 0xD1B54A32D192ED03ull)).Next();
}

// The stamps of one source (or of the string signal), block by block: a
// period apart with a jitter of up to an eighth of it, so that they always
// rise; a block may start after a pause and hold a run of placeholders.
class Clock {
public:
    Clock(std::uint64_t seed, std::int64_t firstTime, std::int64_t period)
        : m_random(seed), m_next(firstTime), m_period(period) {}

    // The jitter goes into the stamp but not into m_next, so the errors do not add up and the
    // samples keep their average rate. Calls must follow the order of the blocks, since each one
    // starts where the last ended.
    std::vector<std::int64_t> NextBlock(std::uint32_t count) {
        // The first block never starts late, and no number is drawn for it. Any later one may skip
        // 1 to 1000 periods.
        if (m_blocks++ > 0 && m_random.Below(kPauseChance) == 0)
            m_next += static_cast<std::int64_t>(1 + m_random.Below(kLongestPause)) * m_period;
        std::vector<std::int64_t> stamps(count);
        // The added 1 makes an eighth of the period itself possible and keeps the argument of
        // Below above zero for periods under 8 ns. With a period of 1000 the jitter is 0 to 125,
        // so neighbouring stamps are at least 875 apart.
        const auto jitter = static_cast<std::uint64_t>(m_period / 8 + 1);
        for (std::int64_t& stamp : stamps) {
            stamp = m_next + static_cast<std::int64_t>(m_random.Below(jitter));
            m_next += m_period;
        }
        // The test on count keeps the unsigned subtraction from wrapping and the run inside the
        // block. With 1000 samples the run starts at 991 at the latest and ends at 998 at the
        // latest, so the last sample of a block is always a real one.
        if (count > kLongestGapRun && m_random.Below(kGapChance) == 0) {
            std::uint64_t first = m_random.Below(count - kLongestGapRun);
            std::uint64_t run = 1 + m_random.Below(kLongestGapRun);
            for (std::uint64_t i = first; i < first + run; ++i)
                stamps[i] |= DM::kGapFlag;
        }
        return stamps;
    }

private:
    Random m_random;
    // The instant of the next sample before jitter.
    std::int64_t m_next;
    std::int64_t m_period;
    std::uint64_t m_blocks = 0;
};

// A triangle wave with a random walk on top, in [-kAmplitude, kAmplitude],
// mapped onto the range of each numeric type: curves that look measured and
// compress as measured values do.
class Waveform {
public:
    // Each signal gets a half-wave of a different length, 1000 samples for number 0 and 1037 for
    // number 1, so the curves drift apart instead of rising and falling together.
    Waveform(std::uint64_t seed, std::uint32_t number)
        : m_random(seed), m_halfWave(1000 + 37 * static_cast<std::int64_t>(number)) {}

    std::int64_t Next() {
        std::int64_t phase = m_step++ % (2 * m_halfWave);
        std::int64_t rising = phase < m_halfWave ? phase : 2 * m_halfWave - phase;
        // Runs from -600'000 up to 600'000 and back. With a half-wave of 1000, step 250 gives (500
        // - 1000) * 600'000 / 1000 = -300'000. Multiplying before dividing keeps the slope smooth.
        std::int64_t triangle = (2 * rising - m_halfWave) * (kAmplitude * 6 / 10) / m_halfWave;
        m_walk += static_cast<std::int64_t>(m_random.Below(4001)) - 2000;
        // The walk moves by at most 2000 a step and is held to 400'000 either way. Added to the
        // triangle's 600'000 this reaches kAmplitude exactly, the range SampleBits depends on.
        m_walk = std::clamp<std::int64_t>(m_walk, -kAmplitude * 4 / 10, kAmplitude * 4 / 10);
        return triangle + m_walk;
    }

private:
    Random m_random;
    std::int64_t m_halfWave;  // samples
    std::int64_t m_step = 0;
    std::int64_t m_walk = 0;
};

// Appends the low size bytes of value, lowest first, whatever the byte order of the host: 0x1234
// in two bytes becomes 34 12. A negative number cast to 64 bits comes out right as well, because
// its low bytes are its two's complement form in the smaller size. The size must not exceed 8, or
// the shift would go past the width of the value.
void AppendLe(std::vector<std::uint8_t>& bytes, std::uint64_t value, std::uint32_t size) {
    for (std::uint32_t byte = 0; byte < size; ++byte)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * byte)));
}

// The bits of a floating-point value as an integer, for AppendLe to cut into bytes. A 4-byte float
// has to land in the low half of the result, which it does on a little-endian host.
template <class T>
std::uint64_t BitsOf(T value) {
    static_assert(sizeof(T) <= 8);
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(T));
    return bits;
}

// Two decimal digits a byte, the units in the low nibble of byte 0.
std::uint64_t PackedBcd(std::uint64_t number, std::uint32_t bytes, bool negative) {
    // Each turn takes two digits and drops them from the number: 1234 in two bytes gives 0x34 for
    // byte 0 and 0x12 for byte 1. Digits that do not fit are lost, so callers scale the number to
    // the size first.
    std::uint64_t bits = 0;
    for (std::uint32_t byte = 0; byte < bytes; ++byte, number /= 100)
        bits |= ((number % 10) | (number / 10 % 10) << 4) << (8 * byte);
    // The sign shares the top byte with the highest digit, which must therefore be small enough to
    // leave bit 7 clear. SampleBits keeps that digit zero by going no further than 999 in two
    // bytes and 9'999'999 in four: -999 becomes 0x8999.
    if (negative)
        bits |= std::uint64_t{0x80} << (8 * (bytes - 1));
    return bits;
}

// The signed forms: bit 7 of the top byte is the sign.
std::uint64_t SignedBcd(std::int64_t number, std::uint32_t bytes) {
    return PackedBcd(static_cast<std::uint64_t>(number < 0 ? -number : number), bytes, number < 0);
}

// A waveform value v in [-kAmplitude, kAmplitude] as a sample of the type.
std::uint64_t SampleBits(std::uint32_t typeId, std::int64_t v) {
    // The unsigned types use this shifted value, the signed ones v itself.
    const std::int64_t up = v + kAmplitude;  // 0 to 2 * kAmplitude
    // Each case scales by multiplying first and dividing last, since the other order would lose
    // nearly all of the precision. Negative results are cast to 64 bits and rely on AppendLe to
    // keep just the low bytes.
    switch (typeId) {
    case 0: return v > 0 ? 1 : 0;
    // Full scale maps onto 0 to 255; v = 0 gives 1'000'000 * 255 / 2'000'000 = 127.
    case 1: return static_cast<std::uint64_t>(up * 255 / (2 * kAmplitude));
    case 16: return static_cast<std::uint64_t>(v * 127 / kAmplitude);
    case 3: return static_cast<std::uint64_t>(up * 65535 / (2 * kAmplitude));
    case 7: return static_cast<std::uint64_t>(v * 32767 / kAmplitude);
    case 5: return static_cast<std::uint64_t>(1'000'000'000 + up);
    case 9: return static_cast<std::uint64_t>(v);
    case 11: return static_cast<std::uint64_t>(v / 10);  // ms
    // The factor carries the values up to about 2 * 10^12, so the upper half of the 64 bits is
    // used too.
    case 14: return static_cast<std::uint64_t>(up) * 1'000'003;
    case 15: return static_cast<std::uint64_t>(v * 1'000'003);
    case 10: return BitsOf(static_cast<float>(v) / 1000.0f);
    case 13: return BitsOf(static_cast<double>(v) / 1000.0);
    case 2: return PackedBcd(static_cast<std::uint64_t>(up * 9'999 / (2 * kAmplitude)), 2, false);
    case 4: return PackedBcd(static_cast<std::uint64_t>(up * 99'999'999 / (2 * kAmplitude)), 4, false);
    case 6: return SignedBcd(v * 999 / kAmplitude, 2);
    case 8: return SignedBcd(v * 9'999'999 / kAmplitude, 4);
    // The triangle alone peaks at 600'000, so the alarm is raised only near a crest and while the
    // random walk adds more than 250'000.
    case 12: return v > kAmplitude * 85 / 100 ? 1 : 0;
    // The added 1 in the divisor keeps the top value in range: 2'000'000 * 26 / 2'000'001 is 25,
    // the letter Z, where a plain 2'000'000 would give 26 and run past it. The next case does the
    // same with 24 letters.
    case 17: return static_cast<std::uint64_t>('A' + up * 26 / (2 * kAmplitude + 1));
    case 19: return static_cast<std::uint64_t>(0x391 + up * 24 / (2 * kAmplitude + 1));  // Greek capitals
    default: return 0;
    }
}

// Event texts of the string signal, some longer than 127 bytes so that their
// lengths take two bytes.
std::string EventText(Random& random, std::int64_t index) {
    // The degree sign's literal is split before the C, which is itself a hexadecimal digit and
    // would otherwise be read as part of the escape.
    static const std::array<const char*, 6> kEvents = {"state RUNNING", "state IDLE", "state FAULT",
                                                        "coolant 87.5 \xC2\xB0" "C", "door open", "door closed"};
    std::string text = kEvents[random.Below(kEvents.size())];
    // The running index makes each text of a signal different, even when the same event is drawn
    // again.
    text += " #" + std::to_string(index);
    // One text in eight on average grows by a space and 120 to 319 letters.
    if (random.Below(8) == 0)
        text += " " + std::string(120 + random.Below(200), 'x');
    return text;
}

void AppendUnits(std::string& bytes, std::uint32_t unit, std::uint32_t size) {
    for (std::uint32_t byte = 0; byte < size; ++byte)
        bytes.push_back(static_cast<char>(unit >> (8 * byte)));
}

// An event text as a sample of a varying-size demonstration type: UTF-16 or
// UTF-32 units, an address with its label, or a few raw bytes.
std::string VaryingSample(std::uint32_t typeId, Random& random, std::int64_t index) {
    // Drawn for every type, also for those that do not use the text, so the random stream moves on
    // in any case.
    std::string text = EventText(random, index);
    if (text.size() > 40)
        text.resize(40);  // the long texts are the events' own
    switch (typeId) {
    case 22:
    case 23: {
        std::string bytes;
        // Goes byte by byte, not character by character: the two UTF-8 bytes of a degree sign
        // become two bullets. The unsigned type matters, because a signed char above 0x7F would be
        // negative and pass the test for ASCII.
        for (unsigned char c : text)
            AppendUnits(bytes, c < 0x80 ? c : 0x2022, typeId == 22 ? 2 : 4);  // a bullet for the rest
        return bytes;
    }
    case 24: return "https://example.org/runs/" + std::to_string(index) + "|Run " + std::to_string(index);
    case 20: {
        std::string bytes;
        // 4 to 12 bytes; the count is drawn once, before the first byte.
        for (std::uint64_t i = 0, count = 4 + random.Below(9); i < count; ++i)
            bytes.push_back(static_cast<char>(random.Below(256)));
        return bytes;
    }
    default: return text;
    }
}

const SignalTexts* DemoTextsOf(std::uint32_t typeId) {
    for (const SignalTexts& texts : kDemoTexts)
        if (texts.typeId == typeId)
            return &texts;
    return nullptr;
}

// The codes for the sample values and for the stamps of a block. BlockForm takes them the other
// way round, time before data, so pass them by name.
struct Codecs {
    std::uint8_t data;
    std::uint8_t time;
};

// Zstd leaves the switch and meets the return below it, which gives every path a result, including
// a value outside the enumeration.
Codecs CodecsOf(TraceCodec codec) {
    switch (codec) {
    case TraceCodec::Zlib: return {DM::kCompressionZlib, DM::kCompressionTimeZlib};
    case TraceCodec::Snappy: return {DM::kCompressionSnappy, DM::kCompressionTimeSnappy};
    case TraceCodec::None: return {DM::kCompressionNone, DM::kCompressionNone};
    case TraceCodec::Zstd: break;
    }
    return {DM::kCompressionZstd, DM::kCompressionTimeZstd};
}

// Any signal sampled with its source, so ALARM and fixed-size demonstration types are kept here as
// well as the plain numeric ones. The writerIndex is what AddSignal returned, not the slot within
// the source.
struct NumericSignal {
    std::size_t writerIndex;
    NumericType type;
    Waveform waveform;
};

// All signals of a source share its one clock and thus have identical stamps, which is what allows
// them to share time blocks.
struct SourceSignals {
    Clock clock;
    std::vector<NumericSignal> numeric;  // the first owns the time blocks
};

// Good for one Run: the signal lists, clocks and summary start empty and are used up by it. It
// keeps a reference to the options, which must outlive it.
class Generation {
public:
    explicit Generation(const TraceGeneratorOptions& options) : m_options(options), m_codecs(CodecsOf(options.codec)) {}

    // Stops at the first failure and returns its result; the caller's summary is filled in only on
    // success.
    DM::StorageResult Run(const std::wstring& path, TraceSummary& summary) {
        if (DM::StorageResult created = m_writer.Create(path); created != DM::StorageResult::Ok)
            return created;
        // Comes before any block, because it yields the writer indices, clocks and random streams
        // that the blocks need.
        AddSignals();
        const std::int64_t blocks = BlockCount(m_options.samplesPerSignal);
        // Rounded up, so even the shortest trace has one event. With a factor of 16, 1000 values
        // go with 63 events.
        const std::int64_t stringSamples = (m_options.samplesPerSignal + kStringPeriodFactor - 1) / kStringPeriodFactor;
        const std::int64_t stringBlocks = BlockCount(stringSamples);
        // The bound rounds the blocks up to a whole number of event rounds. With a factor of 16,
        // 17 blocks of values need 2 blocks of events, written in turns 0 and 16; the loop runs to
        // 32, and the two tests inside make turns 17 to 31 do nothing.
        for (std::int64_t block = 0; block < std::max(blocks, stringBlocks * kStringPeriodFactor); ++block) {
            if (block < blocks)
                for (SourceSignals& source : m_sources)
                    if (DM::StorageResult written = WriteNumericBlocks(source, block); written != DM::StorageResult::Ok)
                        return written;
            // The events come less often: one block of them per 16 blocks of values.
            if (block % kStringPeriodFactor == 0 && block / kStringPeriodFactor < stringBlocks) {
                if (DM::StorageResult written = WriteStringBlock(block / kStringPeriodFactor, stringSamples);
                    written != DM::StorageResult::Ok)
                    return written;
                for (VaryingSignal& signal : m_varying)
                    if (DM::StorageResult written = WriteVaryingBlock(signal, block / kStringPeriodFactor,
                                                                      stringSamples);
                        written != DM::StorageResult::Ok)
                        return written;
            }
        }
        // The video's blocks follow all others in the file although their stamps begin at the
        // start of the trace.
        if (m_options.demo)
            if (DM::StorageResult written = WriteVideoBlocks(); written != DM::StorageResult::Ok)
                return written;
        if (DM::StorageResult closed = m_writer.Close(); closed != DM::StorageResult::Ok)
            return closed;
        // Has to wait for Close, as the video's name is put into the finished trace through its
        // path, not through the writer.
        if (m_options.demo)
            if (DM::StorageResult written = WriteVideoFile(path); written != DM::StorageResult::Ok)
                return written;
        summary = m_summary;
        // The 1 is the events signal; m_demoSignals counts the rest of a demonstration, video
        // included.
        summary.signals =
            static_cast<std::uint32_t>(m_options.numericSignals + m_options.alarmSignals + 1 + m_demoSignals);
        std::error_code error;
        // Measured last, so it includes the metadata added after closing. The overload with an
        // error code does not throw.
        summary.fileBytes = std::filesystem::file_size(platform::WideToNative(path), error);
        return DM::StorageResult::Ok;
    }

private:
    // Rounds up: 2500 samples in blocks of 1000 make 3 blocks.
    std::int64_t BlockCount(std::int64_t samples) const {
        return (samples + m_options.samplesPerBlock - 1) / m_options.samplesPerBlock;
    }
    // Full blocks except perhaps the last, which takes the remainder: block 2 of 2500 samples
    // holds 500. The block must be below BlockCount, since a negative remainder would turn into a
    // huge unsigned count.
    std::uint32_t SamplesInBlock(std::int64_t samples, std::int64_t block) const {
        return static_cast<std::uint32_t>(
            std::min<std::int64_t>(m_options.samplesPerBlock, samples - block * m_options.samplesPerBlock));
    }

    // The order of the steps fixes slots and names: numeric signals, ALARM signals, fixed-size
    // demonstration types, events, types of varying size, video. Each step takes the next free
    // slots of its source and works out its running number from the counts before it, so moving
    // one changes the traces or breaks the numbering.
    void AddSignals() {
        const std::int64_t period = m_options.samplePeriod;
        for (std::uint32_t s = 0; s < m_options.sources; ++s) {
            m_writer.AddSource(s, L"CAN " + std::to_wstring(s + 1));
            // The sources are sampled at instants of their own.
            std::int64_t phase = period * s / m_options.sources;
            // With a period of 1000 ns and four sources the first stamps lie near 0, 250, 500 and
            // 750 ns.
            m_sources.push_back({Clock(StreamSeed(m_options.seed, s), kFirstTime + phase, period), {}});
        }
        std::vector<std::uint16_t> nextSlot(m_options.sources, 0);
        std::span<const NumericType> types = GeneratedNumericTypes();
        // Sources and types are both dealt out in turn. With four sources, source 0 gets signals
        // 0, 4 and 8, that is DOUBLE, INT and BOOL, and then starts over.
        for (std::uint32_t n = 0; n < m_options.numericSignals; ++n) {
            const std::uint32_t s = n % m_options.sources;
            const NumericType& type = types[n % types.size()];
            std::wstring name = L"Signal " + std::to_wstring(n + 1) + L" (" + type.name + L")";
            std::size_t index = m_writer.AddSignal(s, nextSlot[s]++, name, type.id, type.size);
            m_sources[s].numeric.push_back({index, type, Waveform(StreamSeed(m_options.seed, 1000 + n), n)});
            // Numbers the signals within their type: of 12 types, signal 0 is the first DOUBLE and
            // signal 12 the second.
            Describe(index, type.id, n / static_cast<std::uint32_t>(types.size()) + 1);
        }
        AddAlarmSignals(nextSlot);
        if (m_options.demo)
            AddDemoFixedSignals(nextSlot);
        // Uses a slot of the first source but not its clock: events have their own stamps,
        // kStringPeriodFactor times as far apart.
        m_stringSignal = m_writer.AddSignal(0, nextSlot[0]++, L"Events (STR8)", kStringTypeId, DM::Signal::kVaryingSize);
        m_stringClock.emplace(StreamSeed(m_options.seed, 999), kFirstTime, period * kStringPeriodFactor);
        m_stringRandom.emplace(StreamSeed(m_options.seed, 998));
        if (m_options.demo) {
            m_writer.SetSignalTexts(m_stringSignal, L"Events", L"", L"State changes of the machine");
            AddDemoVaryingSignals(nextSlot);
            AddDemoVideoSignal(nextSlot);
        }
    }

    // A demonstration trace names each signal as a recording program does.
    void Describe(std::size_t index, std::uint32_t typeId, std::uint32_t number) {
        if (!m_options.demo)
            return;
        if (const SignalTexts* texts = DemoTextsOf(typeId))
            m_writer.SetSignalTexts(index, std::wstring(texts->symbol) + L" " + std::to_wstring(number), texts->unit,
                                    L"");
    }

    // The ALARM signals asked for, spread over the sources in turn after
    // their numeric signals and sampled with them.
    void AddAlarmSignals(std::vector<std::uint16_t>& nextSlot) {
        // Carries on the count of the numeric signals, and with it the turn of the sources. After
        // 10 numeric signals on four sources, the first ALARM signal goes to source 2 and is
        // called Signal 11.
        std::uint32_t n = m_options.numericSignals;
        for (std::uint32_t a = 0; a < m_options.alarmSignals; ++a) {
            const std::uint32_t s = n % m_options.sources;
            const NumericType& type = kAlarmType;
            std::wstring name = L"Signal " + std::to_wstring(++n) + L" (" + type.name + L")";
            std::size_t index = m_writer.AddSignal(s, nextSlot[s]++, name, type.id, type.size);
            m_sources[s].numeric.push_back({index, type, Waveform(StreamSeed(m_options.seed, 5000 + n), n)});
            Describe(index, type.id, a + 1);
        }
    }

    // Two of each further fixed-size type, spread over the sources in turn
    // after their numeric and alarm signals and sampled with them.
    void AddDemoFixedSignals(std::vector<std::uint16_t>& nextSlot) {
        std::uint32_t n = m_options.numericSignals + m_options.alarmSignals;
        // Runs through all types once before the second copy, so the two signals of a type do not
        // stand side by side.
        for (std::uint32_t copy = 1; copy <= kDemoSignalsPerType; ++copy) {
            for (const NumericType& type : kDemoFixedTypes) {
                const std::uint32_t s = n % m_options.sources;
                std::wstring name = L"Signal " + std::to_wstring(++n) + L" (" + type.name + L")";
                std::size_t index = m_writer.AddSignal(s, nextSlot[s]++, name, type.id, type.size);
                m_sources[s].numeric.push_back({index, type, Waveform(StreamSeed(m_options.seed, 2000 + n), n)});
                Describe(index, type.id, copy);
                ++m_demoSignals;
            }
        }
    }

    // Two of each further type of varying size on the first source, as
    // often as the events.
    void AddDemoVaryingSignals(std::vector<std::uint16_t>& nextSlot) {
        const std::int64_t period = m_options.samplePeriod * kStringPeriodFactor;
        // The events signal has no number in its name and is left out of this count.
        std::uint32_t n =
            m_options.numericSignals + m_options.alarmSignals + kDemoSignalsPerType * std::size(kDemoFixedTypes);
        for (std::uint32_t copy = 1; copy <= kDemoSignalsPerType; ++copy) {
            for (const NumericType& type : kDemoVaryingTypes) {
                std::wstring name = L"Signal " + std::to_wstring(++n) + L" (" + type.name + L")";
                std::size_t index = m_writer.AddSignal(0, nextSlot[0]++, name, type.id, DM::Signal::kVaryingSize);
                // Each signal has its own clock, so its jitter, pauses and placeholders differ
                // from those of the events despite the equal period.
                m_varying.push_back({index, type.id, Clock(StreamSeed(m_options.seed, 3000 + n), kFirstTime, period),
                                     Random(StreamSeed(m_options.seed, 4000 + n))});
                Describe(index, type.id, copy);
                ++m_demoSignals;
            }
        }
    }

    // The camera on the first source, one sample per frame of its video.
    void AddDemoVideoSignal(std::vector<std::uint16_t>& nextSlot) {
        const std::uint32_t n = m_options.numericSignals +
                                kDemoSignalsPerType * (std::size(kDemoFixedTypes) + std::size(kDemoVaryingTypes)) + 1;
        // Kept for WriteVideoFile, which finds the signal in the closed trace by source and slot,
        // where the writer's index is no longer of use.
        m_videoSlot = nextSlot[0]++;
        m_videoSignal = m_writer.AddSignal(0, m_videoSlot, L"Signal " + std::to_wstring(n) + L" (VIDEO)", kVideoTypeId,
                                           video_samples::kSampleSize);
        m_writer.SetSignalTexts(m_videoSignal, DemoTextsOf(kVideoTypeId)->symbol, L"", L"");
        ++m_demoSignals;
    }

    // Frame i of the video file at i / rate seconds, stamped as far from the
    // trace's start.
    DM::StorageResult WriteVideoBlocks() {
        const std::int64_t count = m_options.camera.Frames();
        const int rate = m_options.camera.framesPerSecond;
        for (std::int64_t block = 0; block < BlockCount(count); ++block) {
            std::vector<std::int64_t> stamps;
            std::vector<VideoFrameSample> frames;
            const std::int64_t first = block * m_options.samplesPerBlock;
            for (std::int64_t frame = first; frame < first + SamplesInBlock(count, block); ++frame) {
                // Computed from the frame number each time instead of adding a rounded step, so
                // rounding never builds up: at 30 frames a second frame 1 falls at 33'333'333 ns
                // and frame 3 at exactly 100'000'000.
                stamps.push_back(kFirstTime + frame * kNsPerSecond / rate);
                frames.push_back({1, static_cast<double>(frame) / rate});
            }
            std::vector<std::uint8_t> samples = EncodeVideoSamples(frames);
            m_summary.samples += static_cast<std::int64_t>(frames.size());
            m_summary.rawBytes += samples.size() + stamps.size() * DM::kStampSize;
            if (DM::StorageResult written = m_writer.AppendBlock(m_videoSignal, stamps, samples,
                                                                 BlockForm{false, m_codecs.time, m_codecs.data});
                written != DM::StorageResult::Ok)
                return written;
        }
        return DM::StorageResult::Ok;
    }

    // The video beside the closed trace, and its name in the video signal's
    // file list, relative to the trace's folder: the name's bytes as they are,
    // UTF-8 or not, as the viewer reads them.
    DM::StorageResult WriteVideoFile(const std::wstring& tracePath) {
        // Uses the same function that callers can ask for the video's path, so both agree on the
        // name.
        const std::filesystem::path video(platform::WideToNative(DemoVideoPath(tracePath, m_options.camera)));
        if (!WriteDemoVideo(video.string(), m_options.camera, nullptr))
            return DM::StorageResult::IoException;
        std::string list = "<VideoFileList><File>";
        // A file name may hold an ampersand, which would break the XML if left unescaped.
        DM::xml::AppendEscapedText(list, video.filename().string(), "\n");
        list += "</File></VideoFileList>";
        // Source 0 is where AddDemoVideoSignal put the signal; the two must stay in step.
        return WriteSignalMetaData(tracePath, 0, m_videoSlot, kVideoMetaDataKey, list);
    }

    // The owner's block, then the others': sharing its time block on even
    // block numbers, with equal own ones on odd numbers.
    DM::StorageResult WriteNumericBlocks(SourceSignals& source, std::int64_t block) {
        const std::uint32_t count = SamplesInBlock(m_options.samplesPerSignal, block);
        // Drawn once for the whole source, so every signal of the block gets the same stamps and
        // placeholders.
        std::vector<std::int64_t> stamps = source.clock.NextBlock(count);
        const BlockForm form{false, m_codecs.time, m_codecs.data};
        // The owner at index 0 has to be written first, because the others refer to its time block
        // of this round. A source without signals writes nothing.
        for (std::size_t k = 0; k < source.numeric.size(); ++k) {
            NumericSignal& signal = source.numeric[k];
            std::vector<std::uint8_t> samples = NumericSamples(signal, stamps);
            DM::StorageResult written =
                k > 0 && block % 2 == 0
                    ? m_writer.AppendBlockSharingTime(signal.writerIndex, source.numeric[0].writerIndex, samples,
                                                      m_codecs.data)
                    : m_writer.AppendBlock(signal.writerIndex, stamps, samples, form);
            if (written != DM::StorageResult::Ok)
                return written;
            m_summary.samples += count;
            // Counts the stamps for each signal even where the time block is shared: this is the
            // size before compression and sharing.
            m_summary.rawBytes += samples.size() + stamps.size() * DM::kStampSize;
        }
        return DM::StorageResult::Ok;
    }

    // Placeholder samples hold zero.
    std::vector<std::uint8_t> NumericSamples(NumericSignal& signal, const std::vector<std::int64_t>& stamps) {
        std::vector<std::uint8_t> samples;
        samples.reserve(stamps.size() * signal.type.size);
        for (std::int64_t stamp : stamps) {
            // The waveform moves on for placeholders too, so the curve continues after them as if
            // it had been sampled all along.
            std::int64_t value = signal.waveform.Next();
            AppendLe(samples, DM::IsGapStamp(stamp) ? 0 : SampleBits(signal.type.id, value), signal.type.size);
        }
        return samples;
    }

    DM::StorageResult WriteStringBlock(std::int64_t block, std::int64_t stringSamples) {
        const std::uint32_t count = SamplesInBlock(stringSamples, block);
        std::vector<std::int64_t> stamps = m_stringClock->NextBlock(count);
        std::vector<std::string> texts;
        for (std::uint32_t i = 0; i < count; ++i)
            texts.push_back(EventText(*m_stringRandom, block * m_options.samplesPerBlock + i));
        std::vector<std::uint8_t> samples = EncodeVaryingSamples(texts);
        m_summary.samples += count;
        m_summary.rawBytes += samples.size() + stamps.size() * DM::kStampSize;
        return m_writer.AppendBlock(m_stringSignal, stamps, samples, BlockForm{false, m_codecs.time, m_codecs.data});
    }

    // A signal with its own clock and random stream, so the order in which the signals of a round
    // are written does not affect their contents.
    struct VaryingSignal {
        std::size_t writerIndex;
        std::uint32_t typeId;
        Clock clock;
        Random random;
    };

    DM::StorageResult WriteVaryingBlock(VaryingSignal& signal, std::int64_t block, std::int64_t samplesPerSignal) {
        const std::uint32_t count = SamplesInBlock(samplesPerSignal, block);
        std::vector<std::int64_t> stamps = signal.clock.NextBlock(count);
        std::vector<std::string> samples;
        for (std::uint32_t i = 0; i < count; ++i)
            samples.push_back(VaryingSample(signal.typeId, signal.random, block * m_options.samplesPerBlock + i));
        std::vector<std::uint8_t> bytes = EncodeVaryingSamples(samples);
        m_summary.samples += count;
        m_summary.rawBytes += bytes.size() + stamps.size() * DM::kStampSize;
        return m_writer.AppendBlock(signal.writerIndex, stamps, bytes, BlockForm{false, m_codecs.time, m_codecs.data});
    }

    const TraceGeneratorOptions& m_options;
    const Codecs m_codecs;
    TraceFileWriter m_writer;
    std::vector<SourceSignals> m_sources;
    std::size_t m_stringSignal = 0;
    // Optional because Clock and Random cannot be built without a seed; AddSignals fills both
    // before the first block of events is written.
    std::optional<Clock> m_stringClock;
    std::optional<Random> m_stringRandom;
    std::vector<VaryingSignal> m_varying;  // the demonstration's further types of varying size
    std::size_t m_videoSignal = 0;  // of a demonstration
    std::uint16_t m_videoSlot = 0;
    // Signals beyond the numeric, ALARM and events ones.
    std::uint32_t m_demoSignals = 0;
    TraceSummary m_summary;
};

}  // namespace

// Matches the exact lower-case names; anything else gives no value, which leaves the error to the
// caller.
std::optional<TraceCodec> ParseTraceCodec(std::string_view name) {
    if (name == "zstd")
        return TraceCodec::Zstd;
    if (name == "zlib")
        return TraceCodec::Zlib;
    if (name == "snappy")
        return TraceCodec::Snappy;
    if (name == "none")
        return TraceCodec::None;
    return std::nullopt;
}

// The span refers to a constant table and stays valid for the whole run of the program.
std::span<const NumericType> GeneratedNumericTypes() { return kNumericTypes; }

// Swaps the trace's extension for that of the container, so the video lies in the same folder:
// demo.xyz with an mp4 camera gives demo.mp4. An unknown container falls back to .mkv here, though
// CheckOptions refuses it.
std::wstring DemoVideoPath(const std::wstring& tracePath, const DemoCamera& camera) {
    const char* extension = DemoVideoExtension(camera.container);
    std::filesystem::path path(platform::WideToNative(tracePath));
    path.replace_extension(extension != nullptr ? extension : ".mkv");
    return platform::NativeToWide(path.native());
}

// Returns the message for the first rule broken, or an empty string if the options will do. The
// camera is checked even when no demonstration is asked for.
std::string CheckOptions(const TraceGeneratorOptions& options) {
    if (options.sources < 1 || options.sources > kMaxSources)
        return "sources must be 1 to 16";
    // The sum is taken in 64 bits so that two large counts cannot wrap round to a small one. The
    // division relies on the test of sources above.
    if (options.numericSignals < 1 ||
        (std::uint64_t{options.numericSignals} + options.alarmSignals) / options.sources >= kMaxSignalsPerSource)
        return "signals must be at least 1 and fit the sources' signal slots";
    if (options.samplesPerSignal < 1)
        return "samples per signal must be at least 1";
    if (options.samplePeriod < 1)
        return "the sample period must be at least 1 ns";
    if (options.samplesPerBlock < 1 || options.samplesPerBlock > 1'000'000)
        return "samples per block must be 1 to 1000000";
    // The string signal's instants, pauses included, end last: they must stay
    // below the largest time.
    const long double blocks = static_cast<long double>(options.samplesPerSignal) / options.samplesPerBlock + 1;
    // An upper estimate with the longest pause in every block, in long double because the product
    // could overflow 64-bit integers. A million samples at 1 ms in blocks of 1000, with a factor
    // of 16, give 2'001'000 * 1 ms * 17, about 9.4 hours.
    const long double span = (static_cast<long double>(options.samplesPerSignal) + blocks * kLongestPause) *
                             options.samplePeriod * (kStringPeriodFactor + 1);
    if (span >= static_cast<long double>(DM::kMaxTime - kFirstTime))
        return "samples times period reach beyond the largest time";
    if (DemoVideoExtension(options.camera.container) == nullptr)
        return "the camera's container must be matroska, mp4 or avi";
    if (options.camera.bFrames < 0 || options.camera.bFrames > kMaxCameraBFrames)
        return "the camera's B-frames must be 0 to 16";
    if (options.camera.keyFrameInterval < 1)
        return "the camera's key-frame interval must be at least 1";
    if (options.camera.width < kMinCameraSide || options.camera.height < kMinCameraSide || options.camera.width % 2 != 0 ||
        options.camera.height % 2 != 0 || !platform::media::FrameSizeAllowed(options.camera.width, options.camera.height))
        return "the camera's size must be even, 16 pixels a side or more and one the viewer decodes";
    if (options.camera.framesPerSecond < 1 || options.camera.framesPerSecond > kMaxCameraRate)
        return "the camera's rate must be 1 to 120 frames a second";
    if (options.camera.seconds < 1 || options.camera.seconds > kMaxCameraSeconds)
        return "the camera's length must be 1 to 3600 seconds";
    if (options.camera.grain < 0 || options.camera.grain > 255)
        return "the camera's grain must be 0 to 255";
    if (options.camera.megabitsPerSecond < 0 || options.camera.megabitsPerSecond > kMaxCameraMegabits)
        return "the camera's bit rate must be 0 to 1000 Mbit/s";
    return {};
}

DM::StorageResult GenerateTrace(const std::wstring& path, const TraceGeneratorOptions& options,
                                TraceSummary* summary) {
    // Checked here as well, so a caller that skipped CheckOptions gets InvalidCall before any file
    // is created.
    if (!CheckOptions(options).empty())
        return DM::StorageResult::InvalidCall;
    // Run needs somewhere to put its summary even if the caller passed null.
    TraceSummary ignored;
    return Generation(options).Run(path, summary != nullptr ? *summary : ignored);
}

}  // namespace tools

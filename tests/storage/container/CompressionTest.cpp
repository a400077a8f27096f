#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "storage/container/ContainerChecksum.h"
#include "tests/storage/AllCodecs.h"

namespace compression_test {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint64_t kFlag = 1ull << 62;
constexpr std::uint64_t kSecond = 1'000'000'000;

// A recording's time block: 12-byte head, then stamps one to two seconds
// apart with now and then a flagged one.
Bytes RecordedTimeBlock(std::size_t count) {
    std::vector<std::uint64_t> stamps;
    std::uint64_t time = 1'700'000'000 * kSecond;
    for (std::size_t i = 0; i < count; ++i) {
        time += (i % 7 == 3) ? 2 * kSecond : 1'000'000 + (i * 7919) % 5000;
        stamps.push_back(i % 11 == 5 ? time | kFlag : time);
    }
    return test::MakeTimeBlock({42, 0, 0}, stamps);
}

Bytes Encode(DM::ICompression& codec, const Bytes& raw) {
    Bytes stored(codec.GetMaxCompressedSize(static_cast<std::uint32_t>(raw.size())));
    std::uint32_t size = codec.Compress(stored.data(), static_cast<std::uint32_t>(stored.size()), raw.data(),
                                        static_cast<std::uint32_t>(raw.size()));
    stored.resize(size);
    return stored;
}

bool Decode(DM::ICompression& codec, const Bytes& stored, std::uint32_t rawSize, Bytes& raw) {
    raw.assign(rawSize, 0xEE);
    return codec.Decompress(raw.data(), rawSize, stored.data(), static_cast<std::uint32_t>(stored.size()));
}

// The coded stream of the time compression: compressed over zlib, then
// unpacked with plain zlib.
Bytes TimeCoded(const Bytes& block) {
    DM::TimeCompression codec(DM::kCompressionTimeZlib, -1);
    Bytes stored = Encode(codec, block);
    Bytes coded(block.size());
    uLongf length = coded.size();
    EXPECT_EQ(uncompress(coded.data(), &length, stored.data(), stored.size()), Z_OK);
    coded.resize(length);
    return coded;
}

Bytes Words(const std::vector<std::uint32_t>& words) {
    Bytes bytes(4 * words.size());
    for (std::size_t i = 0; i < words.size(); ++i)
        DM::StoreLe32(bytes.data() + 4 * i, words[i]);
    return bytes;
}

TEST(Compression, EveryCodecRoundTripsAndBoundsItsSizes) {
    const Bytes inputs[] = {
        RecordedTimeBlock(2000),
        test::MakeTimeBlock({0, 9, 9, 9}, std::vector<std::uint64_t>(100'000, 5 * kSecond)),  // 800 KB, one word each
        test::MakeTimeBlock({1, 2, 3}, {}),
    };
    test::AllCodecs codecs;
    for (std::uint8_t id = 0; id <= 6; ++id) {
        for (const Bytes& raw : inputs) {
            SCOPED_TRACE("compression id " + std::to_string(id) + ", " + std::to_string(raw.size()) + " bytes");
            DM::ICompression& codec = *codecs.ById(id);
            Bytes stored = Encode(codec, raw);
            ASSERT_FALSE(stored.empty());
            Bytes decoded;
            ASSERT_TRUE(Decode(codec, stored, static_cast<std::uint32_t>(raw.size()), decoded));
            EXPECT_EQ(decoded, raw);
            EXPECT_GE(codec.GetMaxDecompressedSize(stored.data(), static_cast<std::uint32_t>(stored.size())),
                      raw.size());
        }
    }
}

TEST(Compression, StoredFormsMatchTheirLibrariesAndTrailers) {
    test::AllCodecs codecs;
    Bytes raw = RecordedTimeBlock(300);
    auto rawSize = static_cast<std::uint32_t>(raw.size());

    EXPECT_EQ(Encode(codecs.none, raw), raw);

    // zlib: exactly what compress2 makes at the default level, nothing after it.
    Bytes zlibStream(compressBound(rawSize));
    uLongf zlibLength = zlibStream.size();
    ASSERT_EQ(compress2(zlibStream.data(), &zlibLength, raw.data(), rawSize, Z_DEFAULT_COMPRESSION), Z_OK);
    zlibStream.resize(zlibLength);
    EXPECT_EQ(Encode(codecs.zlib, raw), zlibStream);

    // Snappy and Zstandard end with the checksum of the bytes before it.
    for (DM::ICompression* codec : {codecs.ById(3), codecs.ById(4), codecs.ById(5), codecs.ById(6)}) {
        Bytes stored = Encode(*codec, raw);
        std::uint32_t bodySize = static_cast<std::uint32_t>(stored.size()) - 4;
        EXPECT_EQ(DM::LoadLe32(stored.data() + bodySize), DM::ContainerChecksum(stored.data(), bodySize));
    }
}

TEST(Compression, ContainerChecksumStartsBothSumsAtZero) {
    const std::uint8_t bytes[] = {1, 2, 3};
    // Sums from 0: a = 1+2+3 = 6, b = 1+3+6 = 10.
    EXPECT_EQ(DM::ContainerChecksum(bytes, 3), (10u << 16) | 6u);
    EXPECT_EQ(DM::ContainerChecksum(bytes, 0), 0u);
    EXPECT_EQ(DM::ContainerChecksum(nullptr, 0), 0u);
}

// The vectorised checksum must give zlib's adler32 seeded with 0 for every
// length and alignment: around the vector widths, around 5552 bytes (where
// the sums must be reduced before they overflow) and for all-0xFF bytes,
// which drive both sums highest.
TEST(Compression, ContainerChecksumMatchesZlibSeededWithZero) {
    Bytes patterned(300'000);
    for (std::size_t i = 0; i < patterned.size(); ++i)
        patterned[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
    const Bytes saturated(300'000, 0xFF);
    const std::uint32_t lengths[] = {1, 15, 16, 17, 31, 32, 33, 63, 64, 65, 5551, 5552, 5553, 11104, 65536, 299'990};
    for (const Bytes* bytes : {static_cast<const Bytes*>(&patterned), &saturated}) {
        for (std::uint32_t length : lengths) {
            for (std::uint32_t skew : {0u, 1u, 7u}) {
                SCOPED_TRACE("length " + std::to_string(length) + ", skew " + std::to_string(skew));
                const std::uint8_t* start = bytes->data() + skew;
                EXPECT_EQ(DM::ContainerChecksum(start, length), adler32(0, start, length));
            }
        }
    }
}

TEST(Compression, DamagedPayloadsAndWrongRawSizesAreRejected) {
    test::AllCodecs codecs;
    Bytes raw = RecordedTimeBlock(500);
    auto rawSize = static_cast<std::uint32_t>(raw.size());
    for (std::uint8_t id = 0; id <= 6; ++id) {
        SCOPED_TRACE("compression id " + std::to_string(id));
        DM::ICompression& codec = *codecs.ById(id);
        Bytes stored = Encode(codec, raw);
        Bytes decoded;
        EXPECT_FALSE(Decode(codec, stored, rawSize - 8, decoded));
        EXPECT_FALSE(Decode(codec, stored, rawSize + 8, decoded));
        EXPECT_FALSE(Decode(codec, stored, rawSize + 1, decoded));
        if (id >= 3) {  // Snappy and Zstandard carry a trailer; zlib relies on its own check
            for (std::size_t at : {std::size_t{0}, stored.size() / 2, stored.size() - 1}) {
                Bytes damaged = stored;
                damaged[at] ^= 0x10;
                EXPECT_FALSE(Decode(codec, damaged, rawSize, decoded)) << "byte " << at;
            }
        }
    }
}

TEST(Compression, ASmallCapacityFailsInsteadOfOverrunning) {
    test::AllCodecs codecs;
    Bytes raw = RecordedTimeBlock(200);
    for (std::uint8_t id = 0; id <= 6; ++id) {
        Bytes stored(16);
        EXPECT_EQ(codecs.ById(id)->Compress(stored.data(), 16, raw.data(), static_cast<std::uint32_t>(raw.size())),
                  0u)
            << "compression id " << int(id);
    }
}

TEST(TimeCompression, CodesEachStepInOneOrTwoWords) {
    const std::uint64_t s0 = 0x1'0000'0000;  // above 0x3FFFFFFF from 0: two words
    const std::uint64_t stamps[] = {
        s0,
        s0,                              // equal: one word
        0x1'3FFF'FFFF,                   // 0x3FFFFFFF later: one word
        0x1'7FFF'FFFF,                   // 0x40000000 later: two words
        0x1'7FFF'FFFE,                   // backwards: two words
        0x1'8000'0003 | kFlag,           // flagged, 5 later: one word with bit 30
        0x1'8000'000A,                   // 7 later, the flag is no part of the step
        0x1'C000'000A | kFlag,           // flagged, 0x40000000 later: two words, bit 30 in the upper
        0x1'C000'000B,                   // 1 later
    };
    Bytes block = test::MakeTimeBlock({7, 0x11, 0x22}, std::vector<std::uint64_t>(std::begin(stamps), std::end(stamps)));
    Bytes expected = Words({7, 0x11, 0x22,                      // head, unchanged
                            0x00000001, 0x00000000, 0x80000000, 0xBFFFFFFF, 0x00000001, 0x7FFFFFFF,
                            0x00000001, 0x7FFFFFFE, 0xC0000005, 0x80000007, 0x40000001, 0xC000000A,
                            0x80000001});
    EXPECT_EQ(TimeCoded(block), expected);

    // A 16-byte head (first u32 0) and a first stamp close to 0: one word.
    EXPECT_EQ(TimeCoded(test::MakeTimeBlock({0, 1, 2, 3}, {1000})), Words({0, 1, 2, 3, 0x800003E8}));
}

TEST(TimeCompression, RefusesWhatItCannotCodeOrDecode) {
    test::AllCodecs codecs;
    struct Case {
        const char* what;
        Bytes block;
    };
    Bytes headOnly16 = test::MakeTimeBlock({0, 1, 2, 3}, {});
    const Case unencodable[] = {
        {"shorter than a head", Bytes(11, 1)},
        {"16-byte head cut to 15 bytes", Bytes(headOnly16.begin(), headOnly16.end() - 1)},
        {"stamps not a multiple of 8 bytes", [] {
             Bytes b = test::MakeTimeBlock({1, 2, 3}, {5, 6});
             b.pop_back();
             return b;
         }()},
        {"stamp with bit 63 set", test::MakeTimeBlock({1, 2, 3}, {5, 0x8000'0000'0000'0005})},
    };
    for (std::uint8_t id : {2, 4, 6}) {
        for (const Case& c : unencodable) {
            Bytes stored(codecs.ById(id)->GetMaxCompressedSize(static_cast<std::uint32_t>(c.block.size())) + 64);
            EXPECT_EQ(codecs.ById(id)->Compress(stored.data(), static_cast<std::uint32_t>(stored.size()),
                                                c.block.data(), static_cast<std::uint32_t>(c.block.size())),
                      0u)
                << c.what << ", compression id " << int(id);
        }
    }

    // A coded stream of 15 bytes whose first u32 is 0 (a 16-byte head cut
    // short) does not decode.
    Bytes coded(15, 0);
    coded[4] = 1;
    Bytes stored(compressBound(coded.size()));
    uLongf length = stored.size();
    ASSERT_EQ(compress2(stored.data(), &length, coded.data(), coded.size(), Z_DEFAULT_COMPRESSION), Z_OK);
    stored.resize(length);
    Bytes decoded;
    EXPECT_FALSE(Decode(codecs.timeZlib, stored, 15, decoded));
    EXPECT_FALSE(Decode(codecs.timeZlib, stored, 16, decoded));
}

// The stamps of a coded stream (after a 12-byte head) by the rule, one form at
// a time; empty when the stream does not decode.
std::optional<std::vector<std::uint64_t>> StampsByTheRule(const std::vector<std::uint32_t>& words) {
    std::vector<std::uint64_t> stamps;
    std::uint64_t prev = 0;
    for (std::size_t i = 3; i < words.size(); ++i) {
        std::uint64_t stamp;
        if (words[i] & 0x80000000u) {
            stamp = prev + (words[i] & 0x3FFFFFFFu);
            if (words[i] & 0x40000000u)
                stamp |= kFlag;
        } else {
            if (i + 1 == words.size())
                return std::nullopt;  // a two-word form cut short
            stamp = (std::uint64_t{words[i]} << 32) | words[i + 1];
            ++i;
        }
        stamps.push_back(stamp);
        prev = stamp & ~kFlag;
    }
    return stamps;
}

// Coded streams of every mix of forms (runs of one-word steps of each length,
// two-word forms and flags at every place in a run, steps that carry a time
// into the flag bit, a two-word form cut short) decode as the rule decodes
// them, one form at a time.
TEST(TimeCompression, DecodesEveryMixOfFormsAsTheRuleDoes) {
    test::AllCodecs codecs;
    std::mt19937 random(143);
    for (int round = 0; round < 400; ++round) {
        const int twoWordOdds = 1 + round % 9;  // one form in twoWordOdds, or none with 9
        const bool nearTheTop = round % 5 == 4;  // times close to where bit 62 begins
        std::vector<std::uint32_t> words = {7, 0, 0};
        const int forms = static_cast<int>(random() % 70);
        for (int f = 0; f < forms; ++f) {
            if (twoWordOdds < 9 && random() % twoWordOdds == 0) {
                words.push_back(nearTheTop ? 0x3FFFFFFFu : random() & 0x7FFFFFFFu);
                words.push_back(nearTheTop ? 0xF0000000u + (random() & 0xFFFF) : random());
            } else {
                std::uint32_t step = nearTheTop ? random() & 0x3FFFFFFFu : random() % 2'000'000;
                words.push_back(0x80000000u | step | (random() % 13 == 0 ? 0x40000000u : 0));
            }
        }
        if (round % 7 == 6)
            words.push_back(0x00000001u);  // a two-word form without its second word
        SCOPED_TRACE("round " + std::to_string(round));
        const std::optional<std::vector<std::uint64_t>> expected = StampsByTheRule(words);
        const std::size_t stamps = expected ? expected->size() : (words.size() - 3);
        const auto rawSize = static_cast<std::uint32_t>(12 + 8 * stamps);
        Bytes coded = Words(words);
        Bytes stored(compressBound(coded.size()));
        uLongf length = stored.size();
        ASSERT_EQ(compress2(stored.data(), &length, coded.data(), coded.size(), Z_DEFAULT_COMPRESSION), Z_OK);
        stored.resize(length);
        Bytes decoded;
        const bool decodes = Decode(codecs.timeZlib, stored, rawSize, decoded);
        ASSERT_EQ(decodes, expected.has_value());
        if (decodes)
            EXPECT_EQ(decoded, test::MakeTimeBlock({7, 0, 0}, *expected));
    }
}

TEST(TimeCompression, HeadWithoutStampsCodesToItself) {
    test::AllCodecs codecs;
    Bytes block = test::MakeTimeBlock({9, 8, 7}, {});
    EXPECT_EQ(TimeCoded(block), block);
    for (std::uint8_t id : {2, 4, 6}) {
        Bytes decoded;
        ASSERT_TRUE(Decode(*codecs.ById(id), Encode(*codecs.ById(id), block), 12, decoded));
        EXPECT_EQ(decoded, block);
    }
}

TEST(TimeCompression, AnInvalidInnerTypeFailsEveryOperation) {
    DM::TimeCompression codec(7, 0);
    Bytes block = test::MakeTimeBlock({1, 2, 3}, {4});
    Bytes out(256);
    EXPECT_EQ(codec.GetMaxCompressedSize(20), 0u);
    EXPECT_EQ(codec.Compress(out.data(), 256, block.data(), 20), 0u);
    EXPECT_FALSE(codec.Decompress(out.data(), 20, block.data(), 20));
    EXPECT_EQ(codec.GetMaxDecompressedSize(block.data(), 20), 0u);
}

}  // namespace

}  // namespace compression_test

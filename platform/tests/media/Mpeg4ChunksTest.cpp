// The headers of MPEG-4 Part 2 chunks as the AVI slots read them, made bit
// by bit here: well-formed ones read as written, and damaged or forged ones
// (as a broken camera or an attacker would write them) read within bounds:
// no more pictures than a chunk can mean, no count of seconds beyond the
// chunk's own bits, and no clock without a layer that gives one.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/media/internal/avi_slots.h"
#include "platform/media/internal/mpeg4_chunks.h"

namespace platform_mpeg4_chunks_test {

namespace {

using platform::media::AviSlots;
using platform::media::Mpeg4Chunk;
using platform::media::Mpeg4CodingType;
using platform::media::Mpeg4Layer;
using platform::media::ReadMpeg4Chunk;

// Bits written most significant first, after a start code each.
class Bits {
public:
    Bits& StartCode(uint8_t code) {
        Align();
        m_bytes.insert(m_bytes.end(), {0, 0, 1, code});
        return *this;
    }
    Bits& Put(uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            m_current = static_cast<uint8_t>(m_current << 1 | ((value >> i) & 1));
            if (++m_used == 8)
                Flush();
        }
        return *this;
    }
    Bits& Bytes(size_t count, uint8_t byte) {
        Align();
        m_bytes.insert(m_bytes.end(), count, byte);
        return *this;
    }
    std::vector<uint8_t> Done() {
        Align();
        return m_bytes;
    }

private:
    void Flush() {
        m_bytes.push_back(m_current);
        m_current = 0;
        m_used = 0;
    }
    void Align() {
        if (m_used > 0)
            Put(0, 8 - m_used);
    }
    std::vector<uint8_t> m_bytes;
    uint8_t m_current = 0;
    int m_used = 0;
};

// A video object layer of ticksPerSecond (5 bits of ticks at 25), and
// with fixed ticks a frame where given.
Bits& Layer(Bits& bits, uint32_t ticksPerSecond, uint32_t fixedTicks = 0) {
    int incrementBits = 1;
    while (incrementBits < 16 && (uint32_t{1} << incrementBits) < ticksPerSecond)
        ++incrementBits;
    bits.StartCode(0x20).Put(0, 1).Put(1, 8).Put(0, 1).Put(1, 4).Put(0, 1).Put(0, 2).Put(1, 1);
    bits.Put(ticksPerSecond, 16).Put(1, 1).Put(fixedTicks ? 1 : 0, 1);
    if (fixedTicks)
        bits.Put(fixedTicks, incrementBits);
    return bits.Put(1, 1);
}

// A picture of type (0 I, 1 P, 2 B) at seconds on from the time base and ticks, coded or a placeholder.
Bits& Picture(Bits& bits, uint32_t type, int seconds, uint32_t ticks, int incrementBits, bool coded = true) {
    bits.StartCode(0xB6).Put(type, 2);
    for (int i = 0; i < seconds; ++i)
        bits.Put(1, 1);
    bits.Put(0, 1).Put(1, 1).Put(ticks, incrementBits).Put(1, 1).Put(coded ? 1 : 0, 1);
    return bits.Bytes(16, 0x55);  // macroblocks
}

TEST(Mpeg4Chunks, HeadersReadAsWrittenAndDamagedOnesWithinBounds) {
    Bits packedBits;
    Layer(packedBits, 30000, 1001);
    Picture(packedBits, 1, 1, 2002, 15);
    Picture(packedBits, 2, 0, 29029, 15);
    Mpeg4Layer layer;
    const std::vector<uint8_t> packed = packedBits.Done();
    const Mpeg4Chunk chunk = ReadMpeg4Chunk(packed.data(), packed.size(), layer);
    EXPECT_EQ(layer.ticksPerSecond, 30000);
    EXPECT_EQ(layer.incrementBits, 15);
    EXPECT_EQ(layer.ticksPerFrame, 1001);
    ASSERT_EQ(chunk.vops.size(), 2u);
    EXPECT_EQ(chunk.vops[0].type, Mpeg4CodingType::Predicted);
    EXPECT_EQ(chunk.vops[0].seconds, 1);
    EXPECT_EQ(chunk.vops[0].ticks, 2002);
    EXPECT_EQ(chunk.vops[1].type, Mpeg4CodingType::Bidirectional);
    EXPECT_EQ(chunk.vops[1].ticks, 29029);
    EXPECT_EQ(chunk.vops[0].end, chunk.vops[1].offset);

    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        size_t vops;       // pictures read
        bool timed;        // the first one's time read
        int64_t seconds;   // its seconds, at most
    } damaged[] = {
        {"a layer of no ticks a second: no clock",
         [] {
             Bits b;
             Layer(b, 0);
             Picture(b, 0, 0, 0, 1);
             return b.Done();
         }(),
         1, false, 0},
        {"seconds that run to the chunk's end: counted to its bits",
         [] {
             Bits b;
             Layer(b, 25);
             b.StartCode(0xB6).Put(1, 2).Put(0x3F, 6).Bytes(4096, 0xFF);
             return b.Done();
         }(),
         1, false, 4097 * 8},
        {"a picture's header cut after its type", Bits().StartCode(0xB6).Put(2, 2).Done(), 1, false, 0},
        {"a start code at the very end", Bits().Bytes(8, 0x55).StartCode(0xB6).Done(), 0, false, 0},
        {"thousands of pictures: as many as a chunk can mean",
         [] {
             Bits b;
             Layer(b, 25);
             for (int i = 0; i < 5000; ++i)
                 Picture(b, 1, 0, 1, 5);
             return b.Done();
         }(),
         platform::media::kMostVopsInAChunk, true, 0},
    };
    for (const auto& c : damaged) {
        SCOPED_TRACE(c.name);
        Mpeg4Layer none;
        const Mpeg4Chunk read = ReadMpeg4Chunk(c.bytes.data(), c.bytes.size(), none);
        ASSERT_EQ(read.vops.size(), c.vops);
        if (c.vops == 0)
            continue;
        EXPECT_EQ(read.vops[0].timed, c.timed);
        EXPECT_LE(read.vops[0].seconds, c.seconds);
        EXPECT_LE(read.vops[0].end, c.bytes.size());
    }
}

// A stream whose clock is forged (seconds by the million, times back and
// forth, a layer of one tick a second) still gives each frame a slot: none
// past the ends of int64_t, and the decoding goes on.
TEST(Mpeg4Chunks, AForgedClockGivesEachFrameASlotWithinBounds) {
    AviSlots slots;
    Mpeg4Layer layer;
    layer.ticksPerSecond = 1;
    layer.incrementBits = 1;
    slots.SetStream(AviSlots::Stream::Mpeg4AsCoded, true, layer, 1, 25);
    slots.AddEmptyChunks(1, 1000000, 1000000);
    slots.AddEmptyChunks(INT64_MAX - 10, 10, 3);
    for (int64_t slot = 0; slot < 200; ++slot) {
        Bits b;
        Picture(b, slot % 3 == 0 ? 0 : slot % 3, static_cast<int>((slot * 7919) % 3000), slot % 2, 1);
        if (slot % 5 == 0)
            b.Bytes(4096, 0xFF);
        const std::vector<uint8_t> bytes = b.Done();
        const int64_t at = slot * (INT64_MAX / 256);
        slots.Sent(at, bytes.data(), bytes.size());
        const std::optional<int64_t> shown = slots.Shown(at, at, 1);
        ASSERT_TRUE(shown.has_value());
    }
    EXPECT_TRUE(slots.End(1).has_value());
}

}  // namespace

}  // namespace platform_mpeg4_chunks_test

#include "platform/media/internal/decoder_turns.h"
#include "platform/media/reader_turn.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace platform::media {

namespace {

// A refused reader counts as waiting this long; its owner tries again well
// within it while it still wants a frame.
constexpr std::chrono::milliseconds kReaderWaits{1000};

struct Turns {
    std::mutex mutex;  // guards the fields below; nothing else is taken under it
    int players = 0;
    std::vector<std::weak_ptr<PreemptibleDecoder>> readers;
    std::chrono::steady_clock::time_point readerRefused{};
};

Turns& TheTurns() {
    static Turns turns;
    return turns;
}

// The caller holds the lock. A player holds the turn: the reader is refused,
// and counts as waiting from now.
bool RefusedWhilePlaying(Turns& turns) {
    if (turns.players == 0)
        return false;
    turns.readerRefused = std::chrono::steady_clock::now();
    return true;
}

}  // namespace

void TakePlaybackTurn() {
    Turns& turns = TheTurns();
    std::vector<std::weak_ptr<PreemptibleDecoder>> readers;
    {
        std::lock_guard lock(turns.mutex);
        ++turns.players;
        readers.swap(turns.readers);
    }
    // Outside the lock: a reader stopping may end its turn.
    for (const std::weak_ptr<PreemptibleDecoder>& weak : readers)
        if (const std::shared_ptr<PreemptibleDecoder> reader = weak.lock())
            reader->Preempt();
}

void EndPlaybackTurn() {
    Turns& turns = TheTurns();
    std::lock_guard lock(turns.mutex);
    turns.players = std::max(0, turns.players - 1);
}

bool TakeReaderTurn(const std::shared_ptr<PreemptibleDecoder>& reader) {
    Turns& turns = TheTurns();
    std::lock_guard lock(turns.mutex);
    if (RefusedWhilePlaying(turns))
        return false;
    turns.readers.push_back(reader);
    turns.readerRefused = {};
    return true;
}

void EndReaderTurn(const PreemptibleDecoder* reader) {
    Turns& turns = TheTurns();
    std::lock_guard lock(turns.mutex);
    std::erase_if(turns.readers, [reader](const std::weak_ptr<PreemptibleDecoder>& weak) {
        const std::shared_ptr<PreemptibleDecoder> held = weak.lock();
        return !held || held.get() == reader;
    });
}

bool ReaderTurnFree(int width, int height) {
    if (!TakesTurns(width, height))
        return true;
    Turns& turns = TheTurns();
    std::lock_guard lock(turns.mutex);
    return !RefusedWhilePlaying(turns);
}

bool ReaderWaits() {
    Turns& turns = TheTurns();
    std::lock_guard lock(turns.mutex);
    return turns.readerRefused != std::chrono::steady_clock::time_point{} &&
           std::chrono::steady_clock::now() - turns.readerRefused < kReaderWaits;
}

}  // namespace platform::media

// BlockReadIntent is what a thread's sample reads mean to the block cache,
// set for a stretch of the thread's work by a BlockReadIntentScope. Blocks
// that a reader passes through once (a scan for value ranges, a whole read,
// an export) leave the cache soon and hand their memory to the next loads,
// so that the pass takes no fresh memory; the blocks of what is on show stay,
// since it is drawn again.
#pragma once

namespace DM {

enum class BlockReadIntent {
    // The cache judges by use: a block counts as read once until it is
    // locked again, or loaded again soon after it left.
    Automatic,
    // Read once on the way through: a block loaded or locked meanwhile counts
    // as read once whatever happened to it before, unless it is in use.
    PassThrough,
    // Read for something that will be read again: every block loaded or
    // locked meanwhile is in use.
    Keep,
};

namespace internal {
inline thread_local BlockReadIntent t_blockReadIntent = BlockReadIntent::Automatic;
}

// The calling thread's intent.
inline BlockReadIntent CurrentBlockReadIntent() { return internal::t_blockReadIntent; }

// Sets the calling thread's intent for its lifetime, and the one before
// again at its end. Scopes nest.
class BlockReadIntentScope {
public:
    explicit BlockReadIntentScope(BlockReadIntent intent) : m_before(internal::t_blockReadIntent) {
        internal::t_blockReadIntent = intent;
    }
    ~BlockReadIntentScope() { internal::t_blockReadIntent = m_before; }
    BlockReadIntentScope(const BlockReadIntentScope&) = delete;
    BlockReadIntentScope& operator=(const BlockReadIntentScope&) = delete;

private:
    BlockReadIntent m_before;
};

}  // namespace DM

// BitmapCache keeps the curve bitmaps of one curve panel between paints: one
// bitmap in use per key (the row's doc::Signal) and a free pool of bitmaps
// waiting to be reused by exact size or deleted. Bitmaps are at least as wide
// as the widest monitor, so a change of window width rarely costs one.
//
// A bitmap in use also knows which of its columns still wait for a task
// (none once one was handed out). After a scroll by whole pixels a bitmap can
// move its picture along (ScrollAll): only the columns that came into view,
// with any the last task did not finish, then wait for a task.
//
// A finished bitmap can also be kept for showing after its curve went stale
// (any other scroll): it stays, with the time at its left edge, until the
// key's new bitmap is complete, so that a row never shows empty while it is
// redrawn.
//
// The cache owns every bitmap in any part. User-interface thread only, and
// only while the render pool is paused or no task draws into the bitmaps
// concerned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "foundation/renderer/Color.h"

namespace common::renderer {
class Bitmap;
class Renderer;
}  // namespace common::renderer

namespace vis::graph {

// The widest display monitor in pixels (right - left), found by enumerating
// the monitors on first need and again while it is below 1.
int WidestMonitorWidth();

class BitmapCache {
public:
    using Key = const void*;
    using Bitmap = common::renderer::Bitmap;

    // widestMonitor: where the smallest bitmap width comes from.
    explicit BitmapCache(int (*widestMonitor)() = &WidestMonitorWidth);
    // Deletes every bitmap, in use or free.
    ~BitmapCache();
    BitmapCache(const BitmapCache&) = delete;
    BitmapCache& operator=(const BitmapCache&) = delete;

    // The key's bitmap when it is at least width wide and exactly height
    // high; otherwise that bitmap moves to the free pool, the key is dropped
    // and the answer is null.
    Bitmap* Find(Key key, int width, int height);
    // A bitmap for the key of max(width, widest monitor) x height: a free one
    // of exactly that size, cleared, or a new one whose background colour is
    // transparent when it is drawn. Null when the renderer makes none (or the
    // size is empty). Call Find first: a bitmap the key held is not freed.
    Bitmap* Acquire(common::renderer::Renderer& renderer, common::renderer::Color background, Key key, int width,
                    int height);
    // The key's bitmap (if any) moves to the free pool.
    void Release(Key key);
    // Every bitmap in use moves to the free pool: all curves are stale.
    void ReleaseAll();

    // A run of bitmap columns, [from, to).
    struct Columns {
        int from = 0;
        int to = 0;
        bool Empty() const { return to <= from; }
        bool operator==(const Columns&) const = default;
    };
    // The columns of the key's bitmap that wait for a task (the whole bitmap
    // after Acquire); empty without a bitmap.
    Columns GetWaiting(Key key) const;
    // The key's waiting columns were handed to a task.
    void MarkQueued(Key key);
    // The columns handed to the key's task; empty when none were.
    Columns GetQueued(Key key) const;
    // Deletes the free pool: what a paint did not reuse does not survive it.
    void FreeUnused();

    // A bitmap kept for showing: drawn for the time at its left edge.
    struct Kept {
        Bitmap* bitmap = nullptr;
        std::int64_t origin = 0;  // ns
    };
    // Every bitmap in use whose curve finished(key) says is complete becomes
    // the key's kept one (the key's older kept one moves to the free pool),
    // drawn at origin; the others move to the free pool.
    // A bitmap of which only a strip is not drawn yet is kept as well: it
    // shows more than an empty row.
    template <class Finished>
    void KeepAll(std::int64_t origin, Finished&& finished) {
        for (auto it = m_inUse.begin(); it != m_inUse.end(); it = m_inUse.erase(it)) {
            const InUse& entry = it->second;
            if ((entry.queued && finished(it->first)) || !IsWhole(entry.waiting, entry.bitmap))
                Keep(it->first, entry.bitmap, origin);
            else
                MoveToFree(entry.bitmap);
        }
    }
    // A scroll that moved every curve dx whole columns right (left when
    // negative). A bitmap in use for which canShift(key) holds and whose
    // columns not yet drawn (all that wait, or that went to a task for which
    // finished(key) does not hold yet) are not the whole bitmap moves its
    // picture dx columns and stays in use; those columns, moved, and the ones
    // that came into view are cleared and wait for a task. The key's kept
    // bitmap, older, goes. Every other bitmap goes as KeepAll(origin,
    // finished) takes it.
    template <class Finished, class CanShift>
    void ScrollAll(int dx, std::int64_t origin, Finished&& finished, CanShift&& canShift) {
        for (auto it = m_inUse.begin(); it != m_inUse.end();) {
            InUse& entry = it->second;
            const bool done = entry.queued && finished(it->first);
            const Columns undrawn = done ? Columns{} : entry.waiting;
            if (canShift(it->first) && Shift(entry, dx, undrawn)) {
                DropKept(it->first);
                ++it;
                continue;
            }
            if (done || !IsWhole(undrawn, entry.bitmap))
                Keep(it->first, entry.bitmap, origin);
            else
                MoveToFree(entry.bitmap);
            it = m_inUse.erase(it);
        }
    }
    // The key's kept bitmap when it is exactly height high; null otherwise.
    const Kept* FindKept(Key key, int height) const;
    // The key's kept bitmap (if any) moves to the free pool.
    void DropKept(Key key);
    void DropAllKept();

    std::size_t GetInUseCount() const { return m_inUse.size(); }
    std::size_t GetKeptCount() const { return m_kept.size(); }
    std::size_t GetFreeCount() const { return m_free.size(); }

private:
    // Implementation details follow.
    struct InUse {
        Bitmap* bitmap = nullptr;
        Columns waiting;      // not yet drawn, or handed to the task when queued
        bool queued = false;  // a task took the waiting columns
    };
    void MoveToFree(Bitmap* bitmap);
    static bool IsWhole(Columns columns, Bitmap* bitmap);
    // The bitmap becomes the key's kept one (or goes to the free pool).
    void Keep(Key key, Bitmap* bitmap, std::int64_t origin);
    // Moves the picture; false (nothing changed) when undrawn is the whole
    // bitmap, the move leaves nothing or the bitmap cannot move.
    static bool Shift(InUse& entry, int dx, Columns undrawn);

    int (*m_widestMonitor)();
    std::map<Key, InUse> m_inUse;
    std::map<Key, Kept> m_kept;
    std::multimap<int, Bitmap*> m_free;  // by height
};

}  // namespace vis::graph

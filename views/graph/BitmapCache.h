// BitmapCache keeps the curve bitmaps of one curve panel between paints: one
// bitmap in use per key (the row's doc::Signal) and a free pool of bitmaps
// waiting to be reused by exact size or deleted. Bitmaps are at least as wide
// as the widest monitor, so a change of window width rarely costs one.
//
// A finished bitmap can also be kept for showing after its curve went stale
// (a scroll): it stays, with the time at its left edge, until the key's new
// bitmap is complete, so that a row never shows empty while it is redrawn.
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
    template <class Finished>
    void KeepAll(std::int64_t origin, Finished&& finished) {
        for (auto it = m_inUse.begin(); it != m_inUse.end(); it = m_inUse.erase(it)) {
            if (!finished(it->first)) {
                MoveToFree(it->second);
                continue;
            }
            DropKept(it->first);
            try {
                m_kept[it->first] = Kept{it->second, origin};
            } catch (...) {
                MoveToFree(it->second);
            }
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
    void MoveToFree(Bitmap* bitmap);

    int (*m_widestMonitor)();
    std::map<Key, Bitmap*> m_inUse;
    std::map<Key, Kept> m_kept;
    std::multimap<int, Bitmap*> m_free;  // by height
};

}  // namespace vis::graph

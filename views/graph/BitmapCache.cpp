/*
 * Owns curve bitmaps and moves them between three parts: in use, kept for showing, and free. A
 * paint calls Find, then Acquire for what is missing, and FreeUnused deletes what it did not take
 * from the pool. Each move takes the bitmap out of one map before or as it enters the next,
 * because deletion relies on a bitmap being in one part only.
 */
#include "views/graph/BitmapCache.h"

#include <algorithm>
#include <atomic>

#include "foundation/renderer/Renderer.h"
#include "platform/user/metrics.h"

namespace vis::graph {

namespace {

std::atomic<int> g_widestMonitor{0};

BOOL CALLBACK WidestMonitorEnumProc(HMONITOR, HDC, LPRECT rect, LPARAM data) {
    // The LPARAM carries the address of the caller's running maximum. Returning TRUE lets the
    // enumeration go on to the next monitor.
    auto* widest = reinterpret_cast<int*>(data);
    *widest = std::max(*widest, static_cast<int>(rect->right - rect->left));
    return TRUE;
}

}  // namespace

int WidestMonitorWidth() {
    if (g_widestMonitor.load() < 1) {
        int widest = 0;
        EnumDisplayMonitors(nullptr, nullptr, &WidestMonitorEnumProc, reinterpret_cast<LPARAM>(&widest));
        g_widestMonitor.store(widest);
    }
    return g_widestMonitor.load();
}

BitmapCache::BitmapCache(int (*widestMonitor)()) : m_widestMonitor(widestMonitor) {}

BitmapCache::~BitmapCache() {
    // Only FreeUnused deletes, so both other parts must be emptied into the free pool before it
    // runs.
    ReleaseAll();
    DropAllKept();
    FreeUnused();
}

BitmapCache::Bitmap* BitmapCache::Find(Key key, int width, int height) {
    const auto it = m_inUse.find(key);
    if (it == m_inUse.end())
        return nullptr;
    Bitmap* bitmap = it->second.bitmap;
    if (bitmap->GetWidth() >= width && bitmap->GetHeight() == height)
        return bitmap;
    m_inUse.erase(it);
    MoveToFree(bitmap);
    return nullptr;
}

BitmapCache::Bitmap* BitmapCache::Acquire(common::renderer::Renderer& renderer, common::renderer::Color background,
                                          Key key, int width, int height) {
    if (width < 1 || height < 1)
        return nullptr;
    // With a widest monitor of 1920, a request for 800 columns gets 1920 and one for 2500 gets
    // 2500. Without a width function the request alone counts.
    const int bitmapWidth = std::max(width, m_widestMonitor ? m_widestMonitor() : 0);
    Bitmap* bitmap = nullptr;
    const auto [first, last] = m_free.equal_range(height);
    for (auto it = first; it != last; ++it) {
        // The pool is ordered by height, so only the width is left to compare. Erasing ends the
        // use of the iterator, hence the break below.
        if (it->second->GetWidth() == bitmapWidth) {
            bitmap = it->second;
            m_free.erase(it);
            // A clear keeps to the renderer's clip, which the last task may
            // have left on a strip.
            bitmap->GetRenderer()->ResetClip();
            bitmap->Clear();
            break;
        }
    }
    if (bitmap == nullptr) {
        bitmap = renderer.CreateBitmap(bitmapWidth, height, background, common::renderer::BitmapMode::ColorKey);
        if (bitmap == nullptr)
            return nullptr;
    }
    try {
        // Every column of a fresh or cleared bitmap waits for a task, and none is queued yet.
        m_inUse[key] = InUse{bitmap, Columns{0, bitmap->GetWidth()}, false};
    } catch (...) {
        // The bitmap is in no map at this point, so nothing else would delete it.
        delete bitmap;
        throw;
    }
    return bitmap;
}

void BitmapCache::Release(Key key) {
    const auto it = m_inUse.find(key);
    if (it == m_inUse.end())
        return;
    Bitmap* bitmap = it->second.bitmap;
    m_inUse.erase(it);
    MoveToFree(bitmap);
}

void BitmapCache::ReleaseAll() {
    for (auto it = m_inUse.begin(); it != m_inUse.end(); it = m_inUse.erase(it))
        MoveToFree(it->second.bitmap);
}

BitmapCache::Columns BitmapCache::GetWaiting(Key key) const {
    const auto it = m_inUse.find(key);
    return it != m_inUse.end() && !it->second.queued ? it->second.waiting : Columns{};
}

BitmapCache::Columns BitmapCache::GetQueued(Key key) const {
    const auto it = m_inUse.find(key);
    return it != m_inUse.end() && it->second.queued ? it->second.waiting : Columns{};
}

void BitmapCache::MarkQueued(Key key) {
    if (const auto it = m_inUse.find(key); it != m_inUse.end())
        it->second.queued = true;
}

void BitmapCache::Keep(Key key, Bitmap* bitmap, std::int64_t origin) {
    // The older kept bitmap must leave first; the assignment below would overwrite the only
    // pointer to it.
    DropKept(key);
    try {
        m_kept[key] = Kept{bitmap, origin};
    } catch (...) {
        MoveToFree(bitmap);
    }
}

bool BitmapCache::IsWhole(Columns columns, Bitmap* bitmap) {
    return columns.from <= 0 && columns.to >= bitmap->GetWidth();
}

bool BitmapCache::Shift(InUse& entry, int dx, Columns undrawn) {
    const int width = entry.bitmap->GetWidth();
    // A move by the full width or more leaves no old column in view, and a wholly undrawn bitmap
    // has no picture to move.
    if (width < 1 || dx <= -width || dx >= width || IsWhole(undrawn, entry.bitmap))
        return false;
    // What waits afterwards: the columns that came into view and the undrawn
    // ones, moved, as one run (a hole between them is drawn again).
    Columns waiting = dx > 0 ? Columns{0, dx} : Columns{width + dx, width};
    if (!undrawn.Empty()) {
        // Width 100, dx 10, undrawn [50, 60): columns [0, 10) came into view, the undrawn ones
        // move to [60, 70), and [0, 70) waits. The clamp cuts off what moved out of the bitmap.
        const Columns moved{std::clamp(undrawn.from + dx, 0, width), std::clamp(undrawn.to + dx, 0, width)};
        if (!moved.Empty())
            waiting = Columns{std::min(waiting.from, moved.from), std::max(waiting.to, moved.to)};
    }
    if (waiting.from <= 0 && waiting.to >= width)
        return false;
    // The entry changes only after the bitmap has moved, so on false the caller still finds the
    // old waiting columns.
    if (!entry.bitmap->ShiftColumns(dx, waiting.from, waiting.to))
        return false;
    entry.waiting = waiting;
    entry.queued = false;
    return true;
}

const BitmapCache::Kept* BitmapCache::FindKept(Key key, int height) const {
    const auto it = m_kept.find(key);
    return it != m_kept.end() && it->second.bitmap->GetHeight() == height ? &it->second : nullptr;
}

void BitmapCache::DropKept(Key key) {
    const auto it = m_kept.find(key);
    if (it == m_kept.end())
        return;
    Bitmap* bitmap = it->second.bitmap;
    m_kept.erase(it);
    MoveToFree(bitmap);
}

void BitmapCache::DropAllKept() {
    for (auto it = m_kept.begin(); it != m_kept.end(); it = m_kept.erase(it))
        MoveToFree(it->second.bitmap);
}

void BitmapCache::FreeUnused() {
    for (const auto& [height, bitmap] : m_free)
        delete bitmap;
    m_free.clear();
}

void BitmapCache::MoveToFree(Bitmap* bitmap) {
    try {
        m_free.emplace(bitmap->GetHeight(), bitmap);
    } catch (...) {
        delete bitmap;  // no room to keep it for reuse
    }
}

}  // namespace vis::graph

#include "views/graph/BitmapCache.h"

#include <algorithm>
#include <atomic>

#include "foundation/renderer/Renderer.h"
#include "platform/user/metrics.h"

namespace vis::graph {

namespace {

std::atomic<int> g_widestMonitor{0};

BOOL CALLBACK WidestMonitorEnumProc(HMONITOR, HDC, LPRECT rect, LPARAM data) {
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
    ReleaseAll();
    DropAllKept();
    FreeUnused();
}

BitmapCache::Bitmap* BitmapCache::Find(Key key, int width, int height) {
    const auto it = m_inUse.find(key);
    if (it == m_inUse.end())
        return nullptr;
    Bitmap* bitmap = it->second;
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
    const int bitmapWidth = std::max(width, m_widestMonitor ? m_widestMonitor() : 0);
    Bitmap* bitmap = nullptr;
    const auto [first, last] = m_free.equal_range(height);
    for (auto it = first; it != last; ++it) {
        if (it->second->GetWidth() == bitmapWidth) {
            bitmap = it->second;
            m_free.erase(it);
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
        m_inUse[key] = bitmap;
    } catch (...) {
        delete bitmap;
        throw;
    }
    return bitmap;
}

void BitmapCache::Release(Key key) {
    const auto it = m_inUse.find(key);
    if (it == m_inUse.end())
        return;
    Bitmap* bitmap = it->second;
    m_inUse.erase(it);
    MoveToFree(bitmap);
}

void BitmapCache::ReleaseAll() {
    for (auto it = m_inUse.begin(); it != m_inUse.end(); it = m_inUse.erase(it))
        MoveToFree(it->second);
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

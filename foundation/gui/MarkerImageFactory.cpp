#include "foundation/gui/MarkerImageFactory.h"

#include <atomic>

namespace {

// Set once at start-up, read from the user interface thread; atomic so that
// a late reader never sees a torn pointer.
std::atomic<MarkerImageFactory> g_markerImageFactory{nullptr};

}  // namespace

void SetMarkerImageFactory(MarkerImageFactory factory) { g_markerImageFactory.store(factory); }

MarkerImageFactory GetMarkerImageFactory() { return g_markerImageFactory.load(); }

// Merging the time blocks that signals of one source share.
#include "storage/Source.h"

namespace DM {

// Merging only saves space; until signals can compare their time blocks a
// step leaves every block as it is.
void Source::MergeTimeStep() {}

}  // namespace DM

/*
 * Downcasts an entry of the flag list to its concrete type, with IsGroup alone choosing the
 * static_cast. A class deriving from FlagListEntry must therefore answer IsGroup truthfully, as no
 * runtime type check backs it up.
 */
#include "document/FlagListEntry.h"

#include "document/Flag.h"
#include "document/FlagGroup.h"

namespace doc {

Flag* FlagListEntry::AsFlag() { return IsGroup() ? nullptr : static_cast<Flag*>(this); }
const Flag* FlagListEntry::AsFlag() const { return IsGroup() ? nullptr : static_cast<const Flag*>(this); }
FlagGroup* FlagListEntry::AsGroup() { return IsGroup() ? static_cast<FlagGroup*>(this) : nullptr; }
const FlagGroup* FlagListEntry::AsGroup() const {
    return IsGroup() ? static_cast<const FlagGroup*>(this) : nullptr;
}

}  // namespace doc

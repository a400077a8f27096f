/*
 * Supplies the link as a constant null for callers to test.
 */
#include "import/services/DovrentLink.h"

CDovrentLink* GetDovrentLink() { return nullptr; }

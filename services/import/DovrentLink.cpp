/*
 * Answers with a null link, which callers must check for.
 */
#include "services/remote/DovrentLink.h"

CDovrentLink* GetDovrentLink() { return nullptr; }

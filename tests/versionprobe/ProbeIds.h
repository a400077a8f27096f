// The resource ids of the version probes.
#pragma once

#define IDS_PROBE_GREETING 100

// POSITION: the class library's opaque place in a list or map.
#pragma once

struct PositionOfCollection;
using POSITION = PositionOfCollection*;

// The position GetStartPosition returns for a map that holds entries.
#define BEFORE_START_POSITION (reinterpret_cast<POSITION>(static_cast<long long>(-1)))

// Wildcard patterns for filtering names: '*' stands for any run of characters,
// '?' for one character (a UTF-16 surrogate pair counts as one). Matching takes
// time proportional to pattern length times text length at worst, whatever
// the number of '*': the patterns come from the user and the texts from files.
#pragma once

#include <cstddef>

#include "platform/win32/types.h"

// Whether the whole text matches the pattern. Without caseSensitive both sides
// are lower-cased by the user's default locale. Each '*' takes as few
// characters as it can, leftmost first. On a match, *skippedFirst is the number
// of characters the first '*' took and *skippedLast the number the last '*'
// took; both may be null, and neither is touched when the pattern has no '*'.
bool MatchWildcard(LPCWSTR pattern, LPCWSTR text, bool caseSensitive, std::size_t* skippedFirst,
                   std::size_t* skippedLast);

// Whether the pattern occurs anywhere in the text, and where: *start and
// *length (each may be null) give the leftmost occurrence, each inner '*'
// taking as few characters as possible; a leading '*' extends it to the start
// of the text and a trailing '*' to its end. An empty pattern occurs at 0 with
// length 0. start and length mean nothing when the result is false.
bool FindWildcard(LPCWSTR pattern, LPCWSTR text, bool caseSensitive, std::size_t* start, std::size_t* length);

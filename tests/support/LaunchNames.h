// Program folders and file names that a desktop's launch of the viewer must
// pass through unharmed: quotes, blanks, shell syntax, the desktop's own
// field codes ("%f", "%u", "%%") and a '%' beside an '=' (which env would
// take for a variable).
#pragma once

namespace test {

struct LaunchNames {
    const char* folder;  // of the program
    const char* file;    // the file started on
};

inline constexpr LaunchNames kLaunchNames[] = {
    {"a\"b", "my run.ovtrace"},
    {"it's", "my run.ovtrace"},
    {"with blanks", "my run.ovtrace"},
    {"100%", "my run.ovtrace"},
    {"50%d", "my run.ovtrace"},
    {"$(touch pwned)", "my run.ovtrace"},
    {"`touch pwned`", "my run.ovtrace"},
    {"a;b", "my run.ovtrace"},
    {"a\"b 'c %d", "my run.ovtrace"},
    {"p%=q", "my run.ovtrace"},
    {"plain", "50%f.ovtrace"},
    {"plain", "50%u.ovtrace"},
    {"plain", "100%%.ovtrace"},
    {"p%=q", "a %f'\"b $(touch pwned).ovtrace"},
};

}  // namespace test

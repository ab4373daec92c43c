// The daemon's times that its help and its messages name: header-only, so
// that the command's help says them whether or not the daemon is built.
#ifndef SPINDREL_DAEMON_TIMING_H
#define SPINDREL_DAEMON_TIMING_H

// How often what failed is tried again: a mouse another program holds, a
// device whose facts or copy could not be had, memory that ran out.
inline constexpr int kRetrySeconds = 10;

// How long spindrel reload waits for the daemon's verdict: it reads one
// small file.
inline constexpr int kVerdictSeconds = 10;

// How long a copy stays after its last frame (the release of what was held
// on it) before it is destroyed: a reader that polls reads that frame first,
// and the destruction, which waits on the kernel, is off the path of a
// reload and of the frames.
inline constexpr int kRetiredCopyMilliseconds = 100;

#endif // SPINDREL_DAEMON_TIMING_H

#pragma once

#include <sys/types.h>

// What runs between fork and exec of a contained child: only async-signal-safe calls, no
// allocation, nothing of Qt. The process QProcess forked becomes the supervisor; the process it
// forks in turn returns to QProcess and is exec'd as the program.

struct SupervisorSetup
{
    pid_t parent = 0;            // the editor or tool that started it
    int verdictFd = -1;          // the supervisor's end of the pipe its verdict goes to
    long long cpuSeconds = 0;    // 0: no limit
    long long addressSpace = 0;  // bytes, 0: no limit
    int processes = 0;           // descendants allowed at once, 0: no limit
    long long userProcesses = 0; // RLIMIT_NPROC for the program (counted per user), 0: not set
    bool keepInput = false;
    const char* folder = nullptr; // removed when the parent goes first
};

// What the supervisor writes to its verdict pipe just before it ends.
struct SupervisorVerdict
{
    int ending = 0;   // cContainedProcess::Ending
    int killed = 0;   // descendants it had to kill
    int peak = 0;     // most descendants seen at once
};

// Returns in the program's process, ready for exec; never returns in the supervisor.
void superviseChild(const SupervisorSetup& setup);

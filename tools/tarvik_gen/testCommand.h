#pragma once

#include <QString>

class cProject;

struct TestOptions
{
    QString itemId;       // empty: every function and method with cases
    QString junitFile;    // empty: none written
    QString coverageFile; // Cobertura XML; empty: none written, and nothing counted
    QString projectFile;
    int timeLimitMs = 5000; // per case
    int deviceTimeLimitMs = 60000; // per case of a program, in wall-clock time
};

// "--test": every case of a function or method on the host, every case of a program on its device's
// simulated chip, one line per case. Returns the exit code: 0 all passed, 1 a case failed or an
// item did not build, 2 no such item, 3 no C compiler or no simulator, 4 a case crashed or ran out
// of time (the others still ran).
int runTests(const cProject& project, const TestOptions& options);

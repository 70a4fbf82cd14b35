#pragma once

#include <QString>

// How the child's faults read: the signal's name ("SIGSEGV") and what it means, in Russian.
QString signalName(int number);
QString signalMeaning(int number, int code);

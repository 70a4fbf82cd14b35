#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What a command-line tool run as a process gave.
struct ToolRun
{
    int exitCode = -1; // -1 when it did not end in time, -2 when it crashed
    QByteArray out;
    QByteArray err;
};

// Runs the program as scripts do, with no display at all: a display platform that does not exist
// must not matter (a program that made a widget would abort on it). The input is its whole
// standard input.
ToolRun runWithoutDisplay(const QString& program, const QStringList& arguments, const QByteArray& input = QByteArray(),
                          const QString& workingDirectory = QString(), int timeoutMs = 120000);

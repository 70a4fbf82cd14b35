#pragma once

#include <QByteArray>
#include <QString>

// What to do when the target exists but is no regular file (a device, a pipe, a socket).
enum class SpecialTarget {
    Refuse,       // a project belongs in a file of its own
    WriteDirectly // output for whoever reads the device or pipe; never replaced by a file
};

// Replaces the file's content in one step: until the new content is complete on disk
// the old file stays as it was. Text mode gives the platform's line endings. A read-only
// file is refused, not replaced. Every reason is given in Russian.
bool writeFileAtomically(const QString& fileName, const QByteArray& data, QString* errorMessage,
                         SpecialTarget special = SpecialTarget::Refuse);

// The file exists and its permissions forbid writing (for anyone, root included).
bool isReadOnlyFile(const QString& fileName);

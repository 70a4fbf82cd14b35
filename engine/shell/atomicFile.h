#ifndef ATOMICFILE_H
#define ATOMICFILE_H

#include <QByteArray>
#include <QString>

// Replaces the file's content in one step: until the new content is complete on disk
// the old file stays as it was. Text mode gives the platform's line endings.
bool writeFileAtomically(const QString& fileName, const QByteArray& data, QString* errorMessage);

#endif

#include "projectFileNames.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

QString withProjectSuffix(const QString& fileName)
{
    if (fileName.isEmpty() || !QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    // "meteo." has an empty suffix as well; do not leave a dot before the one added.
    QString base = fileName;
    while (base.endsWith(QLatin1Char('.')))
        base.chop(1);
    return base + QStringLiteral(".xml");
}

QString proposedProjectFile(const QString& currentFile, const QString& projectName, const QString& folder)
{
    if (!currentFile.isEmpty())
        return currentFile;
    // Characters no file system takes in a name become "_".
    QString name = projectName.trimmed();
    name.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]")), QStringLiteral("_"));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("project");
    return QDir(folder).filePath(withProjectSuffix(name));
}

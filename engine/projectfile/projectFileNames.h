#pragma once

#include <QString>

// Project files end in ".xml": the open dialog's filter shows no others.
QString withProjectSuffix(const QString& fileName);
// What save-as proposes: the current file when there is one, else the project's name
// (made a file name) in the folder.
QString proposedProjectFile(const QString& currentFile, const QString& projectName, const QString& folder);

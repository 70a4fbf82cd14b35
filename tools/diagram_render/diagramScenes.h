#pragma once

#include <QString>
#include <QStringList>

namespace vpl {
class cAlgModel;
}

// Sample diagrams, each built through the model's own editing operations.
QStringList sceneNames();
// Fills the model (made in the scene's mode, see sceneMode) with the named scene; false if unknown.
bool buildScene(const QString& name, vpl::cAlgModel* model);
int sceneMode(const QString& name);

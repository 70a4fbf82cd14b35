#pragma once

#include "vpl/cAlgModel.h"

#include <QString>
#include <QStringList>

// Sample diagrams, each built through the model's own editing operations.
QStringList sceneNames();
// Fills the model (made in the scene's mode, see sceneMode) with the named scene; false if unknown.
bool buildScene(const QString& name, vpl::cAlgModel* model);
vpl::cAlgModel::Mode sceneMode(const QString& name);

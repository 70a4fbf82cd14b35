#pragma once

#include <QString>

class cEditor;
class cProject;

// A global variable's editor shows the type and initial value its tree item holds, and writes
// back what the user sets; only the user's own variables ("ПЗУ") have them to set.
void attachVariableData(cEditor* editor, cProject* project, const QString& id);

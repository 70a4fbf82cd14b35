#pragma once

#include "vpl/loadReport.h"

#include <QByteArray>
#include <QString>

namespace vpl {
class cAlgModel;
}

// A diagram as the project file keeps it: the Base64 text (standard alphabet,
// padded) of the model's byte form. Saving closes what is open on the diagram; a copy
// taken while the user works leaves it open.
QString diagramToText(vpl::cAlgModel* model, bool closeOpen = true);
// Replaces the model's diagram by the one in the text; whatever the model's reader
// makes of bad data is what the model then holds, and the report says so.
// `bytes`, when given, receives the decoded bytes the model read.
vpl::LoadReport diagramFromText(vpl::cAlgModel* model, const QString& text, QByteArray* bytes = nullptr);

#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

// The fixed type catalogue, apart from the widget that picks from it: documents and the
// generator look types up without any selector having been built.

// (label, short label) in catalogue order.
const QList<QPair<QString, QString>>& typeCatalogueRows();
// The C type the generator writes for a short label; empty for an unknown label.
QString cTypeForShortLabel(const QString& shortLabel);
// A C type a declaration can use: empty for a label without one ("ВР", "СТР(1)") or none.
QString declarableCType(const QString& shortLabel);
// A catalogue C type as a platform's compiler needs it for the same width: platformTypes maps the
// catalogue's C type to the platform's own where they differ.
QString platformCType(const QString& cType, const QHash<QString, QString>& platformTypes);

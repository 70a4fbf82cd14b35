#pragma once

#include <QList>

class QAction;
class QModelIndex;
class QObject;

namespace vpl {

class cAlgModel;

// The diagram actions an element offers, by its kind and place: add below a gap, add a branch or
// a case after a connector, delete, ground or unground and castle a fork.
class ActionFactory
{
public:
    // New actions each call; children of owner when one is given, otherwise the caller's.
    static QList<QAction*> create(cAlgModel* model, const QModelIndex& index, QObject* owner);
};

} // namespace vpl

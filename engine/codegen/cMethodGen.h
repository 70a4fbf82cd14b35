#pragma once

#include "codeNames.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

class QStandardItem;

namespace vpl {
class cAlgModel;
}

// Turns an algorithm diagram and its variable panel into the parameter list and the body
// of one C function. The branches become the cases of a switch inside a while loop driven
// by __branch_switcher. The code typed into elements is written as typed, except that the
// names of declared variables become their identifiers; names in comments stay one line.
class cMethodGen : public QObject
{
    Q_OBJECT

public:
    explicit cMethodGen(QObject* parent = nullptr);

    // Inputs by value, then outputs by pointer, each in column order.
    QString parameterList(const vpl::cAlgModel* panel) const;
    // Everything between the function's braces.
    QString functionBody(const vpl::cAlgModel* diagram, const vpl::cAlgModel* panel);

    // Names the function's code may use besides its own variables (globals, a class's members),
    // and identifiers its variables must not take (such as a method's "self").
    void setOuterNames(const CodeNames& names, const QStringList& reserved = QStringList());
    // Identifier of each declared variable of the panel (inputs, outputs, locals, temporaries),
    // unique among them, in the panel's order.
    // renamed: names to take instead of the ones the variables hold (a name being typed).
    QHash<const QStandardItem*, QString> variableIdentifiers(const vpl::cAlgModel* panel,
                                                             const QHash<const QStandardItem*, QString>& renamed = {}) const;
    // Text put before the code of each element (see FunctionSource::marker).
    void setElementMarker(std::function<QString(const QStandardItem*)> marker) { elementMarker = std::move(marker); }
    // The platform's own C types for catalogue ones (see platformCType()).
    void setPlatformTypes(const QHash<QString, QString>& types) { m_platformTypes = types; }

private:
    QString localDeclarations(const QStandardItem* entry, const QHash<const QStandardItem*, QString>& ids) const;
    QString code(const QStandardItem* item) const;
    QString branchMachine(const vpl::cAlgModel* diagram, const QStandardItem* entry);
    QString columnCode(const vpl::cAlgModel* diagram, const QStandardItem* item, int column);
    QString elementCode(const vpl::cAlgModel* diagram, const QStandardItem* item);
    QString forkCode(const vpl::cAlgModel* diagram, const QStandardItem* fork);
    QString switchCode(const vpl::cAlgModel* diagram, const QStandardItem* switchItem);
    QString addressCode(const QStandardItem* address);

    // Branch name -> case number of the branches of the diagram being generated.
    QHash<QString, int> branchNumbers;
    CodeNames outerNames;
    std::function<QString(const QStandardItem*)> elementMarker;
    QStringList outerReserved;
    // The outer names with the function's own variables, while a body is being written.
    CodeNames names;
    QHash<QString, QString> m_platformTypes;
};

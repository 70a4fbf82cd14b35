#ifndef CMETHODGEN_H
#define CMETHODGEN_H

#include <QHash>
#include <QObject>
#include <QString>

class QStandardItem;

namespace vpl {
class cAlgModel;
}

// Turns an algorithm diagram and its variable panel into the parameter list and the body
// of one C function. The branches become the cases of a switch inside a while loop driven
// by __branch_switcher; the text is written exactly as the user typed it, unchecked.
class cMethodGen : public QObject
{
    Q_OBJECT

public:
    explicit cMethodGen(QObject* parent = nullptr);

    // Inputs by value, then outputs by pointer, each in column order.
    QString parameterList(const vpl::cAlgModel* panel) const;
    // Everything between the function's braces.
    QString functionBody(const vpl::cAlgModel* diagram, const vpl::cAlgModel* panel);

private:
    QString localDeclarations(const QStandardItem* entry) const;
    QString branchMachine(const vpl::cAlgModel* diagram, const QStandardItem* entry);
    QString columnCode(const vpl::cAlgModel* diagram, const QStandardItem* item, int column);
    QString elementCode(const vpl::cAlgModel* diagram, const QStandardItem* item);
    QString forkCode(const vpl::cAlgModel* diagram, const QStandardItem* fork);
    QString switchCode(const vpl::cAlgModel* diagram, const QStandardItem* switchItem);
    QString addressCode(const QStandardItem* address);

    // Branch name -> case number; kept across generations, entries are only added or overwritten.
    QHash<QString, int> branchNumbers;
};

#endif // CMETHODGEN_H

#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class cAlgEditor;
class cMainWindow;
class cProjectModel;
class cProjectView;
class QStandardItem;
class QTimer;
class QWidget;

// Drives the real window, tree and editors the way a user does: [+] buttons, the name
// field, the popups of the algorithm editor. Shared by the shell tests and the example builder.
namespace driver {

cProjectModel* model(cMainWindow* window);
cProjectView* view(cMainWindow* window);

// The first descendant of the kind below start (depth first), or null.
QStandardItem* descendantOfKind(QStandardItem* start, int kind);
// Presses the "[+]" button of a section; returns the item the model added (the current one).
QStandardItem* pressAdd(cMainWindow* window, QStandardItem* section);
// The editor page showing in front, when it is an algorithm editor.
cAlgEditor* currentAlgEditor(cMainWindow* window);

// Types into the name field as the user would (so the tree follows).
void rename(cAlgEditor* editor, const QString& name);
// The expression popup of the main diagram, opened on the element and committed.
void setExpression(cAlgEditor* editor, QStandardItem* element, const QString& name, const QString& code);
// A new action at the end of the branch (0-based), its name and code committed through the popup.
QStandardItem* appendAction(cAlgEditor* editor, int branch, const QString& name, const QString& code);
// A new fork / loop at the end of the branch, with its condition committed through the popup.
QStandardItem* appendFork(cAlgEditor* editor, int branch, const QString& name, const QString& condition);
QStandardItem* appendLoop(cAlgEditor* editor, int branch, const QString& name, const QString& condition);
// The element's column 0 (a fork side: column 0 or 1), where a next element goes.
QStandardItem* appendActionIn(cAlgEditor* editor, QStandardItem* owner, int column, const QString& name,
                              const QString& code);
// Adds a branch after the last one; returns it.
QStandardItem* addBranch(cAlgEditor* editor);
// Points the address ending the branch at another branch (by its title).
void setBranchTarget(cAlgEditor* editor, int branch, const QString& target);
// A variable in the group of the category (made when missing, through the category popup).
QStandardItem* addVariable(cAlgEditor* editor, int category, const QString& name, const QString& type,
                           const QVariant& initialValue = QVariant());
void setReturnType(cAlgEditor* editor, const QString& shortType);

// Hands every modal window that appears (file dialogs, message boxes, the new project dialog)
// to the handler, until it returns true; stops when destroyed, so nothing leaks into the next case.
// Message boxes seen on the way are recorded as "title|text".
class ModalHandler : public QObject
{
public:
    explicit ModalHandler(std::function<bool(QWidget*)> handler);
    ~ModalHandler() override;
    QStringList messages;
    int handled = 0;

private:
    void poll();
    std::function<bool(QWidget*)> handler;
    QTimer* timer;
    QPointer<QWidget> last; // a later window may reuse a closed one's address
};

// Handlers for the usual answers.
bool acceptFileDialog(QWidget* modal, const QString& fileName);
bool rejectDialog(QWidget* modal);
bool answerMessageBox(QWidget* modal, int standardButton);
bool fillNewProjectDialog(QWidget* modal, const QString& name, const QStringList& platforms, bool library = false);

} // namespace driver

#ifndef CALGEDITOR_H
#define CALGEDITOR_H

#include "cEditor.h"

class QPushButton;
class QStandardItem;
class cExpEditor;
class cMethodGen;
class cTypeEditor;
class cTypeSelector;
class cVarEditor;

namespace vpl {
class cAlgDelegate;
class cAlgModel;
class cAlgView;
}

// Editor of an item drawn as a flowchart (function, class method, class, program):
// the diagram fills the page, the property panel holds the return type and the
// parameters diagram, and double presses open the popups over the diagrams.
class cAlgEditor : public cEditor
{
    Q_OBJECT

public:
    enum EditorType { FunctionEditor = 2, ClassEditor = 3, ProgramEditor = 4 };

    cAlgEditor(int editorType, const QString& id, const QString& name, QWidget* parent = nullptr);
    ~cAlgEditor() override;

    void save(QDomDocument& doc, QDomElement& element) override;
    void restore(const QDomElement& element) override;
    QString generate() override;

    bool isTypeEnabled() const { return typeEnabled; }
    bool parametersCreated() const { return paramsCreated; }
    vpl::cAlgModel* algorithmModel() const { return mainModel; }
    vpl::cAlgModel* parametersModel() const { return paramModel; }
    vpl::cAlgView* diagramView() const { return mainView; }

public slots:
    void setAlgName(QString id, QString name);
    void setTypeEnabled(bool en);
    void setParamBtnText(QString text);
    void algItemActivated(const QStandardItem* item);
    void algItemActivatedProp(const QStandardItem* item);
    void commitExpression();
    void commitExpressionProp();
    void cancelExpressionProp();
    void commitType();
    void createPropAlg();
    void updateBtnGeometry();
    void propModelCleared();
    void propertyContainerVisibilityChangedSlot(bool isVisible);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildMainDiagram();
    QWidget* buildParametersDiagram();
    void buildPopups();
    void watchContent();
    void dropPendingItem();
    void dropPendingParamItem();
    void diagramChanged();
    void showCentred(QWidget* popup);
    bool isProgram() const { return editorType == ProgramEditor; }

    vpl::cAlgView* mainView = nullptr;
    vpl::cAlgModel* mainModel = nullptr;
    vpl::cAlgDelegate* mainDelegate = nullptr;
    vpl::cAlgView* paramView = nullptr;
    vpl::cAlgModel* paramModel = nullptr;
    vpl::cAlgDelegate* paramDelegate = nullptr;
    int editorType;
    cExpEditor* expressionEditor = nullptr;
    cVarEditor* variableEditor = nullptr;
    cTypeEditor* typeEditor = nullptr;
    QStandardItem* pendingItem = nullptr;
    QStandardItem* pendingParamItem = nullptr;
    QPushButton* paramButton = nullptr;
    bool paramsCreated = false;
    cTypeSelector* typeSelector = nullptr;
    bool typeEnabled = true;
    cMethodGen* generator = nullptr;

    QWidget* paramContainer = nullptr;
    // Set while the editor itself writes into its diagrams (construction, save,
    // restore, commits), so that only the user's edits count as content changes.
    bool quiet = false;
};

#endif // CALGEDITOR_H

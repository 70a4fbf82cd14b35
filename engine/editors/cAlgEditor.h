#pragma once

#include "cEditor.h"

#include "codegen/unitText.h"

class QPushButton;
class QStandardItem;
class cAlgDocument;
class cExpEditor;
class cTypeEditor;
class cTypeSelector;
class cVarEditor;

namespace vpl {
class cAlgDelegate;
class cAlgModel;
class cAlgView;
}

// Editor of an item drawn as a flowchart (function, class method, class, program), a view
// of its document: the diagram fills the page, the property panel holds the return type
// and the parameters diagram, and double presses open the popups over the diagrams.
class cAlgEditor : public cEditor
{
    Q_OBJECT

public:
    cAlgEditor(cAlgDocument* document, QWidget* parent = nullptr);
    ~cAlgEditor() override;

    // The diagram, its panel and its head, for writing it into a larger unit.
    FunctionSource functionSource() const;

    cAlgDocument* algDocument() const { return algDoc; }
    bool isTypeEnabled() const;
    bool parametersCreated() const;
    vpl::cAlgModel* algorithmModel() const { return mainModel; }
    vpl::cAlgModel* parametersModel() const { return paramModel; }
    vpl::cAlgView* algorithmView() const { return mainView; }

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
    void followDocument();
    void showDocumentState();
    void dropPendingItem();
    void dropPendingParamItem();
    void showCentred(QWidget* popup);
    bool isProgram() const;
    bool isClass() const;

    cAlgDocument* algDoc;
    vpl::cAlgView* mainView = nullptr;
    vpl::cAlgModel* mainModel = nullptr;
    vpl::cAlgDelegate* mainDelegate = nullptr;
    vpl::cAlgView* paramView = nullptr;
    vpl::cAlgModel* paramModel = nullptr;
    vpl::cAlgDelegate* paramDelegate = nullptr;
    cExpEditor* expressionEditor = nullptr;
    cVarEditor* variableEditor = nullptr;
    cTypeEditor* typeEditor = nullptr;
    QStandardItem* pendingItem = nullptr;
    QStandardItem* pendingParamItem = nullptr;
    QPushButton* paramButton = nullptr;
    cTypeSelector* typeSelector = nullptr;

    QWidget* paramContainer = nullptr;
};

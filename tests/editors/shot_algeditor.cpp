// Renders an algorithm editor with its panel open and each popup shown, for a look by eye:
//   shot_algeditor <output directory>
// Writes button.png, panel.png, expression.png, variable.png, category.png and name.png.

#include "documents/cAlgDocument.h"
#include "documents/cItemDocument.h"
#include "editors/cAlgEditor.h"
#include "editors/cNameEditor.h"

#include "properties/cExpEditor.h"
#include "properties/cTypeEditor.h"
#include "properties/cTypeSelector.h"
#include "properties/cVarEditor.h"
#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

namespace {

QString styleSheet()
{
    // The sheets are joined in list order into one application sheet, and where two rules are
    // equally specific Qt lets the later one win, so moving a path can change the pictures. A
    // resource that does not open adds nothing, and the rest still apply.
    QString sheet;
    for (const char* path : {":/project/project.css", ":/css/engine.css", ":/css/qt.css", ":/css/expeditor.css",
                             ":/css/typeeditor.css", ":/css/typeselector.css", ":/css/vareditor.css"}) {
        QFile file(QString::fromLatin1(path));
        if (file.open(QIODevice::ReadOnly))
            sheet += QString::fromUtf8(file.readAll());
    }
    return sheet;
}

void shoot(QWidget& w, const QString& dir, const QString& name)
{
    // Waiting this way keeps the event loop running, so pending layouts, popups and repaints are
    // done before the grab. The grab covers the widget and its children, not other windows on the
    // screen.
    QTest::qWait(400);
    w.grab().save(QDir(dir).filePath(name));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    app.setStyleSheet(styleSheet());

    cAlgDocument editorDocument(cAlgDocument::Kind::Function, QStringLiteral("FUNCTION__1"), QStringLiteral("Расчёт скорости"));

    // The document is declared before the editor that points to it, so it is destroyed after it.
    cAlgEditor editor(&editorDocument);
    editor.setAlgName(editor.id(), QStringLiteral("Расчёт скорости"));
    editor.findChild<cTypeSelector*>(QStringLiteral("returnTypeSelector"))->setType(QStringLiteral("ЦЕЛ(32)"));
    editor.resize(1100, 750);
    editor.show();
    QTest::qWait(400);

    vpl::cAlgModel* model = editor.algorithmModel();
    // The path goes from the root item to the first branch; that branch's child(0, 0) is its top
    // gap, the place an insert call takes.
    QStandardItem* branch = model->item(0, 0)->child(0, 0);
    QStandardItem* action = model->insertAction(branch->child(0, 0));
    action->setText(QStringLiteral("Путь за шаг"));
    action->setData(QStringLiteral("Путь за шаг"), vpl::NameRole);
    action->setData(QStringLiteral("s = v * dt;"), vpl::CodeRole);
    // Row 2 is counted after the insertion above: gap 0, the action at row 1, then the gap below
    // it, where the fork goes.
    model->insertFork(branch->child(2, 0));

    editor.setPropertyContainerCollapsed(false);
    shoot(editor, dir, QStringLiteral("button.png"));

    editor.createPropAlg();
    vpl::cAlgModel* panel = editor.parametersModel();
    QStandardItem* group = panel->item(0, 0)->child(0, 0);
    QStandardItem* variable = panel->insertAction(group->child(0, 0));
    variable->setText(QStringLiteral("v тип ЦЕЛ(32) = 0"));
    variable->setData(QStringLiteral("v"), vpl::NameRole);
    variable->setData(QStringLiteral("ЦЕЛ(32)"), vpl::TypeRole);
    variable->setData(QStringLiteral("0"), vpl::ValueRole);

    shoot(editor, dir, QStringLiteral("panel.png"));

    editor.algItemActivatedProp(variable);
    shoot(editor, dir, QStringLiteral("variable.png"));
    // The variable editor is dismissed before the category's popup is opened, so that category.png
    // shows one popup.
    editor.findChild<cVarEditor*>()->cancelBtnPressed();

    editor.algItemActivatedProp(group);
    shoot(editor, dir, QStringLiteral("category.png"));
    editor.findChild<cTypeEditor*>()->okBtnPressed();

    editor.setPropertyContainerCollapsed(true);
    editor.algItemActivated(action);
    shoot(editor, dir, QStringLiteral("expression.png"));

    cItemDocument namesDocument(QStringLiteral("VARIABLE__1"), QStringLiteral("Скорость"));

    // A separate window with its own document, so nothing done to the algorithm editor shows in
    // name.png.
    cNameEditor names(&namesDocument);
    names.resize(1100, 750);
    names.show();
    shoot(names, dir, QStringLiteral("name.png"));
    return 0;
}

/*
 * Writes the editor's state into a project element, reads it back, and hands its diagrams to the C
 * generator. The parameters element holds the return type and the panel diagram, and a sibling
 * algorithm element holds the main diagram. Both diagrams travel as Base64 text, and the quiet
 * flag is raised during both directions.
 */
#include "cAlgEditor.h"

#include "diagramText.h"

#include "codegen/cMethodGen.h"
#include "codegen/unitText.h"
#include "properties/cTypeSelector.h"

#include <QDebug>
#include <QDomDocument>
#include <QDomElement>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>

// The editor's part of the project file, and its C function.

void cAlgEditor::save(QDomDocument& doc, QDomElement& element)
{
    // Saving numbers the items, which touches their data but is no edit.
    QScopedValueRollback<bool> silent(quiet, true);

    QDomElement parameters = doc.createElement(QStringLiteral("parameters"));
    // The type element's presence is itself the record that a type is enabled; restore reads its
    // absence as disabled.
    if (typeEnabled) {
        QDomElement type = doc.createElement(QStringLiteral("type"));
        type.setAttribute(QStringLiteral("short_type"), typeSelector->currentType());
        parameters.appendChild(type);
    }
    if (paramsCreated) {
        QDomElement algorithm = doc.createElement(QStringLiteral("algorithm"));
        algorithm.setAttribute(QStringLiteral("store_type"), QStringLiteral("bin"));
        // Base64 contains no square brackets, so the text cannot end the CDATA section early.
        algorithm.appendChild(doc.createCDATASection(diagramToText(paramModel)));
        parameters.appendChild(algorithm);
    }
    element.appendChild(parameters);

    QDomElement algorithm = doc.createElement(QStringLiteral("algorithm"));
    algorithm.setAttribute(QStringLiteral("store_type"), QStringLiteral("bin"));
    algorithm.appendChild(doc.createCDATASection(diagramToText(mainModel)));
    element.appendChild(algorithm);
}

void cAlgEditor::restore(const QDomElement& element)
{
    // The rollback puts back the former value of quiet on each exit, not simply false.
    QScopedValueRollback<bool> silent(quiet, true);

    const QDomElement parameters = element.firstChildElement(QStringLiteral("parameters"));
    // An element without a parameters child leaves the panel as it was.
    if (!parameters.isNull()) {
        typeEnabled = false;
        typeSelector->hide();
        const QDomElement type = parameters.firstChildElement(QStringLiteral("type"));
        const QString shortType = type.attribute(QStringLiteral("short_type"));
        // A missing type element yields a null element whose attribute is empty, so both cases
        // leave the type disabled.
        if (!shortType.isEmpty()) {
            typeEnabled = true;
            typeSelector->setType(shortType);
            if (!isProgram())
                typeSelector->show();
        }
        const QDomElement algorithm = parameters.firstChildElement(QStringLiteral("algorithm"));
        if (!algorithm.isNull()) {
            diagramFromText(paramModel, algorithm.text());
            paramButton->hide();
            paramsCreated = true;
        } else {
            if (!isProgram())
                paramButton->show();
            paramsCreated = false;
            updateBtnGeometry();
        }
    }

    // Only direct children are searched, so the algorithm nested in parameters is not mistaken for
    // this one.
    const QDomElement algorithm = element.firstChildElement(QStringLiteral("algorithm"));
    if (!algorithm.isNull()) {
        qDebug() << algorithm.text();
        diagramFromText(mainModel, algorithm.text());
    }
    updateBtnGeometry();
}

FunctionSource cAlgEditor::functionSource() const
{
    FunctionSource source;
    // Classes and programs give void whatever the selector shows.
    const bool returnsNothing = editorType == ClassEditor || isProgram();
    source.returnType = returnsNothing ? QStringLiteral("void") : cTypeSelector::cTypeFor(typeSelector->currentType());
    source.takesParameters = !isProgram();
    source.name = nameEdit->text();
    source.diagram = mainModel;
    source.panel = paramModel;
    return source;
}

QString cAlgEditor::generate()
{
    // A class is written as a unit with its own function and an empty second part; other kinds
    // become a single function.
    if (editorType == ClassEditor)
        return classUnitText({ functionSource(), {} });
    return functionUnitText(functionSource());
}

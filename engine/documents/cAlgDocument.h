#pragma once

#include "cDiagramChange.h"
#include "cItemDocument.h"
#include "deviceTestCase.h"
#include "testCase.h"

#include "codegen/unitText.h"

#include <QByteArray>
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QPair>
#include <QVector>

#include <utility>

namespace vpl {
class cAlgModel;
}

// An item drawn as a flowchart (function, class method, class, program): its diagram, its
// parameter panel, its return type and whether the panel exists, with the item's part of the
// project file and its C function. Every user edit is one undo step holding the parts it changed
// as they were before and after it, so undoing gives back exactly the bytes that were there.
class cAlgDocument : public cItemDocument
{
    Q_OBJECT

public:
    enum class Kind { Function, Class, Program };
    // The mode of the parameters panel of a diagram of the kind.
    static vpl::cAlgModel::Mode panelMode(Kind kind);

    cAlgDocument(Kind kind, const QString& id, const QString& name, QObject* parent = nullptr);
    ~cAlgDocument() override;

    Kind kind() const { return m_kind; }
    bool isProgram() const { return m_kind == Kind::Program; }
    vpl::cAlgModel* algorithmModel() const { return m_algorithm; }
    vpl::cAlgModel* parametersModel() const { return m_parameters; }

    // Whether the item has a return type at all (a class has none); set up, not edited.
    bool isTypeEnabled() const { return m_typeEnabled; }
    void setTypeEnabled(bool enabled);
    // The catalogue's short label; the user's choice is one step.
    QString returnType() const { return m_returnType; }
    void setReturnType(const QString& shortLabel);
    bool parametersCreated() const { return m_parametersCreated; }
    // The user creates the parameter panel: one step.
    void createParameters();

    void setName(const QString& name) override;
    void commitPendingEdit() override;

    void save(QDomDocument& doc, QDomElement& element, SaveMode mode = UserSave) override;
    void restore(const QDomElement& element) override;
    QString generate() override;
    // The diagram, its panel and its head, for writing it into a larger unit.
    FunctionSource functionSource() const;
    // The byte form of the diagram and of the panel as last recorded: what writing the models
    // gives once pending edits are committed. Shared, not copied.
    QByteArray algorithmBytes() const;
    QByteArray parametersBytes() const;
    vpl::LoadReport restoreReport() const override { return m_lastRestore; }

    // A view tells which element of the diagram is current whenever that changes, so that undo
    // can make it current again; an index of another model counts as none.
    void setCurrentElement(const QModelIndex& element);

    // Element path: (row, column) from the top of the diagram down.
    using ElementPath = QVector<QPair<int, int>>;

    // What one edit changed, both ways: the parts of the diagram and of the panel it changed,
    // and the panel's existence and the return type before and after it.
    struct Change
    {
        cDiagramChange algorithm;
        cDiagramChange parameters;
        bool parametersBefore = false;
        bool parametersAfter = false;
        QString typeBefore;
        QString typeAfter;
        qint64 size() const;
    };

    // Bytes held by the undo steps of every document's history, for measuring.
    static qint64 liveStateBytes();

    // Where an edit moved each breakpoint: its path before and after (empty when its element went).
    using BreakpointMoves = QVector<QPair<ElementPath, ElementPath>>;

    // Used by the document's undo steps: the side after (or before) the edit put back; `moves`
    // carries the breakpoints over to their places on that side, those it does not name stay.
    void applyChange(const Change& change, bool toAfter, const ElementPath& current,
                     const BreakpointMoves& moves = {});
    ElementPath currentElementPath() const;
    // The diagram element at the path, or an invalid index.
    QModelIndex indexOfPath(const ElementPath& path) const;
    ElementPath pathOf(const QModelIndex& element) const;

    // Breakpoints on diagram elements. They follow their elements through edits, are saved with
    // the item only when there are any, and are no step of the history: toggling one marks the
    // project changed (changedOutsideHistory) without anything to undo.
    bool hasBreakpoint(const QModelIndex& element) const;
    // False when the index is not an element of the diagram that a run can stop at.
    bool toggleBreakpoint(const QModelIndex& element);
    void clearBreakpoints();
    QList<QPersistentModelIndex> breakpoints() const;
    QList<ElementPath> breakpointPaths() const;
    // At most this many are read back from a file.
    static constexpr int maxBreakpoints = 10000;

    // The test cases kept with a function or method, saved with the item only when there are any.
    QVector<TestCase> testCases() const { return m_testCases; }
    // The user's edit of the list: one step of the history, named stepName.
    void setTestCases(const QVector<TestCase>& cases, const QString& stepName);
    // Used by that step: the list put back, nothing recorded.
    void putTestCases(const QVector<TestCase>& cases);
    // The cases of a program, run on the device's simulated chip; kept and edited as those above.
    QVector<DeviceTestCase> deviceTestCases() const { return m_deviceTestCases; }
    void setDeviceTestCases(const QVector<DeviceTestCase>& cases, const QString& stepName);
    void putDeviceTestCases(const QVector<DeviceTestCase>& cases);

signals:
    void returnTypeChanged(const QString& shortLabel);
    void parametersCreatedChanged(bool created);
    // An undo or redo step made this element of the diagram current again (invalid: none).
    void currentElementRestored(const QModelIndex& index);
    void breakpointsChanged();
    void testCasesChanged();
    void deviceTestCasesChanged();
    // The item's saved part was read back into the document (its views show it anew).
    void restored();

private:
    void record(const QString& stepName);
    // The writing of both diagrams as they are; bytes a diagram was just read from stand for its
    // writing when it is still what they hold.
    void refreshBaseline(const QByteArray& algorithmRead = QByteArray(), const QByteArray& parametersRead = QByteArray());
    bool syncEntryName();
    void onSoftReset();
    void saveBreakpoints(QDomDocument& doc, QDomElement& element) const;
    void restoreBreakpoints(const QDomElement& element);
    void setBreakpointPaths(const QList<ElementPath>& paths);
    void dropLostBreakpoints();

    Kind m_kind;
    vpl::cAlgModel* m_algorithm;
    vpl::cAlgModel* m_parameters;
    bool m_typeEnabled = true;
    QString m_returnType;
    bool m_parametersCreated = false;

    // While set, model changes are the document's own (set-up, restore, undo), not edits.
    bool m_silent = false;
    bool m_pendingEdit = false;
    vpl::LoadReport m_lastRestore;
    // The document as the last step left it, to find what the next edit changes. Records put
    // back or replaced keep the numbers of their own writing: the numbers are made right when
    // the bytes are asked for, not on every edit.
    mutable cDiagramChange::Written m_writtenAlgorithm;
    mutable cDiagramChange::Written m_writtenParameters;
    mutable bool m_numbersStale = false;
    bool m_baseParametersCreated = false;
    QString m_baseReturnType;
    ElementPath m_currentBefore;
    QPersistentModelIndex m_current; // kept by the model across the edits of a step
    // Persistent: they move with their elements while the diagram is edited. Beside each, its
    // path in the state of the last step, to tell an undo where it was.
    QList<QPersistentModelIndex> m_breakpoints;
    QList<ElementPath> m_breakpointBaseline;
    QVector<TestCase> m_testCases;
    QVector<DeviceTestCase> m_deviceTestCases;
    BreakpointMoves takeBreakpointMoves();
};

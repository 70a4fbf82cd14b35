#pragma once

#include "run/caseOutcome.h"

#include "documents/testCase.h"

#include <QPointer>
#include <QVector>
#include <QWidget>

class cAlgDocument;
class QAction;
class QLabel;
class QTableWidget;
class QTableWidgetItem;

// The "Тесты" dock: the cases of the current function or method as a table to edit (each change
// one step of the item's history), with what the last test run gave beside what was expected.
class cTestsPanel : public QWidget
{
    Q_OBJECT

public:
    enum Column { NameColumn, InputsColumn, ExpectedColumn, ToleranceColumn, OutputColumn, ActualColumn, VerdictColumn };

    explicit cTestsPanel(QWidget* parent = nullptr);

    // Null: an item without cases (a program, a class) or none at all.
    void setDocument(cAlgDocument* document);
    cAlgDocument* document() const;
    // What the last run gave, per case (empty when the item has not been run since its cases changed).
    void setOutcomes(const QVector<CaseOutcome>& outcomes);
    void setOutcome(int row, const CaseOutcome& outcome);
    void setSummary(const QString& text);
    // Buttons for the window's actions ("Выполнить тесты" ...), after the panel's own.
    void addButtons(const QList<QAction*>& actions);
    QTableWidget* table() const { return m_table; }
    int currentRow() const;

    // The texts of a table cell: "a = 1; b = 2", an output with "\n" for line breaks.
    static QString valuesText(const TestCase::Values& values);
    static TestCase::Values valuesFromText(const QString& text);
    static QString escaped(const QString& text);
    static QString unescaped(const QString& text);

    QAction* addCaseAction() const { return m_add; }
    QAction* duplicateCaseAction() const { return m_duplicate; }
    QAction* removeCaseAction() const { return m_remove; }

signals:
    void caseActivated(int row);
    void currentCaseChanged(int row);

private:
    void fill();
    void fillRow(int row, const TestCase& testCase);
    void showOutcome(int row);
    void fitColumns();
    void cellEdited(QTableWidgetItem* item);
    void addCase();
    void duplicateCase();
    void removeCase();
    void updateActions();
    TestCase newCase() const;

    QPointer<cAlgDocument> m_document;
    QVector<CaseOutcome> m_outcomes;
    QTableWidget* m_table;
    QLabel* m_summary;
    QLabel* m_empty;
    QAction* m_add;
    QAction* m_duplicate;
    QAction* m_remove;
    QWidget* m_buttons;
    bool m_filling = false;
};

#pragma once

#include "simtest/deviceCaseOutcome.h"

#include "documents/deviceTestCase.h"

#include <QPointer>
#include <QVector>
#include <QWidget>

class cAlgDocument;
class QAction;
class QLabel;
class QTableWidget;
class QTableWidgetItem;

// The "Тесты" dock's table for a program: its cases on the device's simulated chip (simulated
// time, inputs at simulated times, UART lines and pin levels expected), each change one step of
// the item's history, with what the last run gave beside what was expected.
class cDeviceTestsPanel : public QWidget
{
    Q_OBJECT

public:
    enum Column { NameColumn, TimeColumn, InputsColumn, UartColumn, PinsColumn, ActualColumn, VerdictColumn };

    explicit cDeviceTestsPanel(QWidget* parent = nullptr);

    // A program's document, or null.
    void setDocument(cAlgDocument* document);
    cAlgDocument* document() const;
    void setOutcomes(const QVector<DeviceCaseOutcome>& outcomes);
    void setOutcome(int row, const DeviceCaseOutcome& outcome);
    void setSummary(const QString& text);
    void addButtons(const QList<QAction*>& actions);
    QTableWidget* table() const { return m_table; }
    int currentRow() const;

    // Cell texts. Inputs: "B0 = 1 @ 0.5; UART @ 0.2 = text" (";" and "\" in a text escaped with
    // "\", line breaks as "\n"); pins: "B0 = 1 @ 2"; UART lines: one after another, "\n" between.
    static QString inputsText(const DeviceTestCase& testCase);
    // False, and *error, when a part is not one of those forms.
    static bool inputsFromText(const QString& text, DeviceTestCase* testCase, QString* error);
    static QString pinsText(const QVector<DeviceTestCase::PinLevel>& pins);
    static bool pinsFromText(const QString& text, QVector<DeviceTestCase::PinLevel>* pins, QString* error);
    static QString linesText(const QStringList& lines);
    static QStringList linesFromText(const QString& text);

    QAction* addCaseAction() const { return m_add; }
    QAction* duplicateCaseAction() const { return m_duplicate; }
    QAction* removeCaseAction() const { return m_remove; }

private:
    void fill();
    void fillRow(int row, const DeviceTestCase& testCase);
    void showOutcome(int row);
    void fitColumns();
    void cellEdited(QTableWidgetItem* item);
    void addCase();
    void duplicateCase();
    void removeCase();
    void edit(const QVector<DeviceTestCase>& cases, const QString& stepName, int row);
    void updateActions();

    QPointer<cAlgDocument> m_document;
    QVector<DeviceCaseOutcome> m_outcomes;
    QTableWidget* m_table;
    QLabel* m_summary;
    QLabel* m_problem;
    QAction* m_add;
    QAction* m_duplicate;
    QAction* m_remove;
    QWidget* m_buttons;
    bool m_filling = false;
};

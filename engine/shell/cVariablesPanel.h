#pragma once

#include <QPair>
#include <QString>
#include <QVector>
#include <QWidget>

class QAction;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
struct RunVariable;

// The "Переменные" dock: every parameter and variable of the running unit (shown name, C name,
// type, value), the values of one recorded step, those that changed in it highlighted; buttons
// for stepping through the recording sit above the list.
class cVariablesPanel : public QWidget
{
    Q_OBJECT

public:
    explicit cVariablesPanel(QWidget* parent = nullptr);

    enum Column { ShownNameColumn, CNameColumn, TypeColumn, ValueColumn };

    void setVariables(const QVector<RunVariable>& variables);
    // Values in the order of setVariables; a value missing from the list shows as unknown.
    void showValues(const QVector<QString>& values, const QVector<bool>& changed);
    // Where the shown values come from, e.g. "Шаг 3 из 10: «s = s + i»".
    void setCaption(const QString& text);
    void setStepActions(const QList<QAction*>& actions);
    void clear();

    // A watch shown in groups (a chip's: parameters, locals, globals, its registers), each a
    // heading row with its variables under it; values changed since the last stop highlighted.
    // Values are editable: valueEdited() says what was typed.
    struct WatchRow
    {
        QString shownName;
        QString cName;
        QString type;
        QString value;
        bool changed = false;
    };
    void showWatch(const QVector<QPair<QString, QVector<WatchRow>>>& groups);
    // The row of that group and name in the watch, or null.
    QTreeWidgetItem* watchRow(const QString& group, const QString& shownName) const;

signals:
    void valueEdited(const QString& group, const QString& shownName, const QString& value);

public:

    QTreeWidget* list() const { return m_list; }
    QString caption() const;
    int rowOf(const QString& shownName) const;
    QString valueOf(const QString& shownName) const;
    bool isHighlighted(const QString& shownName) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitColumns();

    QTreeWidget* m_list;
    QLabel* m_caption;
    QWidget* m_buttons;
    bool m_watchConnected = false;
};

#pragma once

#include "projectSearch.h"

#include <QVector>
#include <QWidget>

class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

// The search field and its results list (item, element, matching text). The window fills it;
// choosing a result (Enter, a press, next / previous) asks the window to show it.
class cFindPanel : public QWidget
{
    Q_OBJECT

public:
    explicit cFindPanel(QWidget* parent = nullptr);

    QString text() const;
    void setHits(const QVector<SearchHit>& hits);
    const QVector<SearchHit>& hits() const { return found; }
    int currentHit() const;
    // Moves to the next (+1) or previous (-1) result, round the ends, and shows it.
    void step(int direction);
    void focusField();

signals:
    void searchRequested(const QString& text);
    void hitChosen(const SearchHit& hit);

private:
    void choose(QTreeWidgetItem* row);

    QLineEdit* field = nullptr;
    QLabel* summary = nullptr;
    QTreeWidget* list = nullptr;
    QVector<SearchHit> found;
};

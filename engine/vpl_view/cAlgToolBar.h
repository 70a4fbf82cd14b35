#pragma once

#include <QToolBar>

namespace vpl {

// The view's hover bar. It owns the actions it shows: they are made anew for every element,
// so each set is deleted as soon as the bar stops showing it.
class cAlgToolBar : public QToolBar
{
    Q_OBJECT

public:
    explicit cAlgToolBar(const QString& title, QWidget* parent = nullptr);

    void setShownActions(const QList<QAction*>& list);
    // Takes every action off the bar and deletes those the bar owns.
    void clearShownActions();
};

} // namespace vpl

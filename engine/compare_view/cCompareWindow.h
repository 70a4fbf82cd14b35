#pragma once

#include "compare/projectDiff.h"

#include <QModelIndex>
#include <QPair>
#include <QString>
#include <QVector>
#include <QWidget>

#include <memory>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class cCompareDiagramView;

namespace vpl {
class cAlgDelegate;
class cAlgModel;
}

// Two versions of a project side by side: the tree says which items changed; the two diagrams
// of the chosen item stand next to each other, scroll together, and show the elements added
// (green), removed (red), changed (orange) and moved (blue); keys go from change to change.
class cCompareWindow : public QWidget
{
    Q_OBJECT

public:
    // `before` is shown on the left, `after` (usually the project being edited) on the right.
    cCompareWindow(const ProjectSnapshot& before, const QString& beforeTitle, const ProjectSnapshot& after,
                   const QString& afterTitle, QWidget* parent = nullptr);
    ~cCompareWindow() override;

    static QColor addedColour();
    static QColor removedColour();
    static QColor changedColour();
    static QColor movedColour();

    const ProjectDiff& diff() const { return m_diff; }
    QTreeWidget* itemTree() const { return m_tree; }
    cCompareDiagramView* oldView() const { return m_oldView; }
    cCompareDiagramView* newView() const { return m_newView; }
    // Shows the item's two diagrams; false when neither version has the ID.
    bool showItem(const QString& id);
    QString shownItem() const { return m_shownId; }
    // The changes of the item shown that the keys go through, and the one last gone to (-1: none).
    int changeCount() const { return m_stops.size(); }
    int currentChange() const { return m_stop; }

public slots:
    void nextChange();
    void previousChange();

private:
    void buildTree();
    QTreeWidgetItem* addTreeItem(QTreeWidgetItem* parent, const ItemDiff& d);
    QWidget* buildDiagramSide(const QString& beforeTitle, const QString& afterTitle);
    void onTreeSelection();
    void loadSide(vpl::cAlgModel* model, cCompareDiagramView* view, const ItemSnapshot* item);
    void markChanges(const ItemDiff& d);
    void goToChange(int stop);
    void syncScrollBars();
    QString summary(const ItemDiff& d) const;

    ProjectDiff m_diff;
    QString m_shownId;
    QTreeWidget* m_tree = nullptr;
    QLabel* m_summary = nullptr;
    QLabel* m_position = nullptr;
    cCompareDiagramView* m_oldView = nullptr;
    cCompareDiagramView* m_newView = nullptr;
    vpl::cAlgModel* m_oldModel = nullptr; // Owned (child).
    vpl::cAlgModel* m_newModel = nullptr; // Owned (child).
    std::unique_ptr<vpl::cAlgDelegate> m_oldDelegate;
    std::unique_ptr<vpl::cAlgDelegate> m_newDelegate;
    // The changes the keys stop at: the element in the old and in the new diagram.
    QVector<QPair<QPersistentModelIndex, QPersistentModelIndex>> m_stops;
    int m_stop = -1;
    bool m_syncing = false;
};

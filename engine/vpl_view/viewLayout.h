#pragma once

#include "viewGeometry.h"

#include <QPoint>
#include <QSet>
#include <QSize>
#include <QVector>

class QStandardItem;

namespace vpl {

class cAlgModel;
class ElementSizes;

// Lays out a diagram: every element rendered once per pass through ElementSizes, the fillers
// stretched so that each branch is as tall as the tallest, everything placed on the grid. After
// an edit inside one column of the entry, that column alone is laid out: the edits seen since the
// last pass are kept, so that a pass redoes no more than they reach. Draws nothing itself.
class ViewLayout
{
public:
    static constexpr int hMargin = 80;
    static constexpr int vMargin = 30;
    static constexpr int hGap = ViewGeometry::hGap;
    static constexpr int vGap = ViewGeometry::vGap;

    explicit ViewLayout(ElementSizes& sizes);

    void setModel(cAlgModel* model) { m_model = model; }
    ViewGeometry& geometry() { return m_geometry; }
    const ViewGeometry& geometry() const { return m_geometry; }

    // The whole diagram, placed from `origin` (the content's top-left in viewport coordinates).
    // The pass stays open until finishPass(), so that the view can take the new size meanwhile.
    void layOut(const QPoint& origin);
    // Whether the diagram is still one entry with the columns the last whole pass found, and the
    // column one of them.
    bool canLayOutColumn(int column) const;
    // After an edit inside one column of the entry (canLayOutColumn said yes), that column
    // alone; false (having changed nothing the whole pass does not redo, and the pass closed)
    // when the edit reached further.
    // `moved`: the subtrees placed anew, whose things in a paint index move; `linesMoved`: lines
    // of other columns ended at what moved, and an index of them is out of date.
    bool layOutColumn(int column, const QPoint& origin, QVector<QStandardItem*>& moved,
                      bool& linesMoved);
    void finishPass();

    bool inPass() const { return m_inPass; }
    // Within a pass, while the elements are rendered: what the model says now is the pass's own.
    bool rendering() const { return !m_renderGuard; }
    quint32 passNumber() const { return m_passNumber; }
    // What a view's paint and hit tests need once laid out (margins included).
    QSize contentSize() const;
    // Renders one element anew (its state changed), with what it holds when `recursive`.
    void renderElement(QStandardItem* item, bool recursive);
    // The child of `item` in `column` that takes up the column's spare height, if any.
    static QStandardItem* resizableChild(QStandardItem* item, int column);

    // What the model tells: an edit of `item` (its data or its children; null: the root).
    void noteEdit(const QStandardItem* item);
    // Rows or columns came into `parent`.
    void noteInsertedInto(const QStandardItem* parent) { m_insertedParents.insert(parent); }
    // Elements in the range of `parent` (null: unknown) render anew in the next pass, with their
    // children; a last row or column of -1 means all of them.
    void markChanged(const QStandardItem* parent, int firstRow, int lastRow, int firstColumn,
                     int lastColumn);
    // Called before rows or columns of `parent` go; true when an entry went.
    bool forgetItems(const QStandardItem* parent, int firstRow, int lastRow, int firstColumn,
                     int lastColumn);
    // Every element renders anew in the next pass (what all pictures are drawn from changed).
    void renderAllAnew() { ++m_renderEpoch; }
    // The pass that is due: -1 for the whole diagram, else the one column edited since the last.
    // Edits from now on belong to the next one.
    int takeDueColumn();
    bool wholePassDue() const { return m_fullPassDue; }
    void setWholePassDue(bool due) { m_fullPassDue = due; }
    // Something changed that the layout does not see: the next pass is a whole one.
    void invalidate();
    // Entries dropped (their pictures already released) and everything remembered forgotten.
    void clear();
    // The diagram changed shape without a pass: no column can be laid out alone until the next.
    void forgetColumnsUnless(const QStandardItem* top);

private:
    // Branches a column pass grew in place (by column), and the items it rendered anew or moved
    // there: only those go into the paint index anew.
    struct GrownBranches
    {
        QVector<bool> inPlace;
        QVector<QStandardItem*> moved;
    };
    // What the last full pass found of each column of the entry (a branch or a connector with
    // all it holds), so that an edit inside one column relays out only that column: the others
    // keep their places as long as the column keeps its widths and height and the tallest
    // branch stays as tall. Content coordinates.
    struct TopColumn
    {
        QPoint cursor;          // where the entry's placement starts the column
        int axis = 0;           // the width the column's top is centred in
        int colWidth = 0;
        int zeroColWidth = 0;
        int naturalHeight = 0;  // a branch's height before stretching
        int height = 0;         // after
        int elements = 0;       // entries of the column
        QPoint topPos;          // where the column's top stands
        // Lines from other columns end here: the top, and the last address of the return line.
        const QStandardItem* lastAddress = nullptr;
        QPoint lastAddressPos;
    };

    ElementImage* entry(const QStandardItem* item) { return m_geometry.find(item); }
    ElementImage* entryOf(const QStandardItem* item) { return m_geometry.current(item); }
    int heightOf(const QStandardItem* item) const { return m_geometry.height(item); }
    int widthOf(const QStandardItem* item) const { return m_geometry.width(item); }
    int branchHeight(const QStandardItem* item) const { return m_geometry.branchHeight(item); }
    int colWidth(const QStandardItem* item, int column) const
    {
        return m_geometry.colWidth(item, column);
    }
    int zeroColWidth(const QStandardItem* item, int column) const
    {
        return m_geometry.zeroColWidth(item, column);
    }
    void notePassGeometry();
    void forgetMetrics();
    QStandardItem* renderWhole(QStandardItem* root);
    void dropUnmetEntries();
    void stretchBranches(QStandardItem* entryItem);
    void recordColumns();
    bool giveUpColumnPass();
    bool renderColumns(int column, bool local, QVector<int>& redo, int& deepest);
    bool stretchColumns(const QVector<int>& redo, int column, int deepest, bool everyBranch,
                        GrownBranches& grown);
    bool placeColumns(const QVector<int>& redo, bool local, bool everyBranch,
                      const QVector<bool>& inPlace);
    void endPass();
    void renderLocal(QStandardItem* item);
    void unstretch(QStandardItem* item);
    void renderChildren(QStandardItem* item, bool edited);
    void forgetHeights(const QStandardItem* item);
    void stretchItem(QStandardItem* item, int height);
    void stretchColumn(QStandardItem* item, int column, int height);
    bool growBy(QStandardItem* item, int delta, QVector<QStandardItem*>& moved);
    bool growFiller(QStandardItem* filler, int delta);
    void placeTopLevel();
    void placeItem(QStandardItem* item, const QPoint& pos, const QPoint& cursor, int axisWidth,
                   bool recursive);
    void translateSubtree(QStandardItem* item, const QPoint& delta);
    void liftConnectorsAndTitles();
    void markEdited(const QStandardItem* item);
    bool forgetSubtree(const QStandardItem* item);

    ElementSizes& m_sizes;
    cAlgModel* m_model = nullptr;
    // The entries of removed items are dropped before the items go (see forgetItems); a pass
    // renders every entry anew and drops those of items it did not meet, reusing the others'
    // memory.
    ViewGeometry m_geometry;
    QPoint m_origin; // of the running pass

    QVector<TopColumn> m_topColumns;
    const QStandardItem* m_topEntry = nullptr; // the entry they describe; null: no column pass
    int m_entryElements = 0;                   // entries outside the columns (the entry itself)
    int m_deepestBranch = 0;
    bool m_placingColumns = false;             // the full pass records the columns' placement
    const QStandardItem* m_lastAddressMet = nullptr; // by the running pass, in tree order
    // Edits seen since the last pass: all within m_dirtyColumn, unless a full pass is due.
    int m_dirtyColumn = -1;
    quint32 m_retriedPass = 0; // the column pass that gave up, while the whole pass redoes it
    bool m_fullPassDue = true;
    // Metrics kept from the last pass, valid for what no edit reached since (edits forget those
    // of the items they reach and their ancestors); a local pass relies on them.
    bool m_memosKept = false;
    bool m_localPass = false;
    quint32 m_editEpoch = 1;       // marks the edits seen since the last pass
    int m_erasedSincePass = 0;     // entries dropped since the last pass
    bool m_addressesChanged = false; // an address came or went since the last pass
    QSet<const QStandardItem*> m_insertedParents; // rows or columns came into them since then
    QSize m_knownContent;
    bool m_contentKnown = false;

    bool m_inPass = false;
    bool m_renderGuard = true;
    quint32 m_passNumber = 1;  // of the last or running pass
    size_t m_metInPass = 0;    // entries the running pass has rendered so far
    quint32 m_renderEpoch = 1; // renewed when what every picture is drawn from changes
};

} // namespace vpl

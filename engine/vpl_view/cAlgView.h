#pragma once

#include "cAlgDelegate.h"
#include "elementSizes.h"
#include "viewClipboard.h"
#include "viewHoverBar.h"
#include "viewLayout.h"
#include "viewMarks.h"
#include "viewPaintIndex.h"
#include "viewPictures.h"
#include "viewZoom.h"

#include <QAbstractItemView>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QPalette>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QPointer>
#include <QRegion>
#include <QSet>
#include <QTimer>

#include <functional>

class QStandardItem;
class QToolBar;

namespace vpl {

class cAlgItem;
class cAlgModel;
class cAlgDelegate;
enum class ConnSide; // defined in vpl/cAlgItem.h, which this header need not include

// Shows a diagram: lays out every element from the shape of the item tree, paints the rendered
// elements and their connection lines, and offers the diagram actions in a hover tool bar.
class cAlgView : public QAbstractItemView, private ElementSizes
{
    Q_OBJECT

public:
    explicit cAlgView(QWidget* parent = nullptr);
    ~cAlgView() override;

    cAlgModel* algModel() const;
    cAlgDelegate* algDelegate() const;
    QToolBar* toolBar() const;

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;

    // Geometry of the last layout; (0, 0) for an element that was not rendered.
    QSize elementSize(const QModelIndex& index) const;
    QSize elementSize(const QStandardItem* item) const;
    QPoint elementPos(const QModelIndex& index) const;
    QPoint elementPos(const QStandardItem* item) const;
    bool hasElement(const QModelIndex& index) const;
    int elementCount() const;
    // Distinct element pictures kept (elements that look alike share one).
    int pictureCount() const;
    // Of those, the ones holding an image: those out of sight let it go once there are many.
    int imageCount() const { return m_pictures.cache().heldImages(); }
    int branchHeight(const QStandardItem* item) const;
    int branchWidth(const QStandardItem* item) const;
    int colWidth(const QStandardItem* item, int column) const;
    int zeroColWidth(const QStandardItem* item, int column) const;
    QString describeGeometry(const QStandardItem* item) const;

    // Zoom: the layout and every geometry query above stay at 100 %; what is shown, hit tests
    // and visualRect are scaled. The scroll bars count pixels at 100 %.
    qreal zoom() const { return m_zoom.factor(); }
    static constexpr qreal minZoom = ViewZoom::minZoom;
    static constexpr qreal maxZoom = ViewZoom::maxZoom;
    // The C of a fragment for the clipboard's plain text, given by whoever knows how to write it.
    using FragmentText = ViewClipboard::FragmentText;
    void setFragmentText(FragmentText text) { m_clipboard.setFragmentText(std::move(text)); }
    // Clipboard actions for a menu, children of the owner: copy, cut, paste.
    QList<QAction*> clipboardActions(QObject* owner);

    // The whole diagram at 100 % (size in pixels), drawn from the model rather than from the
    // element pictures, so that a vector device gets shapes and texts; nothing current or hovered
    // is marked.
    // Only what meets `part` (diagram coordinates) is drawn when it is given, for one printed page
    // of a large diagram.
    QSize diagramSize() const;
    void renderDiagram(QPainter* painter, const QRect& part = QRect());

    // The actions of a "Вид" menu: zoom in, zoom out, 100 %, fit to the window.
    QList<QAction*> viewActions() const { return m_viewActions; }

    const int hMargin = ViewLayout::hMargin;
    const int vMargin = ViewLayout::vMargin;
    const int hGap = ViewLayout::hGap;
    const int vGap = ViewLayout::vGap;

    void setAlgModel(cAlgModel* model);
    void setAlgDelegate(cAlgDelegate* delegate);
    QStyleOptionViewItem itemViewOptions(const QStandardItem* item) const;
    void drawConnections(QStandardItem* item);
    QPoint connectionPoint(const QModelIndex& index, ConnSide side) const;
    void drawConnector(const QPoint& from, ConnSide side, const QPoint& to, ConnSide targetSide);
    QSize contentSize() const;
    void drawForkLabels(QPainter* painter);
    void drawFocusFrame(QPainter* painter);

    // Marks drawn on elements that a check found faulty (red for errors, orange for warnings),
    // each kept until its element is edited or new marks are set.
    void setProblemMarks(const QList<QPair<QPersistentModelIndex, bool>>& marksWithError);
    int problemMarkCount() const { return m_marks.problemCount(); }
    // A run's marks: a red dot on each element with a breakpoint, and a frame and arrow on the
    // element about to execute (invalid: none). Only the viewport is repainted for them.
    void setBreakpointMarks(const QList<QPersistentModelIndex>& elements);
    int breakpointMarkCount() const { return m_marks.breakpointCount(); }
    void setExecutingElement(const QPersistentModelIndex& element);
    // What test cases reached: a stripe along the element's foot, green for reached, orange for
    // a decision that went one way only, red for never reached; each kept until its element is
    // edited or new marks are set.
    using CoverageMark = ViewMarks::Coverage;
    void setCoverageMarks(const QList<QPair<QPersistentModelIndex, CoverageMark>>& marks);
    int coverageMarkCount() const { return m_marks.coverageCount(); }
    QPersistentModelIndex executingElement() const { return m_marks.executing(); }
    // Elements shown in a colour of their own (a comparison's added, removed and changed ones): a
    // tinted fill and a frame over the element, under the other marks; kept until set anew.
    void setElementHighlights(const QList<QPair<QPersistentModelIndex, QColor>>& highlights);
    int elementHighlightCount() const { return m_marks.highlightCount(); }
    // The colour the element is shown in; invalid when none.
    QColor elementHighlight(const QModelIndex& index) const { return m_marks.highlight(index); }
    // Actions added below the diagram actions in an element's context menu (not owned).
    void setContextActions(const QList<QAction*>& actions) { m_contextActions = actions; }

signals:
    void updateImage(QStandardItem* item);
    void doubleClickedItem(const QStandardItem* item);
    // A clipboard action that could not be done, with the message the user was shown.
    void refused(const QString& message);


public slots:
    // Keeps the diagram point under `anchor` (viewport coordinates; the centre when null) in place.
    void setZoom(qreal zoom, const QPoint& anchor = QPoint());
    void zoomIn();
    void zoomOut();
    void zoomToFit();
    void reset() override;
    // The pointer rests on the element: its hover bar is due.
    virtual void enteredSlot(const QModelIndex& index);
    void created(const vpl::cAlgItem* item);
    // Removes the current element unless it is one the diagram cannot lose; false when nothing went.
    bool removeCurrentElement();
    // The clipboard: the current element with all it holds, or its whole branch from its title.
    // What cannot be done is said to the user (and through refused); false then.
    bool copyCurrent();
    bool cutCurrent();
    bool paste();

protected slots:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;
    void updateGeometries() override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QVector<int>& roles = QVector<int>()) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;

protected:
    // Delete belongs to the diagram while it has the focus, not to a window's shortcut.
    bool event(QEvent* event) override;
    // No element tool tip while the hover bar is up: it would cover the bar's buttons.
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    QStyleOptionViewItem viewOptions() const override;
    // Below minZoom, for a view that only shows (the overview of a large diagram).
    void setLowestZoom(qreal zoom) { m_zoom.setLowest(zoom); }

    // The whole diagram laid out anew; after an edit inside one column of the entry, that column
    // alone, false (having changed nothing the whole pass does not redo) when the edit reached
    // further.
    void relayout();
    bool relayoutColumn(int column);
    void selectStructure(QStandardItem* item, bool clearFirst);
    void chooseElement(const QModelIndex& index);
    void openElement(const QModelIndex& index);
    // The gap after the element, or for the address or exit that ends a branch the one before it.
    QModelIndex gapAfter(const QModelIndex& index) const;
    // Where Insert and paste go: the current element, else the gap last pressed.
    QModelIndex insertionPlace() const;
    void notePress(const QModelIndex& index);
    void showInsertMenu(const QModelIndex& index);

private:
    ElementImage* entry(const QModelIndex& index);
    const ElementImage* entry(const QModelIndex& index) const;
    ElementImage* entry(const QStandardItem* item);
    const ElementImage* entry(const QStandardItem* item) const;
    void ensureLayout() const;
    // What the layout asks of the view: the elements drawn as pictures.
    bool canRender() const override { return m_delegate; }
    bool stateOf(QStandardItem* item, int& state) const override;
    void render(QStandardItem* item, ElementImage& e, int state) override;
    bool renderStretched(QStandardItem* item, ElementImage& e, const QSize& size) override;
    void announce(QStandardItem* item) override { emit updateImage(item); }
    void release(const QStandardItem* item, ElementImage& e) override;
    ElementImage* renderImage(const QStyleOptionViewItem& option, const QModelIndex& index,
                              const ElementImage* shown);
    void checkPictures(const QStyleOptionViewItem& options);
    QStandardItem* itemOf(const QModelIndex& index) const;
    void rerender(const QModelIndex& index);
    void clearCache();
    void forgetItems(const QModelIndex& parent, int firstRow, int lastRow, int firstColumn,
                     int lastColumn);
    void noteEdit(const QStandardItem* item);
    void softReset();
    void addToPaintIndex(QStandardItem* item, const QPoint& scroll);
    // The same for a subtree already in the index after a column pass: only what the pass moved
    // or rendered anew is visited (what it left alone holds nothing that changed), its things
    // keep their numbers and move; new items are added. Lines ending at what moved follow.
    void refreshPaintIndex(QStandardItem* item, const QPoint& scroll);
    void refreshElement(QStandardItem* item, ElementImage& e, const QPoint& scroll);
    void refreshLines(QStandardItem* item, ElementImage& e, const QPoint& scroll);
    bool shiftLines(const QStandardItem* item, const ElementImage& e);
    bool movedRigidly(const ElementImage& e) const;
    void addLines(QStandardItem* item, ElementImage& e, const QPoint& scroll);
    void refreshPendingLines(const QPoint& scroll);
    // The things of an item that goes leave the index; lines that ended there are redone.
    void dropFromPaintIndex(const QStandardItem* item, ElementImage& e);
    QRect indexedBounds(const ElementImage& e, const QPoint& scroll) const;
    QRect lineBounds(const QPoint& from, ConnSide side, const QPoint& to, ConnSide targetSide) const;
    QRect labelMargins() const;
    // What a fork's labels cover in the index.
    QRect labelBounds(const ElementImage& e, const QPoint& scroll) const;
    bool movedInPass(const ElementImage& e) const;
    mutable QFont m_labelFont; // the font m_labelReach was measured with
    mutable QRect m_labelReach;
    mutable bool m_labelMeasured = false;
    // The paint index's things meeting the rectangle in tree order, whatever order they came in.
    QVector<int> findInOrder(ViewPaintIndex::Layer layer, const QRect& rect) const;
    void markChanged(const QModelIndex& parent, int firstRow, int lastRow, int firstColumn,
                     int lastColumn);
    void selectByKind(QStandardItem* item, QItemSelection& pending);
    bool isPendingSelected(const QStandardItem* item, const QItemSelection& pending) const;

    QPointer<cAlgModel> m_model;
    QPointer<cAlgDelegate> m_delegate;
    ViewLayout m_layout;
    ViewGeometry& m_geometry = m_layout.geometry();
    ViewGeometry::Entries& elements() { return m_geometry.entries(); }
    ElementImage* entryOf(const QStandardItem* item) { return m_geometry.current(item); }
    QPoint shownPos(const ElementImage& e) const { return m_geometry.shownPos(e); }
    QPoint m_mousePos;
    bool m_layoutValid = false;
    QTimer m_layoutTimer; // runs a due layout pass at the next turn of the event loop
    ViewHoverBar m_hoverBar;
    // A gap is never current, yet a user who pressed one inserts and pastes there.
    QPersistentModelIndex m_pressedGap;
    QPainter* m_linePainter = nullptr; // the paint event's painter while lines are drawn
    bool m_drawingStraight = false;    // renderDiagram: no raster slices of stretched gaps
    QRect m_exposed;                   // the area the current paint event repaints

    // What paint and hit tests look up by place, built after a layout pass when first needed.
    struct PaintLine
    {
        QPoint from; // content coordinates
        ConnSide side;
        QPoint to;
        ConnSide targetSide;
        QStandardItem* source;
        const QStandardItem* target;
    };
    using LinkVisitor = std::function<void(const QPoint& from, ConnSide side, const QPoint& to,
                                           ConnSide targetSide)>;
    using TargetVisitor = std::function<void(const QPoint& from, ConnSide side, const QPoint& to,
                                             ConnSide targetSide, const QStandardItem* target)>;
    ViewMarks m_marks;
    QList<QAction*> m_contextActions;
    ViewZoom m_zoom;
    QList<QAction*> m_viewActions;
    ViewClipboard m_clipboard;
    void createViewActions();
    void paintZoomed(QPainter& painter, const QRect& wanted);
    ViewPaintIndex m_paintIndex;
    bool m_paintIndexValid = false;

    QVector<const QStandardItem*> m_paintItems;
    QVector<PaintLine> m_paintLines;
    QVector<const QStandardItem*> m_paintForks;
    // Elements whose look alone changed (current, selected) while a pass was due: redrawn after
    // it, so that an undo's new current element costs no pass over every column.
    QList<QPersistentModelIndex> m_looksDue;
    // The lines ending at an item, by number; numbers of lines since redone elsewhere stay
    // until the index is made anew (a line's own target says whether it still counts).
    QHash<const QStandardItem*, QVector<int>> m_incomingLines;
    QVector<int> m_pendingLines; // to be redone: their targets went or moved
    quint32 m_paintGeneration = 0; // renewed whenever the index is made anew
    QPoint scrollPosition() const;
    void ensurePaintIndex();
    void forEachLink(QStandardItem* item, const LinkVisitor& visit);
    void linksOf(QStandardItem* item, const TargetVisitor& visit);
    void paintLive(QPainter* painter, const QStandardItem* item, const ElementImage& e,
                   QStyleOptionViewItem option);

    QStyleOptionViewItem m_passOptions; // viewOptions(), asked once per pass
    bool m_passSelection = false;       // anything selected when the pass began
    const QStandardItem* m_passCurrent = nullptr; // the current item then
    void notePassState();
    QStyleOptionViewItem baseOptions() const
    {
        return m_layout.inPass() ? m_passOptions : viewOptions();
    }

    ViewPictures m_pictures;
};

} // namespace vpl

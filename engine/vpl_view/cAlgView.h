#pragma once

#include "cAlgDelegate.h"
#include "viewGeometry.h"
#include "viewPaintIndex.h"
#include "viewPictureCache.h"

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
class cAlgToolBar;

// Shows a diagram: lays out every element from the shape of the item tree, paints the rendered
// elements and their connection lines, and offers the diagram actions in a hover tool bar.
class cAlgView : public QAbstractItemView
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
    int imageCount() const { return m_pictures.heldImages(); }
    int branchHeight(const QStandardItem* item) const;
    int branchWidth(const QStandardItem* item) const;
    int colWidth(const QStandardItem* item, int column) const;
    int zeroColWidth(const QStandardItem* item, int column) const;
    QString describeGeometry(const QStandardItem* item) const;

    // Zoom: the layout and every geometry query above stay at 100 %; what is shown, hit tests
    // and visualRect are scaled. The scroll bars count pixels at 100 %.
    qreal zoom() const { return m_zoom; }
    static constexpr qreal minZoom = 0.1;
    static constexpr qreal maxZoom = 4.0;
    // The C of a fragment for the clipboard's plain text, given by whoever knows how to write it.
    using FragmentText = std::function<QString(const cAlgModel& fragment)>;
    void setFragmentText(FragmentText text) { m_fragmentText = std::move(text); }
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

    const int hMargin = 80;
    const int vMargin = 30;
    const int hGap = ViewGeometry::hGap;
    const int vGap = ViewGeometry::vGap;

    virtual void setAlgModel(cAlgModel* model);
    virtual void setAlgDelegate(cAlgDelegate* delegate);
    virtual QStyleOptionViewItem itemViewOptions(const QStandardItem* item) const;
    virtual QStandardItem* resizableChild(QStandardItem* item, int column) const;
    virtual void drawConnections(QStandardItem* item);
    virtual QPoint connectionPoint(const QModelIndex& index, int side) const;
    virtual void drawConnector(const QPoint& from, int side, const QPoint& to, int targetSide);
    virtual void adjustAfterPlacement();
    virtual QSize contentSize() const;
    virtual void drawForkLabels(QPainter* painter);
    virtual void drawFocusFrame(QPainter* painter);

    // Marks drawn on elements that a check found faulty (red for errors, orange for warnings),
    // each kept until its element is edited or new marks are set.
    void setProblemMarks(const QList<QPair<QPersistentModelIndex, bool>>& marksWithError);
    int problemMarkCount() const { return m_problemMarks.size(); }
    // A run's marks: a red dot on each element with a breakpoint, and a frame and arrow on the
    // element about to execute (invalid: none). Only the viewport is repainted for them.
    void setBreakpointMarks(const QList<QPersistentModelIndex>& elements);
    int breakpointMarkCount() const { return m_breakpointMarks.size(); }
    void setExecutingElement(const QPersistentModelIndex& element);
    // What test cases reached: a stripe along the element's foot, green for reached, orange for
    // a decision that went one way only, red for never reached; each kept until its element is
    // edited or new marks are set.
    enum class CoverageMark { Reached, Partly, Missed };
    void setCoverageMarks(const QList<QPair<QPersistentModelIndex, CoverageMark>>& marks);
    int coverageMarkCount() const { return m_coverageMarks.size(); }
    QPersistentModelIndex executingElement() const { return m_executing; }
    // Elements shown in a colour of their own (a comparison's added, removed and changed ones): a
    // tinted fill and a frame over the element, under the other marks; kept until set anew.
    void setElementHighlights(const QList<QPair<QPersistentModelIndex, QColor>>& highlights);
    int elementHighlightCount() const { return m_highlights.size(); }
    // The colour the element is shown in; invalid when none.
    QColor elementHighlight(const QModelIndex& index) const;
    // Actions added below the diagram actions in an element's context menu (not owned).
    void setContextActions(const QList<QAction*>& actions) { m_contextActions = actions; }

signals:
    void activatedItem(const QStandardItem* item);
    void leaveItems();
    void updateImage(QStandardItem* item);
    void clickedItem(const QStandardItem* item);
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
    virtual void enteredSlot(const QModelIndex& index);
    virtual void clickedSlot(const QModelIndex& index);
    virtual void doubleClickedSlot(const QModelIndex& index);
    void hideToolBar();
    void startTimeout();
    void stopTimeout();
    void created(const vpl::cAlgItem* item);
    void closeEverything();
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
    bool eventFilter(QObject* watched, QEvent* event) override;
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
    void setLowestZoom(qreal zoom) { m_lowestZoom = zoom; }

    // The layout pass and its steps. relayout() lays out the whole diagram; after an edit inside
    // one column of the entry, relayoutColumn() lays out that column alone, and says false
    // (having changed nothing the full pass does not redo) when the edit reached further.
    void relayout();
    bool relayoutColumn(int column);
    bool giveUpColumnPass();
    bool renderColumns(int column, bool local, QVector<int>& redo, int& deepest);
    // Branches a column pass grew in place (by column), and the items it rendered anew or moved
    // there: only those go into the paint index anew.
    struct GrownBranches
    {
        QVector<bool> inPlace;
        QVector<QStandardItem*> moved;
    };
    bool stretchColumns(const QVector<int>& redo, int column, int deepest, bool everyBranch,
                        GrownBranches& grown);
    void placeColumns(const QVector<int>& redo, bool local, bool everyBranch,
                      const QVector<bool>& inPlace);
    bool growBy(QStandardItem* item, int delta, QVector<QStandardItem*>& moved);
    bool growFiller(QStandardItem* filler, int delta);
    void renderElement(QStandardItem* item, bool recursive);
    bool renderState(QStandardItem* item, QModelIndex& index, QStyle::State& state) const;
    void renderAnew(QStandardItem* item, ElementImage& e, QModelIndex index, QStyle::State state);
    QStandardItem* renderWhole(QStandardItem* root);
    void dropUnmetEntries();
    void stretchBranches(QStandardItem* entryItem);
    void recordColumns();
    void stretchItem(QStandardItem* item, int height);
    void stretchColumn(QStandardItem* item, int column, int height);
    void placeTopLevel();
    void placeItem(QStandardItem* item, const QPoint& pos, const QPoint& cursor, int axisWidth,
                   bool recursive);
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
    int heightOf(const QStandardItem* item) const;
    int widthOf(const QStandardItem* item) const;
    void notePassGeometry();
    void ensureLayout() const;
    ElementImage* renderImage(QStyleOptionViewItem option, const QModelIndex& index,
                              const ElementImage* shown);
    void drawPicture(ElementImage& picture, const QStyleOptionViewItem& option,
                     const QModelIndex& index);
    const QPixmap& imageForPaint(ElementImage& e, const QStandardItem* item);
    void evictImages();
    ElementLook lookOf(const QStyleOptionViewItem& option, const QModelIndex& index,
                       const QSize& size) const;
    void checkPictures(const QStyleOptionViewItem& options);
    QStandardItem* itemOf(const QModelIndex& index) const;
    void rerender(const QModelIndex& index);
    void forgetHeights(const QStandardItem* item);
    void clearCache();
    void forgetMetrics();
    void forgetItems(const QModelIndex& parent, int firstRow, int lastRow, int firstColumn,
                     int lastColumn);
    bool forgetSubtree(const QStandardItem* item);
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
    QRect lineBounds(const QPoint& from, int side, const QPoint& to, int targetSide) const;
    QRect labelMargins() const;
    // What a fork's labels cover in the index.
    QRect labelBounds(const ElementImage& e, const QPoint& scroll) const;
    bool movedInPass(const ElementImage& e) const;
    mutable QFont labelFont; // the font labelReach was measured with
    mutable QRect labelReach;
    mutable bool labelMeasured = false;
    // The paint index's things meeting the rectangle in tree order, whatever order they came in.
    QVector<int> findInOrder(ViewPaintIndex::Layer layer, const QRect& rect) const;
    bool picturesCurrent(const QStyleOptionViewItem& options) const;
    void markChanged(const QModelIndex& parent, int firstRow, int lastRow, int firstColumn,
                     int lastColumn);
    void selectByKind(QStandardItem* item, QItemSelection& pending);
    bool isPendingSelected(const QStandardItem* item, const QItemSelection& pending) const;

    QPointer<cAlgModel> m_model;
    QPointer<cAlgDelegate> m_delegate;
    // The entries of removed items are dropped before the items go (see forgetItems); a pass
    // renders every entry anew and drops those of items it did not meet, reusing the others'
    // memory.
    ViewGeometry m_geometry;
    ViewGeometry::Entries& elements() { return m_geometry.entries(); }
    ElementImage* entryForRender(const QStandardItem* item) { return m_geometry.make(item); }
    ElementImage* entryOf(const QStandardItem* item) { return m_geometry.current(item); }
    QPoint shownPos(const ElementImage& e) const { return m_geometry.shownPos(e); }
    cAlgToolBar* bar = nullptr;
    QPoint mousePos;
    bool layoutValid = false;
    QTimer layoutTimer; // runs a due layout pass at the next turn of the event loop
    QTimer showTimer;
    QTimer hideTimer;
    QPoint toolBarPos;
    QPersistentModelIndex hovered; // persistent: the model may change before the show timer fires
    // A gap is never current, yet a user who pressed one inserts and pastes there.
    QPersistentModelIndex m_pressedGap;
    bool renderGuard = true;
    QPainter* linePainter = nullptr; // the paint event's painter while lines are drawn
    bool drawingStraight = false;    // renderDiagram: no raster slices of stretched gaps
    QRect exposed;                   // the area the current paint event repaints

    // What paint and hit tests look up by place, built after a layout pass when first needed.
    struct PaintLine
    {
        QPoint from; // content coordinates
        int side;
        QPoint to;
        int targetSide;
        QStandardItem* source;
        const QStandardItem* target;
    };
    using LinkVisitor = std::function<void(const QPoint& from, int side, const QPoint& to,
                                           int targetSide)>;
    using TargetVisitor = std::function<void(const QPoint& from, int side, const QPoint& to,
                                             int targetSide, const QStandardItem* target)>;
    QList<QPair<QPersistentModelIndex, bool>> m_problemMarks; // element, whether an error
    void drawProblemMarks(QPainter* painter);
    QList<QPair<QPersistentModelIndex, QColor>> m_highlights;
    void drawElementHighlights(QPainter* painter);
    QList<QPersistentModelIndex> m_breakpointMarks;
    QPersistentModelIndex m_executing;
    QList<QAction*> m_contextActions;
    void drawRunMarks(QPainter* painter);
    QList<QPair<QPersistentModelIndex, CoverageMark>> m_coverageMarks;
    void drawCoverageMarks(QPainter* painter);
    void dropEditedMarks(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    qreal m_zoom = 1.0;
    qreal m_lowestZoom = minZoom;
    QList<QAction*> m_viewActions;
    FragmentText m_fragmentText;
    void refuse(const QString& message);
    bool copyTo(QStandardItem* item);
    void createViewActions();
    QRect toDevice(const QRect& logical) const;
    QRect toLogical(const QRect& device) const;
    void paintZoomed(QPainter& painter, const QRect& wanted);
    ViewPaintIndex paintIndex;
    bool paintIndexValid = false;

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
    QVector<TopColumn> topColumns;
    const QStandardItem* topEntry = nullptr; // the entry they describe; null: no column pass
    int entryElements = 0;                   // entries outside the columns (the entry itself)
    int deepestBranch = 0;
    bool placingColumns = false;             // the full pass records the columns' placement
    const QStandardItem* lastAddressMet = nullptr; // by the running pass, in tree order
    // Edits seen since the last pass: all within dirtyColumn, unless a full pass is due.
    int dirtyColumn = -1;
    quint32 retriedPass = 0; // the column pass that gave up, while the whole pass redoes it
    bool fullPassDue = true;
    // Elements whose look alone changed (current, selected) while a pass was due: redrawn after
    // it, so that an undo's new current element costs no pass over every column.
    QList<QPersistentModelIndex> m_looksDue;
    // Metrics kept from the last pass, valid for what no edit reached since (edits forget those
    // of the items they reach and their ancestors); a local pass relies on them.
    bool memosKept = false;
    bool localPass = false;
    quint32 editEpoch = 1;       // marks the edits seen since the last pass
    int erasedSincePass = 0;     // entries dropped since the last pass
    bool addressesChanged = false; // an address came or went since the last pass
    QSet<const QStandardItem*> insertedParents; // rows or columns came into them since then
    void endPass();
    void forgetMemos(const QStandardItem* item);
    void markEdited(const QStandardItem* item);
    void renderLocal(QStandardItem* item);
    void unstretch(QStandardItem* item);
    void renderChildren(QStandardItem* item, bool edited);
    void translateSubtree(QStandardItem* item, const QPoint& delta);
    mutable QSize knownContent;
    mutable bool contentKnown = false;
    QVector<const QStandardItem*> paintItems;
    QVector<PaintLine> paintLines;
    QVector<const QStandardItem*> paintForks;
    // The lines ending at an item, by number; numbers of lines since redone elsewhere stay
    // until the index is made anew (a line's own target says whether it still counts).
    QHash<const QStandardItem*, QVector<int>> incomingLines;
    QVector<int> pendingLines; // to be redone: their targets went or moved
    quint32 paintGeneration = 0; // renewed whenever the index is made anew
    QPoint scrollPosition() const;
    void ensurePaintIndex();
    void forEachLink(QStandardItem* item, const LinkVisitor& visit);
    void linksOf(QStandardItem* item, const TargetVisitor& visit);
    void paintLive(QPainter* painter, const QStandardItem* item, const ElementImage& e,
                   QStyleOptionViewItem option);

    // Within one layout pass the tree does not change, so the recursive metrics are remembered
    // until an element they depend on is re-rendered.
    bool inPass = false;
    QStyleOptionViewItem passOptions; // viewOptions(), asked once per pass
    bool passSelection = false;       // anything selected when the pass began
    const QStandardItem* passCurrent = nullptr; // the current item then
    void notePassState();
    QStyleOptionViewItem baseOptions() const { return inPass ? passOptions : viewOptions(); }

    // Pictures by look (pos unused): those elements show, and those the last pass used.
    ViewPictureCache m_pictures;
    quint32 passNumber = 1;  // of the last or running pass
    quint32 paintNumber = 1; // of the last or running paint
    size_t metInPass = 0;    // entries the running pass has rendered so far
    quint32 renderEpoch = 1; // renewed when what every picture is drawn from changes
    // What every picture depends on besides its look.
    struct PictureBasis
    {
        const cAlgDelegate* delegate = nullptr;
        const cAlgModel* model = nullptr;
        int mode = 0;
        DelegateSettings settings;
        QPalette palette;
        QFont font;
    } pictureBasis;
};

} // namespace vpl

#pragma once

#include "addressMap.h"
#include "cAlgItem.h"
#include "diagramLinker.h"
#include "editTrace.h"
#include "loadReport.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPersistentModelIndex>
#include <QStandardItemModel>
#include <QStringList>
#include <QVector>

class QAction;
class QDataStream;

namespace vpl {

// Markers of the diagram byte format.
enum StreamMarker {
    ITEM_BEGIN = 10,
    ITEM_END = 11,
    COLUMN_BEGIN = 12,
    COLUMN_END = 13,
    MODEL_BEGIN = 14,
    MODEL_END = 15
};
// QDataStream::Qt_5_12, the format of Qt 5.13 to 5.15: every diagram byte format is written in it.
constexpr int diagramStreamVersion = 19;

// One diagram: an algorithm (mode 1), a variable panel (modes 2 and 3) or program parameters (mode 4).
// The only place where the diagram's tree changes: the edits are its own; the repairs after them,
// the links, the address map, the byte format, removal, castling and grounding, putting back and
// the actions an element offers are classes of their own it hands over to.
class cAlgModel : public QStandardItemModel
{
    Q_OBJECT
public:
    enum class Mode { Algorithm = 1, Variables = 2, ClassVariables = 3, ProgramParameters = 4 };

    explicit cAlgModel(Mode mode, QObject* parent = nullptr);
    ~cAlgModel() override;

    Mode mode() const { return m_mode; }

    // Diagram actions offered for the element at the index. Each call makes new actions and the model
    // keeps no reference to them: they are children of `owner` when one is given, otherwise the caller
    // owns them and deletes them once it no longer shows them. An action whose element is gone does nothing.
    virtual QList<QAction*> createActions(const QModelIndex& index, QObject* owner = nullptr);
    virtual void removeElement(QStandardItem* item);
    virtual cAlgItem* newAlgorithm(int branchCount);
    virtual cAlgItem* addBranch(QStandardItem* item);
    virtual cAlgItem* addAction(QStandardItem* item);
    virtual cAlgItem* addInsertion(QStandardItem* item);
    virtual void castle(QStandardItem* item);
    virtual int yesColumn(const QStandardItem* item) const;
    virtual bool canGround(const QStandardItem* item) const;
    virtual bool canUnground(const QStandardItem* item) const;
    virtual cAlgItem* insertAction(QStandardItem* gap);
    virtual cAlgItem* insertInsertion(QStandardItem* gap);
    virtual cAlgItem* insertBranchAfter(QStandardItem* connector);
    virtual cAlgItem* insertFork(QStandardItem* gap);
    virtual cAlgItem* insertLoop(QStandardItem* gap);
    virtual cAlgItem* insertSwitch(QStandardItem* gap);
    virtual cAlgItem* insertCase(QStandardItem* connector);
    // A copy made elsewhere (a pasted fragment) below the gap, as insertAction places a new element;
    // the model takes the element, and deletes it when the gap is not one of its own.
    cAlgItem* insertElement(QStandardItem* gap, cAlgItem* element);
    // A copied branch as a new branch after `after`: it keeps its name while that is free (else it
    // gets a new one, and its addresses of itself follow), and ends where a new branch there ends.
    // The model takes the branch.
    cAlgItem* insertBranchCopy(QStandardItem* after, cAlgItem* branch);
    virtual void compactColumns(QStandardItem* item);
    virtual void normalize(QStandardItem* item);
    // Links of the item's subtree. From a top-level item the run owns every link of the diagram and
    // leaves exactly the links of the current tree (one that no longer fits is dropped); from an
    // inner item it only adds, since the rows above own some links of the subtree too.
    virtual void buildConnections(QStandardItem* item);
    virtual QString newBranchName() const;
    virtual void rebuildAddressMap();
    virtual QString lastBranchName() const;

    void setGrounded(QStandardItem* item, bool ground);
    void removeSubtree(QStandardItem* item);
    void normalizeAll();
    bool link(const QPersistentModelIndex& from, int point, const QPersistentModelIndex& to, ConnSide side);

    // Byte format: QDataStream version 19, markers above, QStandardItem's own data records.
    // Reading checks every count and length against the bytes left before Qt's readers see it,
    // accepts the value types a diagram can hold (numbers, texts, byte arrays, times and dates,
    // colours, geometry, lists and maps of them), leaves out images (keeping their item) and items
    // of unknown kinds (with what they hold), nests at most maxNesting item levels and refuses
    // sparse tables. When the data ends inside a record or
    // breaks one of these rules, reading stops there: every item whose own data was read whole
    // stays, with the columns read so far; the item whose data is cut off is dropped. What was
    // kept is normalised as after any load; loadReport() says what was not whole. The stream is
    // left just after the diagram.
    void save(QDataStream& stream);
    void load(QDataStream& stream);
    const LoadReport& loadReport() const { return m_lastLoad; }
    // The bytes save() writes, without closing what is open on the diagram.
    QByteArray snapshot();
    static constexpr int maxNesting = 400;

    // Where an item's record lies in the bytes snapshot() writes, and which cell it holds.
    struct ItemSpan
    {
        int parent = -1; // span of the parent item; -1 for the invisible root, always the first span
        int row = 0;
        int column = 0;
        int rows = 0; // the item's own table
        int columns = 0;
        int kind = 0;
        qint64 begin = 0; // the whole record, children included
        qint64 end = 0;
        qint64 dataBegin = 0; // the item's own data record
        qint64 dataEnd = 0;
    };
    // The same bytes, with the span of every item in the order written (parents before children).
    QByteArray snapshot(QVector<ItemSpan>& spans);
    // The record of one item of the diagram with all it holds, as snapshot() writes it there, its
    // items numbered from `firstSerial`. The spans are counted from the record's start, the first
    // being a stand-in root whose only cell, (0, 0), is the item.
    QByteArray snapshotOf(QStandardItem* item, QVector<ItemSpan>& spans, int firstSerial);

    // The subtrees every change since the last call touched (rows, columns, an item's data), none
    // inside another; empty with *whole set when the change may lie anywhere. Starts afresh.
    QList<QStandardItem*> takeTouched(bool* whole);
    void clearTouched() { m_trace.clear(); }
    // A change Qt makes without telling anyone (taking a child out of its cell), or one made
    // while the model's signals are blocked (numbering branches), noted by whoever makes it.
    void noteTouched(QStandardItem* item) { m_trace.touch(item); }

    // Putting back a part of the diagram as snapshot() wrote it, for undo and redo: the views hear
    // of the rows or columns removed and inserted, as after an edit, not of a reset. Each returns
    // false, changing nothing, when the table is not as the call expects.
    struct RecordCell
    {
        int row = 0; // of the new table, or of the new lines counted from the first
        int column = 0;
        QByteArray record; // an item record with its children, as written
    };
    // Lines [first, first + count) of the parent's table (rows, or columns) give way to newCount
    // lines holding the cells.
    bool replaceLines(QStandardItem* parent, Qt::Orientation lines, int first, int count, int newCount,
                      const QVector<RecordCell>& cells);
    // The parent's whole table gives way to one of rows x columns holding the cells.
    bool replaceTable(QStandardItem* parent, int rows, int columns, const QVector<RecordCell>& cells);
    // The item's own data as a data record holds it.
    bool restoreItemData(QStandardItem* item, const QByteArray& data);
    // After parts were put back: the links and addresses of the diagram as it is now, and the views told.
    void finishRestore();

    // A user's edit made of several changes (a diagram action, a popup's commit): softReset still
    // follows each change, but stepFinished announces the whole edit once, when the outermost step
    // ends. A change outside any step is a step of its own, seen through softReset alone.
    void beginStep(const QString& name);
    void endStep();
    bool inStep() const { return m_stepDepth > 0; }

    class Step
    {
    public:
        Step(cAlgModel* model, const QString& name) : m_model(model) { m_model->beginStep(name); }
        ~Step() { m_model->endStep(); }
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;

    private:
        cAlgModel* m_model;
    };

    // Descendants of start (of the invisible root when null) of the kind, depth-first pre-order,
    // columns left to right; start itself is not included.
    QList<cAlgItem*> itemsOfKind(int kind, QStandardItem* start = nullptr) const;
    QStringList branchNames() const;

    // Address -> branch its text names.
    QMap<QPersistentModelIndex, QPersistentModelIndex> addresses() const { return m_addresses.map(); }

signals:
    void softReset();
    void created(const vpl::cAlgItem* item);
    void itemAboutToBeRemoved(const QStandardItem* item);
    void closeEverything();
    void modelCleared();
    void stepStarted();
    void stepFinished(const QString& name);

public slots:
    void makeNewAlgorithm();
    virtual void callReset();
    virtual void itemChanged(QStandardItem* item);

private:
    friend class DiagramRestorer;
    friend class ElementRemover;
    friend class ForkEdits;

    bool isVariables() const { return m_mode == Mode::Variables || m_mode == Mode::ClassVariables; }
    // After an edit: branch numbers settled, the tree repaired, links and addresses made, the
    // views told, and the new element announced.
    void finish(cAlgItem* element);
    void clearTree();
    // Before the item's subtree leaves the tree: the views hear of every item, and its links go.
    void detach(QStandardItem* item);
    void announceRemoval(QStandardItem* item);
    cAlgItem* insertBelowGap(QStandardItem* gap, int kind);
    cAlgItem* placeBelowGap(QStandardItem* gap, cAlgItem* element);
    void connectSubtree(cAlgItem* self, bool whole);
    void traceChanges();
    void write(QDataStream& stream, QVector<ItemSpan>* spans = nullptr);

    LoadReport m_lastLoad;
    int m_stepDepth = 0;
    QString m_stepName;
    // Set while normalizeAll runs: its connection run hands the branches and addresses it met on.
    DiagramLinker::Walk* m_walk = nullptr;
    AddressMap m_addresses;
    EditTrace m_trace;
    // Qt places an item in a cell as a layout change and then a data change of the cell: the
    // latter then touches the cell's table, not an item's own data.
    bool m_cellPlaced = false;
    Mode m_mode;
};

} // namespace vpl

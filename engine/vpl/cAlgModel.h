#pragma once

#include "cAlgItem.h"

#include <QList>
#include <QMap>
#include <QPersistentModelIndex>
#include <QStandardItemModel>
#include <QStringList>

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

// One diagram: an algorithm (mode 1), a variable panel (modes 2 and 3) or program parameters (mode 4).
// The only place where the diagram's tree changes.
class cAlgModel : public QStandardItemModel
{
    Q_OBJECT
public:
    enum Mode { AlgorithmMode = 1, VariablesMode = 2, ClassVariablesMode = 3, ProgramParametersMode = 4 };

    explicit cAlgModel(int mode, QObject* parent = nullptr);
    ~cAlgModel() override;

    int mode() const { return m_mode; }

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
    virtual void compactColumns(QStandardItem* item);
    virtual void normalize(QStandardItem* item);
    virtual void buildConnections(QStandardItem* item);
    virtual QString newBranchName() const;
    virtual void rebuildAddressMap();
    virtual QString lastBranchName() const;

    void setGrounded(QStandardItem* item, bool ground);
    void removeSubtree(QStandardItem* item);
    void normalizeAll();
    bool link(const QPersistentModelIndex& from, int point, const QPersistentModelIndex& to, int side);

    // Byte format: QDataStream version 19, markers above, QStandardItem's own data records.
    // Reading never trusts a count or a length beyond the bytes that are left and nests at most
    // maxNesting item levels. When the data ends (or turns unreadable) inside a record, the reader
    // keeps the items completed so far, drops the unfinished one, and normalises what it kept.
    void save(QDataStream& stream);
    void load(QDataStream& stream);
    static constexpr int maxNesting = 400;

    // Descendants of start (of the invisible root when null) of the kind, depth-first pre-order,
    // columns left to right; start itself is not included.
    QList<cAlgItem*> itemsOfKind(int kind, QStandardItem* start = nullptr) const;
    QStringList branchNames() const;

    // Address -> branch its text names.
    QMap<QPersistentModelIndex, QPersistentModelIndex> addresses() const { return addressMap; }

signals:
    void softReset();
    void created(const vpl::cAlgItem* item);
    void itemAboutToBeRemoved(const QStandardItem* item);
    void closeEverything();
    void modelCleared();

public slots:
    void makeNewAlgorithm();
    virtual void callReset();
    virtual void itemChanged(QStandardItem* item);

private:
    bool isVariables() const { return m_mode == VariablesMode || m_mode == ClassVariablesMode; }
    void finish(cAlgItem* element);
    void clearTree();
    void announceRemoval(QStandardItem* item);
    void removeWithGapAbove(QStandardItem* element);
    cAlgItem* insertBelowGap(QStandardItem* gap, int kind);
    void normalizeTree(QStandardItem* item);
    void closeCell(QStandardItem* parent, int row, int column);
    void discardCell(QStandardItem* parent, int row, int column);
    void writeItem(QDataStream& stream, QStandardItem* item);

    int serialCounter = 0;
    QMap<QPersistentModelIndex, QPersistentModelIndex> addressMap;
    int m_mode;
    bool rebuildingAddresses = false;
    bool addressesStale = false;
};

} // namespace vpl

#pragma once

#include <QByteArray>
#include <QMap>
#include <QPersistentModelIndex>
#include <QStandardItem>
#include <QString>
#include <QVector>

namespace vpl {

// Element kinds, the values of cAlgItem::type().
enum ElementKind {
    ENTRY = 1002,
    EXIT = 1003,
    BRANCH = 1004,
    ADDRESS = 1005,
    GAP = 1006,
    CONNECTOR = 1007,
    ACTION = 1008,
    FORK = 1009,
    JOIN = 1010,
    LOOP = 1011,
    LOOP_END = 1012,
    SWITCH = 1013,
    CASE = 1014,
    INSERTION = 1015
};

// Kinds a later version may add (item types stay below 100000). Such an element is kept as read,
// written back unchanged, drawn as a plain box and left out of the code; outside this range a kind
// is damage.
constexpr int lastUnknownKind = 99999;
inline bool isUnknownKind(int kind) { return kind > INSERTION && kind <= lastUnknownKind; }

// Item data roles of diagram items (Qt::UserRole is 256).
enum ItemRole {
    ElementKindRole = 258,
    ResizableRole = 259,
    GroundedRole = 260,
    YesColumnRole = 261,
    TargetValidRole = 262,
    SerialRole = 263,
    NameRole = 264,
    TypeRole = 265,
    ValueRole = 266,
    VarNoteRole = 267,
    CodeRole = 268,
    BranchDeletableRole = 269,
    CategoryRole = 270,
    FreeCodeRole = 271,
    // Set (to 1) only on a grounded fork castled so that the column holding the rest of its branch
    // is column 1; absent otherwise, so diagrams without such a fork save as before.
    GroundColumnRole = 272,
    // A branch's case number in the generated C when it is no longer its column (a branch left
    // of it was removed, or its column gives a number already used); absent otherwise.
    BranchNumberRole = 273,
    // On the ENTRY: the numbers of removed branches, never given to another branch.
    RetiredNumbersRole = 274
};

// Sides of an element where lines attach.
enum class ConnSide { Top = 0, Bottom = 1, Left = 2, Right = 3 };
// How a connection point is meant; recorded only.
enum ConnDirection { DirectionIn = 0, DirectionOut = 1 };

class cAlgItem;

struct ConnPoint
{
    int direction = DirectionIn;
    ConnSide side = ConnSide::Top;
    // target item -> side of the target where the line ends. A target forgets its sources when it
    // is destroyed, so every target here is alive.
    QMap<cAlgItem*, ConnSide> links;
};

class cAlgItem : public QStandardItem
{
public:
    // Categories of a variable group (its CategoryRole; diagrams store the numbers).
    enum class Category : int {
        None = 0,
        Input = 1,
        Output = 2,
        InputOutput = 3,
        Local = 4,
        Temporary = 5,
        Class = 6,
        Global = 7
    };
    static Category categoryOf(const QStandardItem* group);

    // Connection points in the order every kind lists them: what comes in (top, or left for a
    // connector), what goes on (bottom, or right for a connector), and the ways out at the sides
    // (a fork's right; a join's left and then right).
    enum class Point : int { In = 0, Out = 1, Aside = 2, OtherAside = 3 };

    explicit cAlgItem(int kind);
    // Links are held as item pointers, not persistent indexes: Qt visits every persistent index of
    // the model on each row or column change, which made edits of a large diagram grow with it.
    // An item going drops the links to it and from it.
    ~cAlgItem() override;
    cAlgItem(const cAlgItem&) = delete;
    cAlgItem& operator=(const cAlgItem&) = delete;

    int type() const override { return m_kind; }
    // Tells the model which item's data changed even while its signals are blocked (the
    // numbering of writing apart), so that what an edit changed is known from the edit.
    void setData(const QVariant& value, int role = Qt::UserRole + 1) override;

    int connPointCount() const { return m_connPoints.size(); }
    ConnPoint connPoint(int i) const;
    // A target outside any model is refused.
    bool addLink(int i, cAlgItem* target, ConnSide targetSide);
    void clearLinks(int i);
    // Whether point i links to the target with that side.
    bool hasLink(int i, cAlgItem* target, ConnSide targetSide) const;
    int linkCount(int i) const { return i >= 0 && i < m_connPoints.size() ? m_connPoints.at(i).links.size() : 0; }

    // An element of an unknown kind holds its columns as the bytes they were read from (items
    // counts the records in them), so nothing of this version walks, repairs or renumbers them.
    const QByteArray& keptColumns() const { return m_keptColumns; }
    int keptItems() const { return m_keptItems; }
    void keepColumns(const QByteArray& bytes, int items);

    // A connection run over a whole diagram gathers the links of every point first; committing then
    // replaces each point's links by exactly what was gathered (so links the tree no longer calls for
    // go). Only the model's runs use these.
    void gatherLink(int i, cAlgItem* target, ConnSide targetSide);
    void dropGathered(int i);
    void commitGathered();

private:
    struct GatheredLink
    {
        int point;
        ConnSide side;
        cAlgItem* target;
    };

    void noteSource(cAlgItem* source) { m_sources.append(source); }
    void dropSource(cAlgItem* source);
    void forgetTarget(cAlgItem* target);

    int m_kind;
    QVector<ConnPoint> m_connPoints;
    QByteArray m_keptColumns;
    int m_keptItems = 0;
    QVector<GatheredLink> m_gathered;
    // The items whose points link here, once for each such link.
    QVector<cAlgItem*> m_sources;
};

// Shared helpers of the diagram code (model, view, delegate, generator).
cAlgItem* firstChildItem(QStandardItem* item, int column);
cAlgItem* lastChildItem(QStandardItem* item, int column);
cAlgItem* takeLastChildItem(QStandardItem* item, int column);
QPersistentModelIndex persistentIndexOf(QStandardItem* item);
void setTargetValid(QStandardItem* item, bool valid);
bool isGrounded(const QModelIndex& index);
bool isGrounded(const QStandardItem* item);
QString categoryLabel(int category);
QString categoryLabel(cAlgItem::Category category);
// The case number of a branch of the ENTRY: its BranchNumberRole, else its column.
int branchNumber(const QStandardItem* branch);

} // namespace vpl

/*
 * Carries one element or one whole branch between diagrams, wrapped in a private diagram of one
 * entry and one branch. take() fills that diagram with a deep copy of the chosen item and bytes()
 * writes it behind a short header; read() rebuilds it from such bytes. Neither succeeds until
 * check() finds the expected shape and size. pasteInto() then gives the target model a fresh copy
 * of the piece, so one fragment can be pasted repeatedly.
 */
#include "cAlgFragment.h"

#include "algTree.h"
#include "cAlgModel.h"

#include <QBuffer>
#include <QDataStream>
#include <QVector>

namespace vpl {

using namespace tree;

namespace {

// QDataStream writes big-endian unless told otherwise, so a fragment begins with these letters in
// this order.
constexpr quint32 fragmentMagic = 0x54524647; // "TRFG"
constexpr quint8 fragmentVersion = 1;
// A pasted fragment costs far more in the model and the view than in bytes: both are bounded,
// with room for any diagram the editor itself copies.
constexpr int maxFragmentBytes = 16 * 1024 * 1024;
constexpr int maxFragmentElements = 25000;

// Elements of the piece, gaps not counted; stops counting past the limit.
int elementsIn(const QStandardItem* top)
{
    // The top item counts too. An explicit stack replaces recursion, so deep nesting does not use
    // up the call stack.
    int count = 0;
    QVector<const QStandardItem*> pending{top};
    while (!pending.isEmpty() && count <= maxFragmentElements) {
        const QStandardItem* item = pending.takeLast();
        count += item->type() != GAP ? 1 : 0;
        for (int r = 0; r < item->rowCount(); ++r)
            for (int c = 0; c < item->columnCount(); ++c)
                if (const QStandardItem* child = item->child(r, c))
                    pending << child;
    }
    return count;
}

// A copy of the item and all it holds, outside any model, without links (the model that takes
// it draws them anew).
cAlgItem* cloneTree(const QStandardItem* source)
{
    // type() and the connection points come from the constructor's kind, not from the data
    // streamed below.
    auto* copy = new cAlgItem(source->type());
    QByteArray data;
    {
        // QStandardItem streams its data roles and flags but not its children. Both streams need
        // the same version to agree on the encoding.
        QDataStream out(&data, QIODevice::WriteOnly);
        out.setVersion(diagramStreamVersion);
        source->write(out);
    }
    QDataStream in(data);
    in.setVersion(diagramStreamVersion);
    copy->read(in);
    // Kept columns are members outside the item data; without this step an element of an unknown
    // kind would lose its contents.
    if (const cAlgItem* element = dynamic_cast<const cAlgItem*>(source))
        copy->keepColumns(element->keptColumns(), element->keptItems());
    // Empty cells stay empty and the table keeps its size, so each child lands at its old row and
    // column.
    if (source->hasChildren()) {
        copy->setColumnCount(source->columnCount());
        copy->setRowCount(source->rowCount());
        for (int c = 0; c < source->columnCount(); ++c)
            for (int r = 0; r < source->rowCount(); ++r)
                if (const QStandardItem* child = source->child(r, c))
                    copy->setChild(r, c, cloneTree(child));
    }
    return copy;
}

bool isElementKind(int kind)
{
    return kind == ACTION || kind == INSERTION || kind == FORK || kind == LOOP || kind == SWITCH;
}

// Whether the subtree holds an item of a kind only a whole branch may hold.
bool holdsBranchParts(const QStandardItem* item)
{
    // Only descendants are tested; piece() checks the element itself for being grounded.
    for (int c = 0; c < item->columnCount(); ++c) {
        for (int r = 0; r < item->rowCount(); ++r) {
            const QStandardItem* child = item->child(r, c);
            if (!child)
                continue;
            const int kind = child->type();
            if (kind == ENTRY || kind == BRANCH || kind == EXIT || kind == ADDRESS
                || (kind == FORK && child->data(GroundedRole).toBool()) || holdsBranchParts(child))
                return true;
        }
    }
    return false;
}

// Leaves the item itself out, which lets piece() ask whether a branch holds another BRANCH.
bool holdsKind(const QStandardItem* item, int kind)
{
    for (int c = 0; c < item->columnCount(); ++c)
        for (int r = 0; r < item->rowCount(); ++r)
            if (const QStandardItem* child = item->child(r, c))
                if (child->type() == kind || holdsKind(child, kind))
                    return true;
    return false;
}

} // namespace

cAlgFragment::cAlgFragment() = default;
cAlgFragment::~cAlgFragment() = default;

QString cAlgFragment::mimeType()
{
    return QStringLiteral("application/x-tarvik-fragment");
}

QStandardItem* cAlgFragment::copiedItem(QStandardItem* item)
{
    if (!item)
        return nullptr;
    switch (item->type()) {
    case ACTION:
    case INSERTION:
    case LOOP:
    case SWITCH:
        return item;
    case FORK:
        // A grounded fork took in the rest of its branch: it goes only with the branch.
        return item->data(GroundedRole).toBool() ? nullptr : item;
    case LOOP_END:
        return isKind(item->parent(), LOOP) ? item->parent() : nullptr;
    case BRANCH:
        return isKind(item->parent(), ENTRY) ? item : nullptr;
    default:
        return nullptr;
    }
}

int cAlgFragment::maxBytes()
{
    return maxFragmentBytes;
}

int cAlgFragment::maxElements()
{
    return maxFragmentElements;
}

bool cAlgFragment::take(const cAlgModel* model, QStandardItem* item)
{
    QStandardItem* source = copiedItem(item);
    if (!model || !source || source->model() != model) {
        m_error = tr("Скопировать можно действие, вставку, развилку, цикл, выбор или ветвь целиком.");
        return false;
    }
    m_mode = model->mode();
    m_kind = source->type() == BRANCH ? Kind::Branch : Kind::Element;
    m_diagram = std::make_unique<cAlgModel>(m_mode);
    // The fresh branch is a gap and an end. Inserting below the gap adds the element and a second
    // gap, which gives the four rows piece() expects.
    cAlgItem* entry = m_diagram->newAlgorithm(1);
    cAlgItem* branch = entry ? firstChildItem(entry, 0) : nullptr;
    if (m_kind == Kind::Element) {
        m_diagram->insertElement(branch ? firstChildItem(branch, 0) : nullptr, cloneTree(source));
    } else if (branch) {
        // The links of the fresh branch are released before setChild() deletes it; normalizeAll()
        // then makes the links and the address map for the copy.
        releaseLinks(branch);
        entry->setChild(0, 0, cloneTree(source));
        m_diagram->normalizeAll();
    }
    if (!check()) {
        // check() words its shape error for pasting, so that text is swapped for one about
        // copying; the message about too many elements stays.
        if (m_error.isEmpty() || m_error == tr("В буфере обмена нет фрагмента диаграммы, который можно вставить."))
            m_error = tr("Этот элемент нельзя скопировать.");
        return false;
    }
    return true;
}

QByteArray cAlgFragment::bytes() const
{
    QByteArray result;
    if (!m_diagram)
        return result;
    QDataStream out(&result, QIODevice::WriteOnly);
    out.setVersion(diagramStreamVersion);
    // The header takes 10 bytes: 4 for the magic, 1 for the version, 1 for the kind and 4 for the
    // mode. read() must take the same fields in the same order.
    out << fragmentMagic << fragmentVersion << quint8(m_kind) << qint32(int(m_mode));
    const QByteArray diagram = m_diagram->snapshot();
    // Written raw, since operator<< would put a length in front and load() expects the diagram
    // right after the header.
    out.writeRawData(diagram.constData(), diagram.size());
    return result;
}

bool cAlgFragment::read(const QByteArray& bytes)
{
    m_diagram.reset();
    // Set ahead so that the plain failure returns below already have their message; check() clears
    // it on success.
    m_error = tr("В буфере обмена нет фрагмента диаграммы, который можно вставить.");
    if (bytes.size() > maxFragmentBytes) {
        m_error = tr("Фрагмент в буфере обмена слишком велик (%1 МБ): вставляются фрагменты не больше %2 МБ.")
                      .arg(bytes.size() / (1024 * 1024))
                      .arg(maxFragmentBytes / (1024 * 1024));
        return false;
    }
    // QBuffer needs a modifiable array, and load() needs a stream with a device behind it.
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QDataStream in(&buffer);
    in.setVersion(diagramStreamVersion);
    quint32 magic = 0;
    quint8 version = 0;
    quint8 kind = 0;
    qint32 mode = 0;
    in >> magic >> version >> kind >> mode;
    // Kind and mode are tested as plain numbers before they are cast to enums. A header cut short
    // shows in the stream status.
    if (in.status() != QDataStream::Ok || magic != fragmentMagic || version != fragmentVersion
        || (kind != quint8(Kind::Element) && kind != quint8(Kind::Branch))
        || mode < int(cAlgModel::Mode::Algorithm) || mode > int(cAlgModel::Mode::ProgramParameters))
        return false;
    m_kind = Kind(kind);
    m_mode = cAlgModel::Mode(mode);
    m_diagram = std::make_unique<cAlgModel>(m_mode);
    m_diagram->load(in);
    // Damaged data might be read in part; a fragment is pasted whole or not at all.
    if (m_diagram->loadReport().damaged || !buffer.atEnd()) {
        m_diagram.reset();
        return false;
    }
    return check();
}

// The diagram holds one entry with one branch; an element fragment's branch holds the element
// alone, which holds nothing only a branch may hold.
bool cAlgFragment::check()
{
    if (!piece()) {
        m_diagram.reset();
        m_error = tr("В буфере обмена нет фрагмента диаграммы, который можно вставить.");
        return false;
    }
    // Exactly 25000 elements still pass; 25001 do not.
    if (elementsIn(piece()) > maxFragmentElements) {
        m_diagram.reset();
        m_error = tr("Фрагмент слишком велик: в нём больше %1 элементов.").arg(maxFragmentElements);
        return false;
    }
    m_error.clear();
    return true;
}

// Finds the piece anew from the shape of the diagram on each call. The pointer belongs to
// m_diagram and dies with it.
cAlgItem* cAlgFragment::piece() const
{
    if (!m_diagram)
        return nullptr;
    QStandardItem* root = m_diagram->invisibleRootItem();
    if (root->rowCount() != 1 || root->columnCount() != 1)
        return nullptr;
    QStandardItem* entry = root->child(0, 0);
    if (!isKind(entry, ENTRY) || entry->rowCount() != 1 || entry->columnCount() != 1)
        return nullptr;
    cAlgItem* branch = alg(entry->child(0, 0));
    if (!isKind(branch, BRANCH) || branch->columnCount() != 1 || holdsKind(branch, ENTRY)
        || holdsKind(branch, BRANCH))
        return nullptr;
    if (m_kind == Kind::Branch)
        return branch;
    // The branch ends in the exit, or in a variable panel in an address.
    const bool panel = m_mode == cAlgModel::Mode::Variables || m_mode == cAlgModel::Mode::ClassVariables;
    if (branch->rowCount() != 4 || !isKind(branch->child(0, 0), GAP) || !isKind(branch->child(2, 0), GAP)
        || !isKind(branch->child(3, 0), panel ? ADDRESS : EXIT))
        return nullptr;
    cAlgItem* element = alg(branch->child(1, 0));
    if (!element || !isElementKind(element->type()) || element->data(GroundedRole).toBool()
        || holdsBranchParts(element))
        return nullptr;
    return element;
}

bool cAlgFragment::pasteInto(cAlgModel* target, QStandardItem* current)
{
    cAlgItem* source = piece();
    if (!target || !source) {
        m_error = tr("В буфере обмена нет фрагмента диаграммы, который можно вставить.");
        return false;
    }
    if (target->mode() != m_mode) {
        m_error = tr("Фрагмент взят из диаграммы другого вида, сюда его вставить нельзя.");
        return false;
    }
    if (!current || current->model() != target) {
        m_error = tr("Выберите элемент, после которого вставить фрагмент.");
        return false;
    }
    // The current item may lie deep inside a branch, so the enclosing one is looked up; a selected
    // branch stands for itself.
    if (m_kind == Kind::Branch) {
        QStandardItem* branch = ancestorOfKind(current, BRANCH);
        if (isKind(current, BRANCH))
            branch = current;
        if (!branch || !isKind(branch->parent(), ENTRY)
            || !target->insertBranchCopy(branch, cloneTree(source))) {
            m_error = tr("Ветвь можно вставить только после другой ветви.");
            return false;
        }
        return true;
    }
    // A gap serves as it is, a container gives its first cell, and other items give the cell below
    // in the same column. For an action at row 1 the gap is row 2, so the element lands at row 3
    // and a new gap at row 4.
    QStandardItem* gap = nullptr;
    if (isKind(current, GAP))
        gap = current;
    else if (isKind(current, BRANCH) || isKind(current, CASE) || isKind(current, LOOP))
        gap = current->child(0, 0);
    else if (QStandardItem* parent = current->parent())
        gap = parent->child(current->row() + 1, current->column());
    // The copy is made only once a gap is found, and insertElement() deletes it on refusal, so
    // nothing is left to free here.
    if (!isKind(gap, GAP) || !target->insertElement(gap, cloneTree(source))) {
        m_error = tr("Сюда фрагмент вставить нельзя: выберите элемент, под которым он встанет.");
        return false;
    }
    return true;
}

} // namespace vpl

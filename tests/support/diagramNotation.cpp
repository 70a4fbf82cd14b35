/*
 * Converts between diagram trees and their short text form, and offers helpers that list a model's
 * items or alter its saved bytes. The Parser reads the text by recursive descent into detached
 * items, and build places the result in a model and normalizes it. shape goes the other way by
 * walking the tree. Both directions share one table of kind names, so a name added there can be
 * read and written alike.
 */
#include "diagramNotation.h"

#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"
#include "vpl/itemDataCheck.h"

#include <QDataStream>

#include <QHash>
#include <QStringList>

namespace diagram {

namespace {

const QHash<QString, int>& kindsByName()
{
    static const QHash<QString, int> kinds{
        {"entry", vpl::ENTRY}, {"exit", vpl::EXIT}, {"branch", vpl::BRANCH}, {"address", vpl::ADDRESS},
        {"gap", vpl::GAP}, {"conn", vpl::CONNECTOR}, {"action", vpl::ACTION}, {"fork", vpl::FORK},
        {"join", vpl::JOIN}, {"loop", vpl::LOOP}, {"loopend", vpl::LOOP_END}, {"switch", vpl::SWITCH},
        {"case", vpl::CASE}, {"insert", vpl::INSERTION}};
    return kinds;
}

// Searches the table backwards by value. A kind that is not listed comes out as its number, which
// the parser cannot read back.
QString nameOfKind(int kind)
{
    const auto& kinds = kindsByName();
    for (auto it = kinds.cbegin(); it != kinds.cend(); ++it)
        if (it.value() == kind)
            return it.key();
    return QString::number(kind);
}

// Reads one node and its subtree, with pos marking the next unread character. On an error the
// items built so far are deleted and null is returned.
class Parser
{
public:
    explicit Parser(const QString& text) : text(text) {}

    QStandardItem* parse()
    {
        QStandardItem* item = node();
        skipSpace();
        // Text left over after the first complete node makes the whole input invalid.
        if (item && pos != text.size()) {
            delete item;
            return nullptr;
        }
        return item;
    }

private:
    void skipSpace()
    {
        while (pos < text.size() && text.at(pos).isSpace())
            ++pos;
    }

    // Skips white space, then consumes the character only if it matches. A miss leaves pos on the
    // next visible character, so the caller can try another one.
    bool take(QChar c)
    {
        skipSpace();
        if (pos < text.size() && text.at(pos) == c) {
            ++pos;
            return true;
        }
        return false;
    }

    QStandardItem* node()
    {
        skipSpace();
        int start = pos;
        while (pos < text.size() && text.at(pos).isLetter())
            ++pos;
        const QString name = text.mid(start, pos - start);
        if (!kindsByName().contains(name))
            return nullptr;
        const int kind = kindsByName().value(name);
        auto* item = new vpl::cAlgItem(kind);
        // The marks are read in a fixed order, '*' before '!', so "gap!*" is a syntax error.
        if (take('*'))
            item->setData(true, vpl::ResizableRole);
        if (take('!'))
            item->setData(true, vpl::GroundedRole);
        // A branch is grounded with or without the '!' mark.
        if (kind == vpl::BRANCH)
            item->setData(true, vpl::GroundedRole);
        if (take('"')) {
            // The text runs to the next quote and there is no escape, so it cannot contain a quote
            // itself.
            const int end = text.indexOf('"', pos);
            if (end < 0) {
                delete item;
                return nullptr;
            }
            item->setText(text.mid(pos, end - pos));
            item->setToolTip(item->text());
            pos = end + 1;
        }
        if (take('(')) {
            int column = 0;
            for (;;) {
                QList<QStandardItem*> cells;
                skipSpace();
                // A column may be empty: "(|gap)" gives an empty first column and a gap in the
                // second.
                if (pos < text.size() && text.at(pos) != '|' && text.at(pos) != ')') {
                    for (;;) {
                        if (take('_')) {
                            cells.append(nullptr);
                        } else {
                            QStandardItem* child = node();
                            if (!child) {
                                // The cells of the unfinished column have no parent yet and must
                                // be deleted separately. Earlier columns already belong to the
                                // item and go with it.
                                qDeleteAll(cells);
                                delete item;
                                return nullptr;
                            }
                            cells.append(child);
                        }
                        if (!take(','))
                            break;
                    }
                }
                // The row count only grows, so a short column next to a longer one keeps empty
                // cells at its foot. For "fork(gap,join|gap,action,gap,join)" the rows go from 2
                // to 4.
                if (item->rowCount() < cells.size())
                    item->setRowCount(cells.size());
                item->setColumnCount(column + 1);
                for (int r = 0; r < cells.size(); ++r)
                    if (cells.at(r))
                        item->setChild(r, column, cells.at(r));
                ++column;
                if (take('|'))
                    continue;
                if (take(')'))
                    break;
                delete item;
                return nullptr;
            }
        }
        return item;
    }

    QString text;
    int pos = 0;
};

} // namespace

QStandardItem* make(const QString& text)
{
    return Parser(text).parse();
}

bool build(vpl::cAlgModel& model, const QString& text)
{
    // The model is cleared before parsing, which is why a syntax error leaves it empty.
    model.clear();
    QStandardItem* top = make(text);
    if (!top)
        return false;
    model.appendRow(top);
    model.normalizeAll();
    return true;
}

// Writes '*' only for gaps and '!' only for forks, so the grounded flag of a branch does not show.
// Texts, when asked for, are also given for ENTRY and EXIT. A null item reads as "_".
QString shape(const QStandardItem* item, bool texts)
{
    if (!item)
        return QStringLiteral("_");
    QString out = nameOfKind(item->type());
    if (item->type() == vpl::GAP && item->data(vpl::ResizableRole).toBool())
        out += '*';
    if (item->type() == vpl::FORK && item->data(vpl::GroundedRole).toBool())
        out += '!';
    if (texts && (item->type() == vpl::BRANCH || item->type() == vpl::ADDRESS || item->type() == vpl::ENTRY
                  || item->type() == vpl::EXIT) && !item->text().isEmpty())
        out += '"' + item->text() + '"';
    if (item->columnCount() > 0) {
        QStringList columns;
        for (int c = 0; c < item->columnCount(); ++c) {
            // Trailing empty cells are not shown.
            int last = item->rowCount() - 1;
            // Empty cells above a filled one still appear as "_", so holes in a column stay
            // visible.
            while (last >= 0 && !item->child(last, c))
                --last;
            QStringList cells;
            for (int r = 0; r <= last; ++r)
                cells.append(shape(item->child(r, c), texts));
            columns.append(cells.join(','));
        }
        out += '(' + columns.join('|') + ')';
    }
    return out;
}

QString shape(const vpl::cAlgModel& model, bool texts)
{
    const QStandardItem* top = model.item(0, 0);
    return top ? shape(top, texts) : QString();
}

namespace {

void collectItems(QStandardItem* item, QList<QStandardItem*>& all)
{
    for (int c = 0; c < item->columnCount(); ++c) {
        for (int r = 0; r < item->rowCount(); ++r) {
            if (QStandardItem* child = item->child(r, c)) {
                all << child;
                collectItems(child, all);
            }
        }
    }
}

} // namespace

QList<QStandardItem*> allItems(const vpl::cAlgModel& model)
{
    QList<QStandardItem*> all;
    collectItems(model.invisibleRootItem(), all);
    return all;
}

// Changes the kind in both places where the bytes hold it: the record's head and the value of its
// kind role. The model itself is not rebuilt from the result.
QByteArray withLaterKind(vpl::cAlgModel& model, int from, qint32 to)
{
    QVector<vpl::cAlgModel::ItemSpan> spans;
    QByteArray bytes = model.snapshot(spans);
    for (const vpl::cAlgModel::ItemSpan& span : qAsConst(spans)) {
        if (span.kind != from)
            continue;
        const vpl::RoleEntry role = vpl::findRoleEntry(bytes.constData() + span.dataBegin,
                                                       span.dataEnd - span.dataBegin, vpl::ElementKindRole);
        if (role.begin < 0)
            return QByteArray();
        // QDataStream writes a qint32 as 4 bytes, the same length as the bytes replaced, so the
        // offsets taken from the snapshot stay valid for the second replacement.
        QByteArray kind;
        QDataStream out(&kind, QIODevice::WriteOnly);
        out << to;
        bytes.replace(int(span.begin) + 1, 4, kind);
        // The kind value fills the last 4 bytes of the role entry, so it is located from the
        // entry's end, which is counted from the start of the item's data.
        bytes.replace(int(span.dataBegin + role.end) - 4, 4, kind);
        return bytes;
    }
    return QByteArray();
}

} // namespace diagram

/*
 * Writes stored signals as VCD text: a header that declares them, their values at time 0, then the
 * changes of all signals merged by time. Each signal has its own cursor into the store, and its
 * index gives the identifier that ties its declaration to its value lines. Text is collected in
 * memory and passed to the device in pieces.
 */
#include "vcdFile.h"

#include "cSignalStore.h"

#include <QIODevice>
#include <QSaveFile>
#include <QVector>

#include <algorithm>

namespace {

QByteArray valueText(int width, quint32 value, const QByteArray& id)
{
    if (width == 1)
        return QByteArray::number(value & 1) + id + '\n';
    // Vectors need the 'b' and a space before the identifier, single bits neither: value 5 with
    // identifier '#' gives "b101 #". Leading zeros may be left out, as readers extend the value.
    return 'b' + QByteArray::number(value, 2) + ' ' + id + '\n';
}

QByteArray unknownText(int width, const QByteArray& id)
{
    return (width == 1 ? QByteArray("x") : QByteArray("bx ")) + id + '\n';
}

// VCD names are one word.
QByteArray reference(const QString& name)
{
    QByteArray text = name.toUtf8();
    // The cast keeps UTF-8 bytes above 127 from comparing as negative, so only spaces and control
    // characters are replaced: "my pin" becomes "my_pin".
    std::replace_if(text.begin(), text.end(), [](char c) { return quint8(c) <= ' '; }, '_');
    return text.isEmpty() ? QByteArray("_") : text;
}

QByteArray header(const cSignalStore& store, const QString& scope)
{
    QByteArray out = "$version Tarvik $end\n$timescale 1ns $end\n$scope module " + reference(scope) + " $end\n";
    for (int i = 0; i < store.signalCount(); ++i)
        out += "$var wire " + QByteArray::number(store.width(i)) + ' ' + vcdIdentifier(i) + ' ' + reference(store.name(i))
               + " $end\n";
    out += "$upscope $end\n$enddefinitions $end\n";
    return out;
}

} // namespace

QByteArray vcdIdentifier(int index)
{
    QByteArray id;
    do {
        id.append(char('!' + index % 94));
        // The -1 makes longer identifiers follow on without repeats: 93 gives "~", 94 gives "!!"
        // and 95 gives "\"!" without the backslash.
        index = index / 94 - 1;
    } while (index >= 0);
    return id;
}

bool writeVcd(const cSignalStore& store, const QString& scope, qint64 endNs, QIODevice* out, QString* error)
{
    QByteArray text = header(store, scope);
    QVector<cSignalStore::Cursor> cursors;
    QVector<QByteArray> ids;
    QByteArray dump = "#0\n$dumpvars\n";
    for (int i = 0; i < store.signalCount(); ++i) {
        cursors.append(cSignalStore::Cursor(store, i));
        ids.append(vcdIdentifier(i));
        // A change at 0 is the signal's first value, not an unknown.
        if (cursors.last().atEnd() || cursors.last().change().ns > 0) {
            dump += unknownText(store.width(i), ids.last());
        } else {
            dump += valueText(store.width(i), cursors.last().change().value, ids.last());
            // Moves past the value just dumped, so the merge below does not write it again.
            cursors.last().advance();
        }
    }
    text += dump + "$end\n";
    qint64 stamped = 0;
    for (;;) {
        int earliest = -1;
        // The strict comparison lets the lower index go first when two signals change at the same
        // time.
        for (int i = 0; i < cursors.size(); ++i)
            if (!cursors.at(i).atEnd() && (earliest < 0 || cursors.at(i).change().ns < cursors.at(earliest).change().ns))
                earliest = i;
        if (earliest < 0)
            break;
        const cSignalStore::Change change = cursors.at(earliest).change();
        // Changes at one time share a stamp, and those at 0 fall under the "#0" already written.
        if (change.ns != stamped)
            text += '#' + QByteArray::number(change.ns) + '\n';
        stamped = change.ns;
        text += valueText(store.width(earliest), change.value, ids.at(earliest));
        cursors[earliest].advance();
        if (text.size() >= 1 << 20) {
            if (out->write(text) != text.size()) {
                *error = out->errorString();
                return false;
            }
            text.clear();
        }
    }
    // Left out when the last change is at endNs or later, since stamps must not repeat or go back.
    if (endNs > stamped)
        text += '#' + QByteArray::number(endNs) + '\n';
    if (out->write(text) != text.size()) {
        *error = out->errorString();
        return false;
    }
    return true;
}

bool writeVcdFile(const cSignalStore& store, const QString& scope, qint64 endNs, const QString& path, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("Не удалось записать %1: %2").arg(path, file.errorString());
        return false;
    }
    QString reason;
    // Only commit puts the new file in place of path, and it is not reached after a failed write.
    // An empty reason means commit itself failed, so the file's own error is shown.
    if (!writeVcd(store, scope, endNs, &file, &reason) || !file.commit()) {
        *error = QStringLiteral("Не удалось записать %1: %2").arg(path, reason.isEmpty() ? file.errorString() : reason);
        return false;
    }
    return true;
}

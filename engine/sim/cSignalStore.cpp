/*
 * Packs each signal's changes into a byte string and reads them back. Appending writes the time
 * since the signal's last change, so a change can only be decoded from the one before it. Readers
 * therefore find a checkpoint by binary search, take its time, value and offset, and decode
 * forward from there. A lookup of one value thus decodes at most 1023 changes.
 */
#include "cSignalStore.h"

#include <algorithm>

namespace {

// Checkpoint k holds change k * 1024; the readers work out a change's index from this, so append
// must not skip one.
const int kCheckpointEvery = 1024;

// Seven bits a byte, the lowest first, with the top bit set on all but the last: 300 becomes 0xac
// 0x02.
void putVarint(QByteArray& out, quint64 value)
{
    while (value >= 0x80) {
        out.append(char((value & 0x7f) | 0x80));
        value >>= 7;
    }
    out.append(char(value));
}

quint64 getVarint(const QByteArray& data, int* offset)
{
    quint64 value = 0;
    int shift = 0;
    while (*offset < data.size()) {
        const quint8 byte = quint8(data.at((*offset)++));
        value |= quint64(byte & 0x7f) << shift;
        if (!(byte & 0x80))
            break;
        shift += 7;
    }
    return value;
}

} // namespace

// An existing signal keeps its own width, whatever width is passed.
int cSignalStore::addSignal(const QString& name, int width)
{
    const int existing = indexOf(name);
    if (existing >= 0)
        return existing;
    Signal signal;
    signal.name = name;
    signal.width = qBound(1, width, 32);
    m_signals.append(signal);
    return m_signals.size() - 1;
}

int cSignalStore::indexOf(const QString& name) const
{
    for (int i = 0; i < m_signals.size(); ++i)
        if (m_signals.at(i).name == name)
            return i;
    return -1;
}

void cSignalStore::append(int signalIndex, qint64 ns, quint32 value)
{
    Signal& signal = m_signals[signalIndex];
    // A 32-bit signal needs no mask, and shifting a 32-bit one by 32 would be undefined.
    if (signal.width < 32)
        value &= (quint32(1) << signal.width) - 1;
    ns = std::max(ns, signal.lastNs);
    // Marked before the test for an equal value, so a repeated level still moves the end time on.
    markTime(ns);
    // The count is tested too, because a first value of 0 equals the initial lastValue and must
    // still be stored.
    if (signal.count > 0 && value == signal.lastValue)
        return;
    const quint64 delta = quint64(ns - signal.lastNs);
    if (signal.width == 1) {
        // A rise 500000 ns after the last change is stored as 1000001, in three bytes.
        putVarint(signal.data, (delta << 1) | value);
    } else {
        putVarint(signal.data, delta);
        putVarint(signal.data, value);
    }
    // Tested before count goes up, so changes 0, 1024, 2048 get one. The change's bytes are
    // already written, so the offset is that of the following change.
    if (signal.count % kCheckpointEvery == 0)
        signal.checkpoints.append(Checkpoint{ns, value, int(signal.data.size())});
    ++signal.count;
    signal.lastNs = ns;
    signal.lastValue = value;
}

cSignalStore::Change cSignalStore::next(const Signal& signal, const Change& previous, int* offset)
{
    Change change;
    if (signal.width == 1) {
        const quint64 word = getVarint(signal.data, offset);
        change.ns = previous.ns + qint64(word >> 1);
        change.value = quint32(word & 1);
    } else {
        change.ns = previous.ns + qint64(getVarint(signal.data, offset));
        change.value = quint32(getVarint(signal.data, offset));
    }
    return change;
}

// Gives -1 when ns is before the first change or there are none. Of several checkpoints at the
// same time it picks the last.
int cSignalStore::checkpointBefore(const Signal& signal, qint64 ns)
{
    const auto after = std::upper_bound(signal.checkpoints.cbegin(), signal.checkpoints.cend(), ns,
                                        [](qint64 time, const Checkpoint& point) { return time < point.ns; });
    return int(after - signal.checkpoints.cbegin()) - 1;
}

bool cSignalStore::valueAt(int signalIndex, qint64 ns, quint32* value) const
{
    const Signal& signal = m_signals.at(signalIndex);
    const int point = checkpointBefore(signal, ns);
    if (point < 0)
        return false;
    const Checkpoint& start = signal.checkpoints.at(point);
    Change current{start.ns, start.value};
    int offset = start.offset;
    // The changes left before the next checkpoint or the end: with 1500 changes and point 1, that
    // is 1500 - 1 - 1024 = 475.
    for (int left = std::min(kCheckpointEvery - 1, signal.count - 1 - point * kCheckpointEvery); left > 0; --left) {
        const Change change = next(signal, current, &offset);
        if (change.ns > ns)
            break;
        current = change;
    }
    *value = current.value;
    return true;
}

QVector<cSignalStore::Change> cSignalStore::changes(int signalIndex, qint64 from, qint64 to) const
{
    QVector<Change> out;
    const Signal& signal = m_signals.at(signalIndex);
    if (signal.count == 0)
        return out;
    const int point = std::max(0, checkpointBefore(signal, from));
    const Checkpoint& start = signal.checkpoints.at(point);
    Change current{start.ns, start.value};
    int offset = start.offset;
    out.append(current);
    for (int index = point * kCheckpointEvery + 1; index < signal.count; ++index) {
        current = next(signal, current, &offset);
        // Times never fall within a signal, so nothing later can be in range.
        if (current.ns > to)
            break;
        // Only the last change before `from` is kept.
        if (current.ns <= from)
            out.clear();
        out.append(current);
    }
    return out;
}

void cSignalStore::markTime(qint64 ns)
{
    m_end = std::max(m_end, ns);
}

qint64 cSignalStore::bytesUsed() const
{
    qint64 bytes = 0;
    for (const Signal& signal : m_signals)
        bytes += signal.data.capacity() + signal.checkpoints.capacity() * qint64(sizeof(Checkpoint)) + qint64(sizeof(Signal));
    return bytes;
}

// Names and widths stay, so the indexes callers hold remain valid.
void cSignalStore::clear()
{
    for (Signal& signal : m_signals) {
        signal.count = 0;
        signal.lastNs = 0;
        signal.lastValue = 0;
        signal.data.clear();
        signal.checkpoints.clear();
    }
    m_end = 0;
}

// The count is taken here, so changes appended later are not walked. The first change decodes from
// an empty one because its time is counted from 0.
cSignalStore::Cursor::Cursor(const cSignalStore& store, int signal)
    : m_store(&store), m_signal(signal), m_count(store.m_signals.at(signal).count)
{
    if (m_count > 0)
        m_change = next(store.m_signals.at(signal), Change(), &m_offset);
}

void cSignalStore::Cursor::advance()
{
    if (++m_index < m_count)
        m_change = next(m_store->m_signals.at(m_signal), m_change, &m_offset);
}

cSignalStore::Cursor::Cursor(const cSignalStore& store, int signal, qint64 from)
    : m_store(&store), m_signal(signal), m_count(store.m_signals.at(signal).count)
{
    if (m_count > 0)
        startAt(std::max(0, checkpointBefore(store.m_signals.at(signal), from)));
}

void cSignalStore::Cursor::startAt(int checkpoint)
{
    const Checkpoint& point = m_store->m_signals.at(m_signal).checkpoints.at(checkpoint);
    m_index = checkpoint * kCheckpointEvery;
    m_offset = point.offset;
    m_change = Change{point.ns, point.value};
}

// Never moves back, and may stop short of ns: from index 100 with checkpoint 3 at or before ns it
// goes to 3072, and the caller advances from there.
void cSignalStore::Cursor::skipTo(qint64 ns)
{
    if (atEnd())
        return;
    const int point = checkpointBefore(m_store->m_signals.at(m_signal), ns);
    if (point * kCheckpointEvery > m_index)
        startAt(point);
}

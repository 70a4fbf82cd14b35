#include "runTrace.h"

#include <cstring>

namespace {

const int checkpointEvery = 1024;
const int chunkBytes = 1 << 22;

qint32 readInt(const char* data)
{
    qint32 value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

quint16 readShort(const char* data)
{
    quint16 value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

// The (index, value) pairs from `from` on, of variables whose sizes are given: their length, -1
// while not all here, -2 when wrong. Inline: it runs for every event of a long trace.
inline int pairsLength(const char* data, int size, int from, int count, const QVector<int>& sizes)
{
    int p = from;
    for (int i = 0; i < count; ++i) {
        if (p + 2 > size)
            return -1;
        const int index = readShort(data + p);
        if (index >= sizes.size())
            return -2;
        p += 2 + sizes.at(index);
        if (p > size)
            return -1;
    }
    return p - from;
}

} // namespace

void RunTrace::reset(const QVector<RunVariable>& variables, int recordLimit)
{
    *this = RunTrace();
    m_variables = variables;
    m_recordLimit = recordLimit;
    for (const RunVariable& variable : variables) {
        m_sizes << RunUnit::valueSize(variable.type);
        m_current << QByteArray();
    }
}

void RunTrace::addStep(int element, const char* changes, int length)
{
    if (m_steps.size() % checkpointEvery == 0)
        m_checkpoints << m_current;
    if (m_changes.empty() || m_changes.back().size() + length > m_changes.back().capacity()) {
        m_changes.emplace_back();
        m_changes.back().reserve(qMax(chunkBytes, length));
    }
    QByteArray& chunk = m_changes.back();
    m_steps.push_back(Step{element, int(m_changes.size()) - 1, chunk.size()});
    chunk.append(changes, length);
}

const char* RunTrace::changesOf(const Step& step) const
{
    return m_changes.at(size_t(step.chunk)).constData() + step.offset;
}

template <typename Visit>
void RunTrace::forEachChange(int step, Visit visit) const
{
    const char* data = changesOf(m_steps[size_t(step)]);
    const int count = readShort(data);
    int p = 2;
    for (int i = 0; i < count; ++i) {
        const int index = readShort(data + p);
        visit(index, data + p + 2);
        p += 2 + m_sizes.at(index);
    }
}

RunTrace::Record RunTrace::take(QByteArray& bytes)
{
    const char* data = bytes.constData();
    const int size = bytes.size();
    int at = 0;
    Record record = Record::None;
    while (at < size && record == Record::None) {
        const char* front = data + at;
        const int left = size - at;
        int length = -1;
        switch (front[0]) {
        case 'E': length = takeEvents(front, left); break;
        case 'P':
            length = takePause(front, left);
            if (length > 0)
                record = Record::Pause;
            break;
        case 'R': length = takeReturn(front, left); break;
        case 'C': length = takeCrash(front, left); break;
        default: break;
        }
        if (length == 0)
            break;
        if (length < 0)
            record = Record::Broken;
        else
            at += length;
    }
    if (record == Record::Broken)
        bytes.clear(); // not what the harness writes: the rest cannot be read
    else
        bytes.remove(0, at);
    return record;
}

// Each take* reads the record at the front of data (size bytes there) and returns how many bytes
// it read: 0 while that record is not all here, -1 when it is not what the harness writes.

// 'E', the element (4 bytes), a count (2) and the (index, value) pairs of what changed. Events
// come in long runs, so one call reads all of those at the front.
int RunTrace::takeEvents(const char* data, int size)
{
    int at = 0;
    while (size - at >= 7 && data[at] == 'E') {
        const char* event = data + at;
        const int element = readInt(event + 1);
        const int count = readShort(event + 5);
        const int length = pairsLength(event, size - at, 7, count, m_sizes);
        if (length == -1)
            break;
        if (length < 0)
            return at ? at : -1; // the events before it count; the next call finds it broken
        ++m_eventCount;
        m_lastElement = element;
        if (stepCount() < m_recordLimit)
            addStep(element, event + 5, 2 + length);
        for (int i = 0, p = 7; i < count; ++i) {
            const int index = readShort(event + p);
            m_current[index] = QByteArray(event + p + 2, m_sizes.at(index));
            p += 2 + m_sizes.at(index);
        }
        at += 7 + length;
    }
    return at;
}

// 'P' and the element the child waits before.
int RunTrace::takePause(const char* data, int size)
{
    if (size < 5)
        return 0;
    const int element = readInt(data + 1);
    if (m_eventCount > stepCount())
        addStepOfEveryValue(element);
    return 5;
}

// Past the kept trace: the pause still gets a step of its own, with every value.
void RunTrace::addStepOfEveryValue(int element)
{
    QByteArray changes(2, '\0');
    quint16 count = 0;
    for (int index = 0; index < m_current.size(); ++index)
        if (m_current.at(index).size() == m_sizes.at(index)) {
            const quint16 i = quint16(index);
            changes.append(reinterpret_cast<const char*>(&i), 2).append(m_current.at(index));
            ++count;
        }
    std::memcpy(changes.data(), &count, 2);
    addStep(element, changes.constData(), changes.size());
}

// 'R', a count (2) and the (index, value) pairs of the outputs and the result.
int RunTrace::takeReturn(const char* data, int size)
{
    if (size < 3)
        return 0;
    const int count = readShort(data + 1);
    const int length = pairsLength(data, size, 3, count, m_sizes);
    if (length == -1)
        return 0;
    if (length < 0)
        return -1;
    for (int i = 0, p = 3; i < count; ++i) {
        const int index = readShort(data + p);
        const RunVariable& variable = m_variables.at(index);
        const QString value = RunUnit::valueText(variable.type, QByteArray(data + p + 2, m_sizes.at(index)));
        if (variable.role == RunVariable::Role::Result)
            m_returnValue = value;
        else
            m_outputs << qMakePair(variable.shownName, value);
        p += 2 + m_sizes.at(index);
    }
    m_returned = true;
    return 3 + length;
}

// 'C', the signal, its code and the element (4 bytes each), the fault's address (8) and the
// eight words on top of the stack.
int RunTrace::takeCrash(const char* data, int size)
{
    const int length = 21 + 8 * 8;
    if (size < length)
        return 0;
    m_crashSignal = readInt(data + 1);
    m_crashCode = readInt(data + 5);
    m_crashElement = readInt(data + 9);
    std::memcpy(&m_crashPc, data + 13, sizeof m_crashPc);
    m_crashStack.resize(8);
    std::memcpy(m_crashStack.data(), data + 21, 8 * 8);
    m_crashed = true;
    return length;
}

int RunTrace::elementAt(int step) const
{
    return step >= 0 && step < stepCount() ? m_steps[size_t(step)].element : 0;
}

QVector<QByteArray> RunTrace::rawValuesAt(int step) const
{
    if (step < 0 || step >= stepCount())
        return QVector<QByteArray>(m_variables.size());
    const int checkpoint = step / checkpointEvery;
    QVector<QByteArray> values = m_checkpoints.value(checkpoint, QVector<QByteArray>(m_variables.size()));
    for (int s = checkpoint * checkpointEvery; s <= step; ++s)
        forEachChange(s, [&](int index, const char* value) { values[index] = QByteArray(value, m_sizes.at(index)); });
    return values;
}

QVector<QString> RunTrace::valuesAt(int step) const
{
    const QVector<QByteArray> raw = rawValuesAt(step);
    QVector<QString> values;
    values.reserve(raw.size());
    for (int i = 0; i < raw.size(); ++i)
        values << RunUnit::valueText(m_variables.at(i).type, raw.at(i));
    return values;
}

QVector<bool> RunTrace::changedAt(int step) const
{
    QVector<bool> changed(m_variables.size(), false);
    if (step < 0 || step >= stepCount())
        return changed;
    forEachChange(step, [&](int index, const char*) { changed[index] = true; });
    return changed;
}

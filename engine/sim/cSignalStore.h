#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// Signals over simulated time, kept as their changes, not as samples: each change is a varint of
// the time since the one before (and the value, or for one bit the level folded into it), so an
// hour of a pin toggling at 1 kHz takes a few tens of megabytes. A checkpoint every 1024 changes
// lets a reader start in the middle.
class cSignalStore
{
public:
    struct Change
    {
        qint64 ns = 0;
        quint32 value = 0;
    };

    // Returns the new signal's index; a name already there gives that signal.
    int addSignal(const QString& name, int width = 1);
    int indexOf(const QString& name) const;
    int signalCount() const { return m_signals.size(); }
    QString name(int signal) const { return m_signals.at(signal).name; }
    int width(int signal) const { return m_signals.at(signal).width; }

    // A value equal to the last one is no change. Times never go back: an earlier one is taken
    // as the last time seen.
    void append(int signal, qint64 ns, quint32 value);
    int changeCount(int signal) const { return m_signals.at(signal).count; }
    // False before the signal's first change.
    bool valueAt(int signal, qint64 ns, quint32* value) const;
    // The changes from..to, and the last one before from (so a picture starts with a level).
    QVector<Change> changes(int signal, qint64 from, qint64 to) const;

    // Walks one signal's changes in order without copying them (the VCD writer merges many).
    class Cursor
    {
    public:
        Cursor(const cSignalStore& store, int signal);
        // At the checkpoint at or before from (the first change when from is before it).
        Cursor(const cSignalStore& store, int signal, qint64 from);
        bool atEnd() const { return m_index >= m_count; }
        Change change() const { return m_change; }
        void advance();
        // Jumps forward over whole stretches between checkpoints that end before ns: a picture
        // of many changes to a pixel needs only some of them.
        void skipTo(qint64 ns);

    private:
        void startAt(int checkpoint);

        const cSignalStore* m_store;
        int m_signal;
        int m_index = 0;
        int m_count;
        int m_offset = 0;
        Change m_change;
    };

    // The latest simulated time the store has heard of (a change or a mark).
    qint64 endTime() const { return m_end; }
    void markTime(qint64 ns);
    qint64 bytesUsed() const;
    void clear();

private:
    struct Checkpoint
    {
        qint64 ns;
        quint32 value;
        int offset; // where the change after this one begins
    };
    struct Signal
    {
        QString name;
        int width = 1;
        int count = 0;
        qint64 lastNs = 0;
        quint32 lastValue = 0;
        QByteArray data;
        QVector<Checkpoint> checkpoints;
    };
    // Decodes the change at *offset that follows `previous`, moving *offset past it.
    static Change next(const Signal& signal, const Change& previous, int* offset);
    static int checkpointBefore(const Signal& signal, qint64 ns);

    QVector<Signal> m_signals;
    qint64 m_end = 0;
};

#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVector>

// What QEMU's trace of an LM3S chip says, line by line (the "-trace" events of its SysTick, GPIO
// ports' output lines and UART), as the changes a board shows: output levels, bytes UART0 sent,
// its baud rate. Times are the SysTick's expiries (QEMU's virtual clock) times its period, so they
// are the same at any speed. A port's output lines are traced only when they change: a trace of
// its register writes would be one line for every pass of a loop that sets its outputs. No QEMU
// here: the text goes in, the changes come out.
class QemuTraceReader
{
public:
    struct Change
    {
        enum class Kind { Tick, Pin, Uart, Baud, Message };
        Kind kind = Kind::Tick;
        qint64 ns = 0;
        QString pin;      // "B0"
        int value = 0;    // the level or the baud rate
        QByteArray bytes; // Uart: what was sent; Message: a line that is not a trace event
    };

    // clockHz: the core clock that runs the SysTick.
    explicit QemuTraceReader(qint64 clockHz);

    // The port a QOM path names, by the address of its registers (0x40004000 is port A).
    void addPort(const QString& path, quint32 address);
    static QString portLetter(quint32 address);
    // Changes up to boundNs (0: none); lines after it are read but give nothing.
    QVector<Change> feed(const QByteArray& data, qint64 boundNs = 0);
    qint64 nowNs() const;
    int ticks() const { return m_ticks; }

    // The standard rate within 2 % of what the divisor gives, else the exact one; 0 when off.
    static int baudRate(qint64 clockHz, quint32 ibrd, quint32 fbrd);

private:
    void line(const QByteArray& text, QVector<Change>* out);
    void output(const QByteArray& text, QVector<Change>* out);
    void uartWrite(quint32 offset, quint32 value, QVector<Change>* out);

    qint64 m_clockHz;
    QHash<QByteArray, QString> m_ports; // QOM path -> letter
    QByteArray m_pending;
    int m_ticks = 0;
    quint32 m_reload = 0;
    quint32 m_ibrd = 0;
    quint32 m_fbrd = 0;
    quint32 m_uartCtl = 0;
    int m_baud = 0;
};

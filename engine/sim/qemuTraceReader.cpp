/*
 * Turns trace text, which may arrive cut at any point, into timestamped changes. feed joins the
 * pieces, cuts out whole lines and gives them to line, which chooses a handler by the event's
 * name; the handlers append to one list that feed returns. Time advances only when a tick line is
 * counted, so changes between two ticks share one ns, and it stays 0 until the reload value has
 * been seen. Ports have to be registered with addPort before their output lines come, or those
 * lines are dropped.
 */
#include "qemuTraceReader.h"

namespace {

const int kLongestLine = 1 << 16;
const quint32 kUartData = 0x00;
const quint32 kUartIbrd = 0x24;
const quint32 kUartFbrd = 0x28;
const quint32 kUartCtl = 0x30;

// "name value" pairs after the event's name: the number after word, hexadecimal or decimal.
bool number(const QByteArray& text, const QByteArray& word, quint32* value)
{
    // The spaces on both sides make word match only as a whole word with something after it.
    const int at = text.indexOf(' ' + word + ' ');
    if (at < 0)
        return false;
    // The 2 skips both spaces: for " addr 0x4 data 0xc34f" and "addr", at is 0 and start is 6, the
    // first digit's place.
    int start = at + word.size() + 2;
    int end = text.indexOf(' ', start);
    const QByteArray digits = text.mid(start, end < 0 ? -1 : end - start);
    bool ok = false;
    *value = digits.startsWith("0x") ? digits.mid(2).toUInt(&ok, 16) : digits.toUInt(&ok);
    return ok;
}

using Change = QemuTraceReader::Change;

Change change(Change::Kind kind, qint64 ns, const QString& pin = QString(), int value = 0, const QByteArray& bytes = QByteArray())
{
    Change made;
    made.kind = kind;
    made.ns = ns;
    made.pin = pin;
    made.value = value;
    made.bytes = bytes;
    return made;
}

} // namespace

// A clock of zero or less becomes 50 MHz, so nowNs never divides by zero.
QemuTraceReader::QemuTraceReader(qint64 clockHz) : m_clockHz(clockHz > 0 ? clockHz : 50000000) {}

QString QemuTraceReader::portLetter(quint32 address)
{
    // The LM3S's ports A-D follow each other from 0x40004000, E-G from 0x40024000.
    if (address >= 0x40004000 && address <= 0x40007000 && !(address & 0xfff))
        return QString(QChar('A' + int((address - 0x40004000) >> 12)));
    // Only a port's base address counts, hence the test of the low 12 bits: 0x40025000 is one step
    // past E and gives "F", 0x40025004 gives nothing.
    if (address >= 0x40024000 && address <= 0x40026000 && !(address & 0xfff))
        return QString(QChar('E' + int((address - 0x40024000) >> 12)));
    return QString();
}

void QemuTraceReader::addPort(const QString& path, quint32 address)
{
    const QString letter = portLetter(address);
    if (!letter.isEmpty())
        m_ports.insert(path.toUtf8(), letter);
}

qint64 QemuTraceReader::nowNs() const
{
    // The timer counts from the reload value down through 0, so a period is one clock longer than
    // the reload: 49999 at 50 MHz is 50000 clocks, 1 ms, and 3 ticks give 3000000 ns.
    return m_reload ? qint64(m_ticks * ((m_reload + 1.0) * 1e9 / m_clockHz)) : 0;
}

int QemuTraceReader::baudRate(qint64 clockHz, quint32 ibrd, quint32 fbrd)
{
    const quint32 divisor = ibrd * 64 + fbrd; // in 1/64ths of 16 clocks
    if (divisor == 0 || clockHz <= 0)
        return 0;
    // The rate is clock / (16 * divisor / 64). At 50 MHz with ibrd 27 and fbrd 8 the divisor is
    // 1736 and exact about 115207, which the loop below turns into 115200.
    const double exact = clockHz * 4.0 / divisor;
    static const int standard[] = {300,   600,   1200,  2400,   4800,   9600,   14400,  19200,  28800,
                                   38400, 57600, 76800, 115200, 230400, 460800, 921600, 1000000};
    for (int rate : standard)
        if (qAbs(exact - rate) <= rate * 0.02)
            return rate;
    return int(exact + 0.5);
}

QVector<QemuTraceReader::Change> QemuTraceReader::feed(const QByteArray& data, qint64 boundNs)
{
    QVector<Change> out;
    m_pending += data;
    int start = 0;
    for (int end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n', start)) {
        const QByteArray text = m_pending.mid(start, end - start);
        start = end + 1;
        // Checked before each line, so the tick that reaches the bound is still reported. Later
        // lines are dropped without being counted, and the clock stands still there.
        if (boundNs > 0 && nowNs() >= boundNs)
            continue;
        line(text, &out);
    }
    // The tail without a line break stays for the next feed; beyond the limit it is thrown away,
    // so that input without breaks cannot grow the buffer endlessly.
    m_pending.remove(0, start);
    if (m_pending.size() > kLongestLine)
        m_pending.clear();
    return out;
}

void QemuTraceReader::line(const QByteArray& text, QVector<Change>* out)
{
    quint32 offset = 0;
    quint32 value = 0;
    if (text.startsWith("systick_timer_tick")) {
        // Counted before the time is taken, so the first tick is at one period and not at 0.
        ++m_ticks;
        out->append(change(Change::Kind::Tick, nowNs()));
    } else if (text.startsWith("systick_write ")) {
        // Offset 4 holds the reload value, 24 bits wide; writes to other offsets give neither a
        // change nor a message.
        if (number(text, "addr", &offset) && offset == 0x4 && number(text, "data", &value))
            m_reload = value & 0xffffff;
    } else if (text.startsWith("pl061_set_output ")) {
        output(text, out);
    } else if (text.startsWith("pl011_write ")) {
        if (number(text, "addr", &offset) && number(text, "value", &value))
            uartWrite(offset, value, out);
    } else if (!text.isEmpty()) {
        out->append(change(Change::Kind::Message, nowNs(), QString(), 0, text));
    }
}

void QemuTraceReader::output(const QByteArray& text, QVector<Change>* out)
{
    // "pl061_set_output /machine/unattached/device[9] setting output 0 to 1"
    const QList<QByteArray> words = text.split(' ');
    if (words.size() != 7 || words.at(2) != "setting" || words.at(5) != "to")
        return;
    const auto port = m_ports.constFind(words.at(1));
    bool bitOk = false;
    bool levelOk = false;
    const int bit = words.at(4).toInt(&bitOk);
    const int level = words.at(6).toInt(&levelOk);
    // With the path registered as port B, "setting output 0 to 1" becomes pin "B0" with value 1.
    // Unknown paths and bits outside 0 to 7 are ignored.
    if (port != m_ports.cend() && bitOk && levelOk && bit >= 0 && bit < 8)
        out->append(change(Change::Kind::Pin, nowNs(), *port + QString::number(bit), level ? 1 : 0));
}

void QemuTraceReader::uartWrite(quint32 offset, quint32 value, QVector<Change>* out)
{
    const qint64 ns = nowNs();
    // Bytes are joined only to the last entry of this call's list, so a pin change between two
    // bytes keeps its place in the order.
    if (offset == kUartData) {
        // Bytes sent at one time go out together.
        if (!out->isEmpty() && out->last().kind == Change::Kind::Uart && out->last().ns == ns)
            out->last().bytes.append(char(value));
        else
            out->append(change(Change::Kind::Uart, ns, QString(), 0, QByteArray(1, char(value))));
        return;
    }
    if (offset == kUartIbrd)
        m_ibrd = value & 0xffff;
    else if (offset == kUartFbrd)
        m_fbrd = value & 0x3f;
    else if (offset == kUartCtl)
        m_uartCtl = value;
    else
        return;
    // UARTEN and TXE or RXE; the divisor counts from the next write of its control.
    const bool on = (m_uartCtl & 1) && (m_uartCtl & 0x300);
    const int baud = on ? baudRate(m_clockHz, m_ibrd, m_fbrd) : 0;
    // A write that leaves the rate as it was reports nothing; m_baud takes the new rate in the
    // same expression that reports it.
    if (baud != m_baud)
        out->append(change(Change::Kind::Baud, ns, QString(), m_baud = baud));
}

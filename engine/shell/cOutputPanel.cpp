/*
 * Program output, notes and typed lines all go through queue() into m_pending, a list of pieces
 * tagged by kind, and a single-shot timer has showSome() move them into the text widget.
 * m_pendingChars and m_pendingLines mirror the content of m_pending, so code that adds or removes
 * waiting text must adjust them as well. flush() shows what waits at once, while clear() discards
 * it along with the shown text and the decoder state.
 */
#include "cOutputPanel.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCodec>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include <climits>

namespace {

// Waiting text beyond this is a flood the batches cannot catch up with: its oldest part goes.
const int maxPendingChars = 2 * 1024 * 1024;

} // namespace

cOutputPanel::cOutputPanel(QWidget* parent)
    : QWidget(parent)
    , m_text(new QPlainTextEdit(this))
    , m_input(new QLineEdit(this))
    , m_outDecoder(QTextCodec::codecForName("UTF-8")->makeDecoder())
    , m_errDecoder(QTextCodec::codecForName("UTF-8")->makeDecoder())
{
    setObjectName(QStringLiteral("outputPanel"));
    m_text->setObjectName(QStringLiteral("outputText"));
    m_text->setReadOnly(true);
    m_text->setUndoRedoEnabled(false);
    // The widget itself drops its oldest blocks past this count, so showSome() never has to delete
    // text.
    m_text->setMaximumBlockCount(keptLines);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_input->setObjectName(QStringLiteral("outputInput"));
    m_input->setPlaceholderText(tr("Ввод для программы: строка уходит по Enter"));
    m_input->setEnabled(false);

    auto* inputRow = new QHBoxLayout;
    m_inputRow = inputRow;
    inputRow->setContentsMargins(0, 0, 0, 0);
    inputRow->addWidget(new QLabel(tr("Ввод:"), this));
    inputRow->addWidget(m_input, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_text, 1);
    layout->addLayout(inputRow);

    connect(m_input, &QLineEdit::returnPressed, this, [this] {
        const QString line = m_input->text();
        m_input->clear();
        // Queued before the signal goes out, so the echo stands ahead of any output a directly
        // connected slot appends in reply.
        queue(line + QLatin1Char('\n'), 2);
        emit inputEntered(line.toUtf8() + '\n');
    });
    m_batchTimer.setSingleShot(true);
    connect(&m_batchTimer, &QTimer::timeout, this, [this] {
        showSome(linesPerBatch, charsPerBatch);
        // The rest at the next turn of the event loop, after whatever else waits there.
        if (!m_pending.isEmpty())
            m_batchTimer.start(0);
    });
}

// Defined here because the header only declares QTextDecoder, and unique_ptr needs the complete
// type to delete it.
cOutputPanel::~cOutputPanel() = default;

void cOutputPanel::addRowAction(QAction* action)
{
    auto* button = new QToolButton(this);
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_inputRow->addWidget(button);
}

void cOutputPanel::appendOutput(const QByteArray& bytes, bool isStandardError)
{
    // The two streams arrive interleaved. With one shared decoder, half a character from one
    // stream would be joined to bytes of the other.
    QTextDecoder* decoder = isStandardError ? m_errDecoder.get() : m_outDecoder.get();
    queue(decoder->toUnicode(bytes), isStandardError ? 1 : 0);
}

void cOutputPanel::appendNote(const QString& text)
{
    QString line = text;
    // A note starts a line of its own even when the program left its last line open.
    if (!m_pending.isEmpty() ? !m_pending.last().text.endsWith(QLatin1Char('\n'))
                             : !m_text->document()->lastBlock().text().isEmpty())
        line.prepend(QLatin1Char('\n'));
    queue(line + QLatin1Char('\n'), 2);
}

void cOutputPanel::queue(const QString& text, int kind)
{
    // A decoder returns no text when the bytes hold only the start of a character.
    if (text.isEmpty())
        return;
    // Neighbouring text of one kind is merged, so a long run from one stream stays a single piece.
    if (!m_pending.isEmpty() && m_pending.last().kind == kind)
        m_pending.last().text += text;
    else
        m_pending.append({text, kind});
    m_pendingChars += text.size();
    m_pendingLines += text.count(QLatin1Char('\n'));
    // More than the text keeps: the oldest would only be shown to be dropped again.
    while (!m_pending.isEmpty() && (m_pendingLines > keptLines || m_pendingChars > maxPendingChars)) {
        Piece& first = m_pending.first();
        const int lines = first.text.count(QLatin1Char('\n'));
        // The first piece goes whole if the rest still fills a limit without it. With 25000 lines
        // waiting and 3000 in the first piece, 22000 remain and it is dropped; if the next holds
        // 4000, only 18000 would remain, so that one is cut inside instead.
        if (m_pending.size() > 1 && (m_pendingLines - lines >= keptLines || m_pendingChars - first.text.size() >= maxPendingChars)) {
            m_pendingLines -= lines;
            m_pendingChars -= first.text.size();
            m_pending.removeFirst();
            continue;
        }
        // Cut inside the first piece: whole lines while there are too many, else characters.
        int cut = 0;
        if (m_pendingLines > keptLines) {
            // Each pass moves cut past one more line end. In the example above the excess is 2000,
            // so the first 2000 lines of the piece go.
            for (int excess = m_pendingLines - keptLines; excess > 0 && cut < first.text.size(); --excess)
                cut = first.text.indexOf(QLatin1Char('\n'), cut) + 1;
        } else {
            // With 2100000 characters waiting against a limit of 2097152, the oldest 2848 are cut,
            // even in the middle of a line.
            cut = qMin(first.text.size(), m_pendingChars - maxPendingChars);
        }
        if (cut <= 0)
            break;
        m_pendingLines -= first.text.leftRef(cut).count(QLatin1Char('\n'));
        m_pendingChars -= cut;
        first.text.remove(0, cut);
        if (first.text.isEmpty())
            m_pending.removeFirst();
    }
    // A running timer is left alone: restarting it on each arrival would keep putting the batch
    // off while output streams in.
    if (!m_batchTimer.isActive())
        m_batchTimer.start(batchMs);
}

void cOutputPanel::showSome(int lines, int chars)
{
    if (m_pending.isEmpty())
        return;
    QScrollBar* bar = m_text->verticalScrollBar();
    // Read before inserting, since new lines raise the maximum and the bar would no longer seem to
    // be at the end.
    const bool atEnd = bar->value() == bar->maximum();
    QTextCursor cursor(m_text->document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    while (!m_pending.isEmpty() && lines > 0 && chars > 0) {
        Piece& piece = m_pending.first();
        // Up to the line or character budget, whichever ends first.
        int take = 0;
        int taken = 0;
        // For "ab\ncd\nef" with 2 lines and 100 characters allowed, take goes to 3, then 6, and
        // "ef" waits. With only 4 characters allowed, the second line does not fit, so take
        // becomes 4 and the line is split after "c".
        while (take < piece.text.size() && taken < lines && take < chars) {
            const int next = piece.text.indexOf(QLatin1Char('\n'), take);
            if (next < 0 || next + 1 > chars) {
                take = next < 0 ? qMin(piece.text.size(), chars) : chars;
                break;
            }
            take = next + 1;
            ++taken;
        }
        if (take == 0)
            take = qMin(piece.text.size(), chars);
        QTextCharFormat format;
        if (piece.kind == 1)
            format.setForeground(QColor(0xc6, 0x28, 0x28));
        else if (piece.kind == 2) {
            format.setForeground(QColor(0x15, 0x65, 0xc0));
            format.setFontItalic(true);
        }
        cursor.insertText(piece.text.left(take), format);
        const int newlines = piece.text.leftRef(take).count(QLatin1Char('\n'));
        // A piece without a line end still costs one line, so a long alternation of tiny fragments
        // from both streams also uses up the budget.
        lines -= qMax(1, newlines);
        chars -= take;
        m_pendingLines -= newlines;
        m_pendingChars -= take;
        piece.text.remove(0, take);
        if (piece.text.isEmpty())
            m_pending.removeFirst();
    }
    cursor.endEditBlock();
    ++m_batches;
    // Follows the newest lines unless the user scrolled up to read.
    if (atEnd)
        bar->setValue(bar->maximum());
}

void cOutputPanel::flush()
{
    m_batchTimer.stop();
    // queue() keeps far less than INT_MAX waiting, so this one call empties m_pending.
    showSome(INT_MAX, INT_MAX);
}

void cOutputPanel::clear()
{
    m_pending.clear();
    m_pendingChars = 0;
    m_pendingLines = 0;
    m_batchTimer.stop();
    m_text->clear();
    // Fresh decoders, so that half a character left from before does not merge with the first
    // bytes that come next.
    m_outDecoder.reset(QTextCodec::codecForName("UTF-8")->makeDecoder());
    m_errDecoder.reset(QTextCodec::codecForName("UTF-8")->makeDecoder());
}

void cOutputPanel::setInputEnabled(bool enabled)
{
    m_input->setEnabled(enabled);
}

QString cOutputPanel::plainText() const
{
    QString text = m_text->toPlainText();
    // Waiting pieces are added, so the result does not depend on whether the timer has fired yet.
    for (const Piece& piece : m_pending)
        text += piece.text;
    return text;
}

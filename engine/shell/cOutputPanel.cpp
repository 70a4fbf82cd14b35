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
#include <QVBoxLayout>

namespace {

// More than a batch can usefully show: the oldest part of it is dropped before it reaches the text.
const int maxBatchChars = 2 * 1024 * 1024;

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
    m_text->setMaximumBlockCount(keptLines);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_input->setObjectName(QStringLiteral("outputInput"));
    m_input->setPlaceholderText(tr("Ввод для программы: строка уходит по Enter"));
    m_input->setEnabled(false);

    auto* inputRow = new QHBoxLayout;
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
        queue(line + QLatin1Char('\n'), 2);
        emit inputEntered(line.toUtf8() + '\n');
    });
    m_batchTimer.setSingleShot(true);
    m_batchTimer.setInterval(batchMs);
    connect(&m_batchTimer, &QTimer::timeout, this, &cOutputPanel::flush);
}

cOutputPanel::~cOutputPanel() = default;

void cOutputPanel::appendOutput(const QByteArray& bytes, bool isStandardError)
{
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
    if (text.isEmpty())
        return;
    if (!m_pending.isEmpty() && m_pending.last().kind == kind)
        m_pending.last().text += text;
    else
        m_pending.append({text, kind});
    m_pendingChars += text.size();
    // A flood is cut from the front: what is kept is the newest.
    while (m_pendingChars > maxBatchChars && !m_pending.isEmpty()) {
        Piece& first = m_pending.first();
        const int excess = m_pendingChars - maxBatchChars;
        if (first.text.size() <= excess) {
            m_pendingChars -= first.text.size();
            m_pending.removeFirst();
        } else {
            first.text.remove(0, excess);
            m_pendingChars -= excess;
        }
    }
    if (!m_batchTimer.isActive())
        m_batchTimer.start();
}

void cOutputPanel::flush()
{
    m_batchTimer.stop();
    if (m_pending.isEmpty())
        return;
    QScrollBar* bar = m_text->verticalScrollBar();
    const bool atEnd = bar->value() == bar->maximum();
    QTextCursor cursor(m_text->document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    for (const Piece& piece : qAsConst(m_pending)) {
        QTextCharFormat format;
        if (piece.kind == 1)
            format.setForeground(QColor(0xc6, 0x28, 0x28));
        else if (piece.kind == 2) {
            format.setForeground(QColor(0x15, 0x65, 0xc0));
            format.setFontItalic(true);
        }
        cursor.insertText(piece.text, format);
    }
    cursor.endEditBlock();
    m_pending.clear();
    m_pendingChars = 0;
    ++m_batches;
    // Follows the newest lines unless the user scrolled up to read.
    if (atEnd)
        bar->setValue(bar->maximum());
}

void cOutputPanel::clear()
{
    m_pending.clear();
    m_pendingChars = 0;
    m_batchTimer.stop();
    m_text->clear();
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
    for (const Piece& piece : m_pending)
        text += piece.text;
    return text;
}

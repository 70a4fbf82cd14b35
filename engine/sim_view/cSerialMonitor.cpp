/*
 * Shows a device's serial output as text and as a plot, and offers a line for sending text back.
 * receive only collects bytes and starts a one-shot timer; flush then passes the whole batch to
 * the plot data and, decoded, to the text box. Sending goes the other way: send adds the chosen
 * ending and emits sendRequested, leaving delivery to whoever is connected. clear resets both
 * paths for a new run.
 */
#include "cSerialMonitor.h"

#include "cPlotterView.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTextCodec>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const int kFrameMs = 33;
const int kKeptLines = 5000;
// More than this between two frames is cut to its end: the text only keeps its last lines anyway.
const int kMostPerFrame = 64 * 1024;

} // namespace

cSerialMonitor::cSerialMonitor(QWidget* parent)
    : QWidget(parent)
    , m_text(new QPlainTextEdit(this))
    , m_plotter(new cPlotterView(this))
    , m_pause(new QPushButton(tr("Пауза"), this))
    , m_line(new QLineEdit(this))
    , m_ending(new QComboBox(this))
    , m_baud(new QLabel(this))
    , m_status(new QLabel(this))
    , m_flush(new QTimer(this))
    , m_decoder(QTextCodec::codecForName("UTF-8")->makeDecoder())
{
    m_text->setReadOnly(true);
    m_text->setMaximumBlockCount(kKeptLines);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The plotter keeps this pointer and reads m_plot at each unpaused repaint, so no data has to
    // be pushed to it.
    m_plotter->setData(&m_plot);
    auto* clearPlot = new QPushButton(tr("Очистить"), this);
    m_pause->setCheckable(true);
    connect(m_pause, &QPushButton::toggled, m_plotter, &cPlotterView::setPaused);
    connect(clearPlot, &QPushButton::clicked, this, [this] {
        m_plot.clear();
        // Repeats the current pause state so that a paused plotter replaces its frozen copy with
        // the now empty data.
        m_plotter->setPaused(m_pause->isChecked());
        m_plotter->update();
    });
    auto* plotButtons = new QHBoxLayout;
    plotButtons->addWidget(new QLabel(tr("График"), this));
    plotButtons->addStretch();
    plotButtons->addWidget(m_pause);
    plotButtons->addWidget(clearPlot);
    auto* plotPane = new QWidget(this);
    auto* plotLayout = new QVBoxLayout(plotPane);
    plotLayout->setContentsMargins(0, 0, 0, 0);
    plotLayout->addLayout(plotButtons);
    plotLayout->addWidget(m_plotter, 1);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(m_text);
    split->addWidget(plotPane);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    m_line->setPlaceholderText(tr("Текст для отправки в порт устройства"));
    // The item data holds the exact bytes to append; lineEnding reads them back from the current
    // item.
    m_ending->addItem(tr("Без конца строки"), QByteArray());
    m_ending->addItem(tr("Новая строка (LF)"), QByteArray("\n"));
    m_ending->addItem(tr("Возврат каретки (CR)"), QByteArray("\r"));
    m_ending->addItem(tr("CR и LF"), QByteArray("\r\n"));
    m_ending->setCurrentIndex(1);
    m_ending->setToolTip(tr("Что добавляется к отправленной строке"));
    auto* sendButton = new QPushButton(tr("Отправить"), this);
    connect(sendButton, &QPushButton::clicked, this, &cSerialMonitor::send);
    connect(m_line, &QLineEdit::returnPressed, this, &cSerialMonitor::send);
    m_baud->setToolTip(tr("Скорость порта, которую задала прошивка"));
    auto* sendRow = new QHBoxLayout;
    sendRow->addWidget(m_line, 1);
    sendRow->addWidget(m_ending);
    sendRow->addWidget(sendButton);
    sendRow->addWidget(m_baud);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(split, 1);
    layout->addWidget(m_status);
    layout->addLayout(sendRow);
    setBaud(0);

    m_flush->setInterval(kFrameMs);
    m_flush->setSingleShot(true);
    connect(m_flush, &QTimer::timeout, this, &cSerialMonitor::flush);
}

// Defined here because the header only forward declares QTextDecoder, which the unique_ptr must be
// able to delete.
cSerialMonitor::~cSerialMonitor() = default;

void cSerialMonitor::receive(qint64 ns, const QByteArray& bytes)
{
    m_pending += bytes;
    // One time is kept for the whole batch, so all lines finished in the same flush get the time
    // of the latest bytes.
    m_seconds = ns / 1e9;
    // A running timer is left alone; restarting it on each arrival would let a steady stream put
    // off the display indefinitely.
    if (!m_flush->isActive())
        m_flush->start();
}

void cSerialMonitor::flush()
{
    if (m_pending.isEmpty())
        return;
    // Keeps the newest bytes. The plot gets the same shortened batch, so numbers in the dropped
    // part are not drawn.
    if (m_pending.size() > kMostPerFrame)
        m_pending = m_pending.right(kMostPerFrame);
    m_plot.addText(m_pending, m_seconds);
    // The decoder keeps its state between batches, so a UTF-8 character split across two flushes
    // still comes out whole.
    QString text = m_decoder->toUnicode(m_pending);
    m_pending.clear();
    text.remove(QLatin1Char('\r'));
    QScrollBar* bar = m_text->verticalScrollBar();
    // Read before the insertion, which changes the maximum. The view follows new text only if it
    // was at the end, so a reader who scrolled up is not pulled away.
    const bool atEnd = bar->value() == bar->maximum();
    // A separate cursor on the document leaves the user's own cursor and selection in the text box
    // alone.
    QTextCursor cursor(m_text->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    if (atEnd)
        bar->setValue(bar->maximum());
    if (!m_plotter->isPaused())
        m_plotter->update();
}

void cSerialMonitor::send()
{
    const QByteArray bytes = m_line->text().toUtf8() + lineEnding();
    // An empty line still sends its ending, such as a single LF; nothing is sent only when both
    // parts are empty.
    if (bytes.isEmpty())
        return;
    emit sendRequested(bytes);
    m_line->clear();
}

QByteArray cSerialMonitor::lineEnding() const
{
    return m_ending->currentData().toByteArray();
}

void cSerialMonitor::setBaud(int baud)
{
    m_baud->setText(baud > 0 ? tr("%1 бод").arg(baud) : tr("— бод"));
}

void cSerialMonitor::setStatus(const QString& text)
{
    m_status->setText(text);
    m_status->setVisible(!text.isEmpty());
}

void cSerialMonitor::clear()
{
    // The timer and the waiting bytes go first, so output of the previous run cannot appear in the
    // emptied view.
    m_flush->stop();
    m_pending.clear();
    // A new decoder forgets any half-received character, which would otherwise spoil the first one
    // of the next run.
    m_decoder.reset(QTextCodec::codecForName("UTF-8")->makeDecoder());
    m_text->clear();
    m_plot.clear();
    m_plotter->setPaused(m_pause->isChecked());
    setBaud(0);
    setStatus(QString());
}

QString cSerialMonitor::text() const
{
    return m_text->toPlainText();
}

QString cSerialMonitor::status() const
{
    return m_status->text();
}

QString cSerialMonitor::baudText() const
{
    return m_baud->text();
}

/*
 * Draws recorded signals as waveforms over time, with zoom, scrolling, a readout cursor and export
 * to a VCD file. The view is defined by m_start, the time at the left edge, and m_nsPerPixel; nsAt
 * and xOf convert between time and pixels with them. refresh moves the start when following the
 * end of the recording, then brings the scroll bar and readout up to date and asks for a repaint.
 * Scrolling to the end turns following on, and zooming turns it off.
 */
#include "cSignalView.h"

#include "sim/cSignalStore.h"
#include "sim/vcdFile.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const int kNames = 64;
const int kRow = 24;
const int kTop = 40; // the buttons' row
const int kBottom = 20; // the scroll bar
const int kFrameMs = 33;
const double kFinest = 1;     // 1 ns a pixel
const double kCoarsest = 1e10; // 10 s a pixel

} // namespace

cSignalView::cSignalView(QWidget* parent)
    : QWidget(parent), m_scroll(new QScrollBar(Qt::Horizontal, this)), m_readout(new QLabel(this)), m_frame(new QTimer(this))
{
    auto* in = new QPushButton(tr("Приблизить"), this);
    auto* out = new QPushButton(tr("Отдалить"), this);
    auto* all = new QPushButton(tr("Всё"), this);
    auto* save = new QPushButton(tr("Сохранить VCD…"), this);
    save->setObjectName(QStringLiteral("saveVcd"));
    connect(in, &QPushButton::clicked, this, [this] { zoom(0.5, waveArea().center().x()); });
    connect(out, &QPushButton::clicked, this, [this] { zoom(2, waveArea().center().x()); });
    connect(all, &QPushButton::clicked, this, &cSignalView::showAll);
    connect(save, &QPushButton::clicked, this, &cSignalView::askAndSave);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {in, out, all})
        buttons->addWidget(button);
    buttons->addWidget(m_readout, 1);
    buttons->addWidget(save);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->addLayout(buttons);
    layout->addStretch(1);
    layout->addWidget(m_scroll);
    // The bar counts pixels, not nanoseconds, so its value is multiplied by the scale. Reaching
    // the end resumes following, and moving away from it stops that.
    connect(m_scroll, &QScrollBar::valueChanged, this, [this](int value) {
        m_start = qint64(value * m_nsPerPixel);
        m_follow = m_store && value >= m_scroll->maximum();
        update();
    });
    m_frame->setInterval(kFrameMs);
    connect(m_frame, &QTimer::timeout, this, &cSignalView::refresh);
    setMinimumHeight(kTop + kBottom + 3 * kRow);
}

void cSignalView::setStore(const cSignalStore* store, const QString& scope)
{
    m_store = store;
    m_scope = scope;
    m_start = 0;
    // -1 means that no cursor is set; setCursorNs stores nothing below 0.
    m_cursor = -1;
    m_follow = true;
    m_readout->clear();
    refresh();
}

void cSignalView::setLive(bool live)
{
    live ? m_frame->start() : m_frame->stop();
    // Also refreshes when live updates stop, so changes since the last timer tick are still shown.
    refresh();
}

QRect cSignalView::waveArea() const
{
    // At least one pixel each way, because showAll divides by the width.
    return QRect(kNames, kTop, std::max(1, width() - kNames - 4), std::max(1, height() - kTop - kBottom));
}

qint64 cSignalView::nsAt(int x) const
{
    return m_start + qint64((x - waveArea().left()) * m_nsPerPixel);
}

int cSignalView::xOf(qint64 ns) const
{
    const double x = waveArea().left() + (ns - m_start) / m_nsPerPixel;
    // Times far outside the view could exceed the range of int, so x is limited to a million
    // pixels either side, which is still well off screen.
    return int(std::clamp(x, -1.0e6, 1.0e6));
}

void cSignalView::refresh()
{
    if (m_store && m_follow) {
        const qint64 span = qint64(waveArea().width() * m_nsPerPixel);
        // Puts the end of the recording at the right edge: 1000 pixels at 1e6 ns each span 1 s, so
        // a run of 3.5 s starts at 2.5 s. A run shorter than the span starts at 0.
        m_start = std::max<qint64>(0, m_store->endTime() - span);
    }
    syncScrollBar();
    if (m_cursor >= 0)
        m_readout->setText(cursorText());
    update();
}

void cSignalView::syncScrollBar()
{
    const qint64 end = m_store ? m_store->endTime() : 0;
    const double span = waveArea().width() * m_nsPerPixel;
    // Without the blocker, setValue would run the valueChanged handler, which would overwrite
    // m_start with a value rounded to whole pixels and change m_follow.
    const QSignalBlocker blocker(m_scroll);
    // The maximum is the number of pixels that do not fit in the view, capped at 2e9 to stay
    // within int at fine scales.
    m_scroll->setRange(0, int(std::min(2e9, std::max(0.0, (end - span) / m_nsPerPixel))));
    m_scroll->setPageStep(waveArea().width());
    m_scroll->setValue(int(std::min(2e9, m_start / m_nsPerPixel)));
}

void cSignalView::zoom(double factor, int aroundX)
{
    // The time under aroundX stays in place. With start 0 and 1000 ns a pixel, a point 100 pixels
    // in is at 100000 ns; a factor of 0.5 gives 500 ns a pixel and a start of 50000, so that time
    // is again 100 pixels in. At the start of the recording the limit of 0 takes precedence.
    const qint64 anchor = nsAt(aroundX);
    m_nsPerPixel = std::clamp(m_nsPerPixel * factor, kFinest, kCoarsest);
    m_start = std::max<qint64>(0, anchor - qint64((aroundX - waveArea().left()) * m_nsPerPixel));
    // Otherwise the next refresh would jump back to the end of the recording.
    m_follow = false;
    syncScrollBar();
    update();
}

void cSignalView::showAll()
{
    const qint64 end = m_store ? m_store->endTime() : 0;
    // An empty recording counts as 1 ns long, and the clamp then brings the scale up to the finest
    // one.
    m_nsPerPixel = std::clamp(double(std::max<qint64>(end, 1)) / waveArea().width(), kFinest, kCoarsest);
    m_start = 0;
    // The scale stays as computed here, so if the recording grows past it the view scrolls along
    // with the end instead of shrinking further.
    m_follow = true;
    refresh();
}

void cSignalView::setCursorNs(qint64 ns)
{
    m_cursor = std::max<qint64>(0, ns);
    m_readout->setText(cursorText());
    update();
}

QString cSignalView::cursorText() const
{
    if (!m_store || m_cursor < 0)
        return QString();
    QStringList values;
    for (int i = 0; i < m_store->signalCount(); ++i) {
        quint32 value = 0;
        // A signal for which the store reports no value at the cursor's time is shown as "?".
        values << m_store->name(i) + QLatin1Char('=')
                      + (m_store->valueAt(i, m_cursor, &value) ? QString::number(value) : QStringLiteral("?"));
    }
    return tr("Курсор: %1 с").arg(m_cursor / 1e9, 0, 'f', 6) + (values.isEmpty() ? QString() : QStringLiteral(" · ") + values.join(QLatin1Char(' ')));
}

// error must not be null: without a store it is written to directly.
bool cSignalView::saveVcd(const QString& path, QString* error) const
{
    if (!m_store) {
        *error = tr("Сигналов ещё нет: запустите устройство");
        return false;
    }
    return writeVcdFile(*m_store, m_scope, m_store->endTime(), path, error);
}

void cSignalView::askAndSave()
{
    const QString path = QFileDialog::getSaveFileName(this, tr("Сохранить VCD"), QString(), tr("Файлы VCD (*.vcd)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!saveVcd(path.endsWith(QLatin1String(".vcd")) ? path : path + QStringLiteral(".vcd"), &error))
        QMessageBox::warning(this, tr("Сохранить VCD"), error);
}

// Draws one signal from left to right as level lines joined by vertical edges. Needs a store,
// which paintEvent checks before calling.
void cSignalView::paintSignal(QPainter& painter, int signal, const QRect& row)
{
    const int high = row.top() + 4;
    const int low = row.bottom() - 4;
    cSignalStore::Cursor cursor(*m_store, signal, m_start);
    if (cursor.atEnd())
        return;
    // The trace stops at the end of the recording even when the view reaches further.
    const qint64 end = std::min(m_store->endTime(), nsAt(row.right()));
    // A change before the view is moved to the left edge; when the first change comes later, the
    // row stays empty up to it.
    int lastX = std::max(row.left(), xOf(cursor.change().ns));
    quint32 level = cursor.change().value;
    for (;;) {
        cursor.advance();
        const bool done = cursor.atEnd() || cursor.change().ns > end;
        // The last level is extended to the end of the trace. Taking the maximum with lastX keeps
        // rounding from drawing a line backwards.
        const int x = done ? std::max(lastX, std::min(row.right(), xOf(end))) : std::max(lastX, xOf(cursor.change().ns));
        const int y = level ? high : low;
        painter.drawLine(lastX, y, x, y);
        if (done)
            return;
        painter.drawLine(x, high, x, low);
        lastX = x;
        // Everything up to the next pixel is one busy column.
        cursor.skipTo(nsAt(x + 1));
        // Read after the skip, so the next line has the level at which the cursor landed, not that
        // of the change which drew the edge.
        level = cursor.change().value;
    }
}

void cSignalView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = waveArea();
    painter.fillRect(area, QColor(0x10, 0x14, 0x18));
    if (!m_store || m_store->signalCount() == 0) {
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, tr("Изменения выводов появятся здесь, когда устройство запустится"));
        return;
    }
    // A tick line a second, or a tenth, a hundredth ... whichever is some 80 pixels apart.
    double step = 1e9;
    // At 1e6 ns a pixel, one second is 1000 pixels, so the step drops to 0.1 s, or 100 pixels. At
    // 1e8 ns a pixel it is only 10, so the loop below raises the step to 10 s.
    while (step / m_nsPerPixel > 200 && step > 1)
        step /= 10;
    while (step / m_nsPerPixel < 20)
        step *= 10;
    painter.setPen(QColor(0x30, 0x38, 0x40));
    // Starting from a multiple of the step ties the lines to round times, so they move with the
    // waveforms when the view scrolls.
    for (double t = std::floor(m_start / step) * step; t <= nsAt(area.right()); t += step) {
        const int x = xOf(qint64(t));
        painter.drawLine(x, area.top(), x, area.bottom());
        painter.drawText(x + 2, area.bottom() - 2, QString::number(t / 1e9, 'g', 9) + tr(" с"));
    }
    // Keeps rows that do not fit from running into the scroll bar. The clip starts at x 0 because
    // the signal names stand left of the wave area.
    painter.setClipRect(QRect(0, area.top(), width(), area.height()));
    for (int i = 0; i < m_store->signalCount(); ++i) {
        const QRect row(area.left(), area.top() + i * kRow, area.width(), kRow);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRect(4, row.top(), kNames - 8, kRow), Qt::AlignVCenter | Qt::AlignLeft, m_store->name(i));
        painter.setPen(QColor(0x30, 0x38, 0x40));
        painter.drawLine(row.left(), row.bottom(), row.right(), row.bottom());
        painter.setPen(QColor(0x40, 0xe0, 0x60));
        paintSignal(painter, i, row.adjusted(0, 2, 0, -2));
    }
    // The clip includes the names column, so a cursor earlier than the left edge has to be skipped
    // or it would be drawn over the names.
    if (m_cursor >= 0 && m_cursor >= m_start) {
        painter.setPen(QColor(0xff, 0xd0, 0x40));
        painter.drawLine(xOf(m_cursor), area.top(), xOf(m_cursor), area.bottom());
    }
}

void cSignalView::mousePressEvent(QMouseEvent* event)
{
    if (waveArea().contains(event->pos()))
        setCursorNs(nsAt(event->pos().x()));
}

void cSignalView::wheelEvent(QWheelEvent* event)
{
    const int x = int(event->position().x());
    // The factors are reciprocal (0.8 × 1.25 = 1), so a step in and a step out restore the scale
    // unless a limit was hit.
    if (event->angleDelta().y() != 0)
        zoom(event->angleDelta().y() > 0 ? 0.8 : 1.25, x);
    event->accept();
}

void cSignalView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The time span depends on the width, so the followed start and the scroll range must be
    // worked out again.
    refresh();
}

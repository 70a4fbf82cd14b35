/*
 * Draws the series of a cPlotData as curves over the latest ten seconds, with a shared value scale
 * and a legend. paintEvent takes its series from shown(), which gives the live data or, while
 * paused, the copy setPaused made. It first finds the time window, then the value range inside it,
 * and only then maps points to pixels.
 */
#include "cPlotterView.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <limits>

namespace {

const double kSpanSeconds = 10;
const int kMargin = 6;

} // namespace

cPlotterView::cPlotterView(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

QColor cPlotterView::seriesColor(int index)
{
    static const QColor colors[] = {QColor(0x1f, 0x77, 0xb4), QColor(0xd6, 0x27, 0x28), QColor(0x2c, 0xa0, 0x2c),
                                    QColor(0xff, 0x7f, 0x0e), QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b)};
    return colors[index % 6];
}

// Takes a fresh copy whenever it is called with true, even if already paused. cSerialMonitor
// relies on this to empty a paused picture after clearing the data.
void cPlotterView::setPaused(bool paused)
{
    m_paused = paused;
    m_frozen = paused && m_data ? m_data->series() : QVector<cPlotData::Series>();
    update();
}

const QVector<cPlotData::Series>& cPlotterView::shown() const
{
    // Static because the function returns a reference, which must outlive the call.
    static const QVector<cPlotData::Series> none;
    return m_paused ? m_frozen : m_data ? m_data->series() : none;
}

void cPlotterView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QVector<cPlotData::Series>& series = shown();
    const QRectF area = QRectF(rect()).adjusted(kMargin, kMargin + fontMetrics().height(), -kMargin, -kMargin);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(area);
    // The window ends at the newest point of any series, so a series that stopped earlier slides
    // out to the left, though its name stays in the legend.
    double end = 0;
    for (const cPlotData::Series& s : series)
        if (!s.points.isEmpty())
            end = std::max(end, s.points.last().x());
    const double begin = std::max(0.0, end - kSpanSeconds);
    double low = std::numeric_limits<double>::max();
    double high = std::numeric_limits<double>::lowest();
    for (const cPlotData::Series& s : series)
        for (const QPointF& p : s.points)
            if (p.x() >= begin) {
                low = std::min(low, p.y());
                high = std::max(high, p.y());
            }
    // Still at their starting extremes, which means that no point fell inside the window.
    if (low > high) {
        painter.drawText(area.adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWordWrap,
                         tr("Здесь рисуются строки чисел: «1 2 3» или «имя:значение»"));
        return;
    }
    // A flat curve would give a zero range and a division by zero below. A constant 5 is shown on
    // a scale from 4 to 6, in the middle.
    if (high - low < 1e-9) {
        low -= 1;
        high += 1;
    }
    // The lower bound covers a window of zero length, as when the only points are at time 0.
    const double xScale = area.width() / std::max(end - begin, 1e-9);
    const double yScale = area.height() / (high - low);
    painter.drawText(QRectF(area.left(), 0, area.width(), area.top()), Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("%1 … %2").arg(low, 0, 'g', 4).arg(high, 0, 'g', 4));
    painter.setRenderHint(QPainter::Antialiasing);
    int x = int(area.left());
    for (int i = 0; i < series.size(); ++i) {
        QPainterPath path;
        for (const QPointF& p : series.at(i).points) {
            if (p.x() < begin)
                continue;
            // Widget y grows downwards, so values are measured up from the bottom edge.
            const QPointF at(area.left() + (p.x() - begin) * xScale, area.bottom() - (p.y() - low) * yScale);
            path.elementCount() == 0 ? path.moveTo(at) : path.lineTo(at);
        }
        painter.setPen(QPen(seriesColor(i), 1.5));
        painter.drawPath(path);
        painter.drawText(QPoint(x, fontMetrics().ascent() + 2), series.at(i).name);
        x += fontMetrics().horizontalAdvance(series.at(i).name) + 12;
    }
}

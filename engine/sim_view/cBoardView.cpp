#include "cBoardView.h"

#include "sim/cBoardState.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QTimer>

namespace {

const int kCell = 30; // one pin's column
const int kMargin = 10;
const int kSliderRow = 26;
const int kFrameMs = 16;
const int kAnalogFirst = 14; // A0 follows D0..D13

} // namespace

cBoardView::cBoardView(QWidget* parent) : QWidget(parent), m_frame(new QTimer(this))
{
    m_frame->setSingleShot(true);
    m_frame->setInterval(kFrameMs);
    connect(m_frame, &QTimer::timeout, this, QOverload<>::of(&QWidget::update));
    setToolTip(tr("Выходы — светодиоды, входы — переключатели: щелчок меняет уровень на входе"));
}

void cBoardView::setBoard(cBoardState* board)
{
    if (m_board)
        m_board->disconnect(this);
    m_board = board;
    if (board)
        connect(board, &cBoardState::changed, this, [this] {
            if (!m_frame->isActive())
                m_frame->start();
        });
    rebuildSliders();
    updateGeometry();
    update();
}

void cBoardView::rebuildSliders()
{
    qDeleteAll(m_sliders);
    m_sliders.clear();
    if (!m_board)
        return;
    for (int adc = 0; adc < m_board->adcCount(); ++adc) {
        auto* row = new QWidget(this);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* slider = new QSlider(Qt::Horizontal, row);
        slider->setRange(0, 500);
        slider->setObjectName(QStringLiteral("adc%1").arg(adc));
        auto* volts = new QLabel(tr("%1 В").arg(0.0, 0, 'f', 2), row);
        volts->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("5.00 В")) + 4);
        layout->addWidget(new QLabel(QStringLiteral("A%1").arg(adc), row));
        layout->addWidget(slider, 1);
        layout->addWidget(volts);
        connect(slider, &QSlider::valueChanged, this, [this, adc, volts](int value) {
            volts->setText(tr("%1 В").arg(value / 100.0, 0, 'f', 2));
            if (m_board)
                m_board->setVolts(adc, value / 100.0);
        });
        row->setToolTip(tr("Напряжение на аналоговом входе A%1 (0–5 В)").arg(adc));
        row->show();
        m_sliders << row;
    }
    placeSliders();
}

QRect cBoardView::boardRect() const
{
    const int columns = 14;
    return QRect(kMargin, kMargin, columns * kCell + 2 * kMargin, 4 * kCell);
}

QSize cBoardView::sizeHint() const
{
    const QRect board = boardRect();
    return QSize(board.right() + kMargin, board.bottom() + kMargin + (m_sliders.size() + 1) / 2 * kSliderRow);
}

QSize cBoardView::minimumSizeHint() const
{
    return sizeHint();
}

QRect cBoardView::pinRect(int index) const
{
    const QRect board = boardRect();
    const int size = kCell - 10;
    if (index < kAnalogFirst) {
        // The digital header along the top edge, D13 at the left as on the board.
        const int column = 13 - index;
        return QRect(board.left() + kMargin + column * kCell + 5, board.top() + 22, size, size);
    }
    const int column = index - kAnalogFirst + 8;
    return QRect(board.left() + kMargin + column * kCell + 5, board.bottom() - 22 - size, size, size);
}

QRect cBoardView::boardLedRect() const
{
    const QRect board = boardRect();
    return QRect(board.left() + kMargin + 6, board.top() + 2 * kCell - 8, 16, 16);
}

void cBoardView::placeSliders()
{
    const QRect board = boardRect();
    const int width = (board.width()) / 2;
    for (int i = 0; i < m_sliders.size(); ++i)
        m_sliders.at(i)->setGeometry(board.left() + (i % 2) * width, board.bottom() + kMargin / 2 + (i / 2) * kSliderRow,
                                     width - kMargin, kSliderRow - 4);
}

void cBoardView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeSliders();
}

void cBoardView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!m_board || m_board->pins().isEmpty()) {
        painter.drawText(rect(), Qt::AlignCenter, tr("Для этого устройства нет картинки платы"));
        return;
    }
    const QRect board = boardRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x00, 0x6e, 0x7a));
    painter.drawRoundedRect(board, 8, 8);
    painter.setBrush(QColor(0x22, 0x22, 0x22));
    painter.drawRect(QRect(board.center().x() - 60, board.center().y() - 14, 120, 28));
    painter.setPen(Qt::white);
    painter.drawText(QRect(board.center().x() - 60, board.center().y() - 14, 120, 28), Qt::AlignCenter, QStringLiteral("ATmega328P"));
    const QVector<cBoardState::Pin>& pins = m_board->pins();
    for (int i = 0; i < pins.size(); ++i) {
        const cBoardState::Pin& pin = pins.at(i);
        const QRect r = pinRect(i);
        const bool top = i < kAnalogFirst;
        painter.setPen(Qt::white);
        painter.drawText(QRect(r.left() - 6, top ? board.top() + 2 : r.bottom() + 2, r.width() + 12, 18), Qt::AlignCenter,
                         pin.label);
        if (pin.output) {
            painter.setPen(QPen(QColor(0x30, 0x10, 0x10), 1));
            painter.setBrush(pin.level ? QColor(0xff, 0x30, 0x20) : QColor(0x55, 0x18, 0x18));
            painter.drawEllipse(r);
            continue;
        }
        // A switch: the knob to the right and green while the input is high.
        const QRect track = r.adjusted(0, r.height() / 4, 0, -r.height() / 4);
        painter.setPen(QPen(QColor(0x10, 0x30, 0x30), 1));
        painter.setBrush(pin.level ? QColor(0x4c, 0xc0, 0x50) : QColor(0xb0, 0xb8, 0xb8));
        painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
        painter.setBrush(Qt::white);
        const int knob = track.height();
        painter.drawEllipse(QRect(pin.level ? track.right() - knob + 1 : track.left(), track.top(), knob, knob));
    }
    const int led = m_board->boardLed();
    if (led >= 0) {
        const bool lit = pins.at(led).output && pins.at(led).level;
        painter.setPen(QPen(QColor(0x40, 0x30, 0x00), 1));
        painter.setBrush(lit ? QColor(0xff, 0xb0, 0x00) : QColor(0x60, 0x48, 0x10));
        painter.drawRect(boardLedRect());
        painter.setPen(Qt::white);
        painter.drawText(boardLedRect().translated(20, 0).adjusted(0, 0, 20, 0), Qt::AlignVCenter, QStringLiteral("L"));
    }
}

void cBoardView::mousePressEvent(QMouseEvent* event)
{
    if (!m_board)
        return;
    for (int i = 0; i < m_board->pins().size(); ++i)
        if (pinRect(i).contains(event->pos())) {
            m_board->toggleInput(i);
            return;
        }
    QWidget::mousePressEvent(event);
}

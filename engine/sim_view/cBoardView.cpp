/*
 * Shows a board's picture with its ADC sliders below and turns mouse input into changes of the
 * board state. setBoard picks the picture, builds the sliders and subscribes to the state's
 * changes, which lead to repaints limited by a timer. Clicks go through pinAt to toggleInput or
 * holdButton, and slider moves go to setVolts. Painting and hit testing both shift the picture by
 * boardRect's corner, so they have to stay in step.
 */
#include "cBoardView.h"

#include "boardPicture.h"
#include "sim/cBoardState.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QTimer>
#include <QToolTip>

namespace {

const int kMargin = 10;
const int kSliderRow = 26;
const int kFrameMs = 16;

} // namespace

cBoardView::cBoardView(QWidget* parent) : QWidget(parent), m_frame(new QTimer(this))
{
    m_frame->setSingleShot(true);
    m_frame->setInterval(kFrameMs);
    connect(m_frame, &QTimer::timeout, this, QOverload<>::of(&QWidget::update));
    setToolTip(tr("Выходы — светодиоды, входы — переключатели: щелчок меняет уровень на входе"));
}

// Defined here, where BoardPicture is a complete type, because the unique_ptr in the header only
// sees a forward declaration.
cBoardView::~cBoardView() = default;

void cBoardView::setBoard(cBoardState* board)
{
    // Without this the previous board would go on triggering repaints here. The call goes through
    // the old pointer, so the previous board must still exist at this point.
    if (m_board)
        m_board->disconnect(this);
    m_board = board;
    // A held index refers to the pins of the previous board and means nothing for the new one.
    m_held = -1;
    m_picture = board ? BoardPicture::forBoard(board->board()) : nullptr;
    if (board)
        connect(board, &cBoardState::changed, this, [this] {
            // At most one paint a frame, and a change never waits longer than the rest of one:
            // after a quiet spell it is painted at once.
            if (m_frame->isActive())
                return;
            // Before the first paint the clock is invalid and counts as a full frame. Afterwards a
            // change 5 ms after a paint starts the timer for the remaining 11 ms, and further
            // changes in that time are covered by the same repaint.
            const qint64 since = m_sincePaint.isValid() ? m_sincePaint.elapsed() : kFrameMs;
            if (since >= kFrameMs)
                update();
            else
                m_frame->start(int(kFrameMs - since));
        });
    // Comes before updateGeometry, since sizeHint counts the slider rows.
    rebuildSliders();
    updateGeometry();
    update();
}

void cBoardView::rebuildSliders()
{
    // Deleting a row also deletes its child widgets, and with the slider goes the connection that
    // captured the volts label.
    qDeleteAll(m_sliders);
    m_sliders.clear();
    if (!m_board || !m_picture)
        return;
    const double most = m_board->adcMaxVolts();
    for (int adc = 0; adc < m_board->adcCount(); ++adc) {
        auto* row = new QWidget(this);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* slider = new QSlider(Qt::Horizontal, row);
        // The slider counts hundredths of a volt: a 5 V maximum gives 0 to 500, and position 250
        // is sent as 2.50 V.
        slider->setRange(0, int(most * 100));
        slider->setObjectName(QStringLiteral("adc%1").arg(adc));
        auto* volts = new QLabel(tr("%1 В").arg(0.0, 0, 'f', 2), row);
        volts->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("5.00 В")) + 4);
        auto* label = new QLabel(m_board->adcLabel(adc), row);
        label->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("ADC0")) + 4);
        layout->addWidget(label);
        layout->addWidget(slider, 1);
        layout->addWidget(volts);
        connect(slider, &QSlider::valueChanged, this, [this, adc, volts](int value) {
            volts->setText(tr("%1 В").arg(value / 100.0, 0, 'f', 2));
            if (m_board)
                m_board->setVolts(adc, value / 100.0);
        });
        const QString fixed = m_board->adcFixed();
        row->setEnabled(fixed.isEmpty());
        row->setToolTip(fixed.isEmpty() ? tr("Напряжение на аналоговом входе %1 (0–%2 В)").arg(m_board->adcLabel(adc)).arg(most)
                                        : tr("Аналоговый вход %1. %2").arg(m_board->adcLabel(adc), fixed));
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        row->show();
        m_sliders << row;
    }
    placeSliders();
}

QRect cBoardView::boardRect() const
{
    return m_picture ? QRect(QPoint(kMargin, kMargin), m_picture->size()) : QRect();
}

QSize cBoardView::sizeHint() const
{
    if (!m_picture)
        return QSize(300, 100);
    const QRect board = boardRect();
    // Sliders stand two to a row and the count is rounded up, so 3 sliders need 2 rows.
    return QSize(board.right() + kMargin, board.bottom() + kMargin + (m_sliders.size() + 1) / 2 * kSliderRow);
}

QSize cBoardView::minimumSizeHint() const
{
    return sizeHint();
}

QRect cBoardView::pinRect(int index) const
{
    if (!m_board || !m_picture)
        return QRect();
    return m_picture->pinRect(*m_board, index).translated(boardRect().topLeft());
}

QRect cBoardView::boardLedRect() const
{
    if (!m_board || !m_picture)
        return QRect();
    return m_picture->ledRect(*m_board).translated(boardRect().topLeft());
}

// Tests the pins in index order, so where rectangles overlap the lowest index wins. With no
// picture, pinRect returns an empty rectangle that contains no point, and the result is -1.
int cBoardView::pinAt(const QPoint& pos) const
{
    for (int i = 0; m_board && i < m_board->pins().size(); ++i)
        if (pinRect(i).contains(pos))
            return i;
    return -1;
}

void cBoardView::placeSliders()
{
    const QRect board = boardRect();
    const int width = board.width() / 2;
    // Even indices go to the left column and odd ones to the right: slider 3 lands in the right
    // column of the second row.
    for (int i = 0; i < m_sliders.size(); ++i)
        m_sliders.at(i)->setGeometry(board.left() + (i % 2) * width, board.bottom() + kMargin / 2 + (i / 2) * kSliderRow,
                                     width - kMargin, kSliderRow - 4);
}

void cBoardView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeSliders();
}

// Needs a board and a valid index; event() makes sure of both before calling.
QString cBoardView::pinToolTip(int index) const
{
    const cBoardState::Pin& pin = m_board->pins().at(index);
    const QString chipPin = QStringLiteral("P") + pin.chipPin;
    switch (pin.kind) {
    case cBoardState::Pin::Kind::Button:
        return tr("Кнопка «%1» (%2): пока она нажата, на выводе низкий уровень").arg(pin.label, chipPin);
    case cBoardState::Pin::Kind::Led:
        return tr("Светодиод %1 платы (%2): горит, пока на выходе высокий уровень").arg(pin.label, chipPin);
    case cBoardState::Pin::Kind::Header:
        break;
    }
    // A label that already equals the chip pin's name is not repeated in brackets.
    const QString name = pin.label == chipPin ? pin.label : tr("%1 (%2)").arg(pin.label, chipPin);
    if (pin.output)
        return tr("%1 — выход: светодиод горит, пока на нём высокий уровень").arg(name);
    if (!pin.fixed.isEmpty())
        return tr("%1 — вход. %2").arg(name, pin.fixed);
    return tr("%1 — вход: щелчок меняет его уровень").arg(name);
}

bool cBoardView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && m_board) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int pin = pinAt(help->pos());
        if (pin >= 0) {
            // Passing the pin's rectangle makes Qt hide the tip once the mouse leaves that pin, so
            // a neighbouring pin can show its own.
            QToolTip::showText(help->globalPos(), pinToolTip(pin), this, pinRect(pin));
            return true;
        }
    }
    // Away from the pins the base class shows the general tool tip set in the constructor.
    return QWidget::event(event);
}

void cBoardView::paintEvent(QPaintEvent*)
{
    // Restarted by any paint, including those the window system asks for, so the limit in setBoard
    // counts from what was last on screen.
    m_sincePaint.start();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!m_board || !m_picture) {
        painter.drawText(rect(), Qt::AlignCenter, tr("Для этого устройства нет картинки платы"));
        return;
    }
    painter.translate(boardRect().topLeft());
    m_picture->paint(painter, *m_board);
}

void cBoardView::mousePressEvent(QMouseEvent* event)
{
    const int pin = event->button() == Qt::LeftButton ? pinAt(event->pos()) : -1;
    if (pin < 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (m_board->pins().at(pin).kind == cBoardState::Pin::Kind::Button) {
        // Remembered because the release may come with the mouse already off the button; Qt still
        // delivers it to the widget that got the press.
        m_held = pin;
        m_board->holdButton(pin, true);
    } else {
        m_board->toggleInput(pin);
    }
}

void cBoardView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_held >= 0 && m_board && event->button() == Qt::LeftButton) {
        // The exchange resets m_held before holdButton runs, so anything that call triggers
        // already sees no button held.
        m_board->holdButton(std::exchange(m_held, -1), false);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

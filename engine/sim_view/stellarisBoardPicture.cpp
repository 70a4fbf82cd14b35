/*
 * Draws a board picture of a fixed 272 by 222 pixels from the state handed in, keeping nothing
 * between calls. pinRect alone decides where a pin sits: paint asks it for each pin's rectangle
 * and ledRect for the LED's, so a pin moved there moves everywhere. paint works from back to
 * front, first the board, the display and the chip, then the pins in the order the state lists
 * them, as later shapes cover earlier ones.
 */
#include "stellarisBoardPicture.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Small enough for the dock of a window at its first size.
const int kWidth = 272;
const int kHeight = 222;
const int kLeft = 14;
const int kColumn = 32;
const int kPinSide = 20;
const int kButton = 24;
const QPoint kPad(234, 94); // the centre of the navigation buttons

} // namespace

QSize StellarisBoardPicture::size() const
{
    return QSize(kWidth, kHeight);
}

// The place follows from the pin's kind and its chip name, not from its index, so the state may
// list the pins in any order. An index outside the list, such as -1, gives a null rectangle.
QRect StellarisBoardPicture::pinRect(const cBoardState& board, int index) const
{
    if (index < 0 || index >= board.pins().size())
        return QRect();
    const cBoardState::Pin& pin = board.pins().at(index);
    const QString& at = pin.chipPin;
    const int bit = at.mid(1).toInt();
    switch (pin.kind) {
    case cBoardState::Pin::Kind::Header:
        // Port A starts at bit 2, so A2 gets x = 14 + 0 * 32 = 14 and A7 gets 174. Other header
        // pins count from 0 along the bottom: B7 starts at x = 238 and still ends inside the width
        // of 272.
        if (at.startsWith(QLatin1Char('A')))
            return QRect(kLeft + (bit - 2) * kColumn, 24, kPinSide, kPinSide);
        return QRect(kLeft + bit * kColumn, kHeight - 24 - kPinSide, kPinSide, kPinSide);
    case cBoardState::Pin::Kind::Button:
        // The four buttons of 24 pixels stand around kPad and leave a square of their own size
        // free in the middle: E0 starts at (222, 58), E1 at (222, 106), E2 at (198, 82) and E3 at
        // (246, 82).
        if (at == QLatin1String("E0"))
            return QRect(kPad.x() - kButton / 2, kPad.y() - kButton * 3 / 2, kButton, kButton);
        if (at == QLatin1String("E1"))
            return QRect(kPad.x() - kButton / 2, kPad.y() + kButton / 2, kButton, kButton);
        if (at == QLatin1String("E2"))
            return QRect(kPad.x() - kButton * 3 / 2, kPad.y() - kButton / 2, kButton, kButton);
        if (at == QLatin1String("E3"))
            return QRect(kPad.x() + kButton / 2, kPad.y() - kButton / 2, kButton, kButton);
        return QRect(kPad.x() + kButton / 2 + 2, kPad.y() + kButton * 3 / 2 + 4, 20, 20); // "select"
    case cBoardState::Pin::Kind::Led:
        return QRect(kLeft, 140, 14, 14);
    }
    return QRect();
}

QRect StellarisBoardPicture::ledRect(const cBoardState& board) const
{
    return pinRect(board, board.boardLed());
}

void StellarisBoardPicture::paintButton(QPainter& painter, const cBoardState::Pin& pin, const QRect& rect)
{
    // A button reads 0 while held; that gives the dark face and the light arrow.
    const bool held = pin.level == 0;
    painter.setPen(QPen(QColor(0x20, 0x20, 0x20), 1));
    painter.setBrush(held ? QColor(0x58, 0x58, 0x58) : QColor(0xd8, 0xd8, 0xd0));
    // F1 is round and has no direction, so it returns before the arrow is built. Below, a name
    // other than E0, E1 and E2 gets the arrow to the right.
    if (pin.chipPin == QLatin1String("F1")) {
        painter.drawEllipse(rect);
        return;
    }
    painter.drawRoundedRect(rect, 4, 4);
    // An arrow pointing the button's way.
    const QPointF c = QRectF(rect).center();
    const double r = rect.width() * 0.22;
    QPolygonF arrow;
    if (pin.chipPin == QLatin1String("E0"))
        arrow << QPointF(c.x(), c.y() - r) << QPointF(c.x() + r, c.y() + r) << QPointF(c.x() - r, c.y() + r);
    else if (pin.chipPin == QLatin1String("E1"))
        arrow << QPointF(c.x(), c.y() + r) << QPointF(c.x() + r, c.y() - r) << QPointF(c.x() - r, c.y() - r);
    else if (pin.chipPin == QLatin1String("E2"))
        arrow << QPointF(c.x() - r, c.y()) << QPointF(c.x() + r, c.y() - r) << QPointF(c.x() + r, c.y() + r);
    else
        arrow << QPointF(c.x() + r, c.y()) << QPointF(c.x() - r, c.y() - r) << QPointF(c.x() - r, c.y() + r);
    painter.setPen(Qt::NoPen);
    painter.setBrush(held ? QColor(0xe0, 0xe0, 0xe0) : QColor(0x30, 0x30, 0x30));
    painter.drawPolygon(arrow);
}

void StellarisBoardPicture::paint(QPainter& painter, const cBoardState& board) const
{
    const QRect area(QPoint(0, 0), size());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1d, 0x5a, 0x2c));
    painter.drawRoundedRect(area, 8, 8);
    // The OLED display, dark: QEMU draws it only in a window of its own.
    const QRect oled(kLeft, 60, 88, 64);
    painter.setBrush(QColor(0x10, 0x10, 0x14));
    painter.drawRect(oled);
    painter.setPen(QColor(0x60, 0x60, 0x70));
    painter.drawText(oled, Qt::AlignCenter, QStringLiteral("OLED"));
    const QRect chip(oled.right() + 14, 66, 58, 58);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x22, 0x22, 0x22));
    painter.drawRect(chip);
    // The smaller font is for the next two texts alone; restore() gives the pin labels their full
    // size back.
    painter.save();
    QFont small = painter.font();
    small.setPointSizeF(small.pointSizeF() * 0.75);
    painter.setFont(small);
    painter.setPen(Qt::white);
    painter.drawText(chip, Qt::AlignCenter | Qt::TextWrapAnywhere, board.chipName());
    painter.drawText(QRect(oled.left(), oled.top() - 14, 160, 14), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("EK-LM3S6965"));
    painter.restore();
    const QVector<cBoardState::Pin>& pins = board.pins();
    for (int i = 0; i < pins.size(); ++i) {
        const cBoardState::Pin& pin = pins.at(i);
        const QRect rect = pinRect(board, i);
        if (pin.kind == cBoardState::Pin::Kind::Header) {
            // The flag is true for the same header pins that pinRect puts in the top row.
            paintHeaderPin(painter, pin, rect, pin.chipPin.startsWith(QLatin1Char('A')));
        } else if (pin.kind == cBoardState::Pin::Kind::Button) {
            paintButton(painter, pin, rect);
            if (pin.chipPin == QLatin1String("F1")) {
                painter.setPen(Qt::white);
                painter.drawText(QRect(rect.left() - 70, rect.top(), 66, rect.height()), Qt::AlignRight | Qt::AlignVCenter,
                                 pin.label);
            }
        } else {
            // Lit only when the pin is an output and high; a high level on an input leaves the LED
            // dark.
            paintLed(painter, rect, pin.output && pin.level, QColor(0x30, 0xe0, 0x40));
            painter.setPen(Qt::white);
            painter.drawText(QRect(rect.right() + 6, rect.top() - 3, 70, rect.height() + 6), Qt::AlignVCenter, pin.label);
        }
    }
}

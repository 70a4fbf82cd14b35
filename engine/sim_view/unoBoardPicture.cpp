/*
 * Draws a board picture with two rows of pins, placed by the pin's index alone: 0 to 13 make the
 * top row, 14 and up the bottom one. The state must therefore list its pins in that order. size,
 * pinRect and ledRect share the cell constants, and paint takes the places of the pins and the LED
 * from them.
 */
#include "unoBoardPicture.h"

#include <QPainter>

namespace {

const int kCell = 30; // one pin's column
const int kMargin = 10;
const int kColumns = 14;
const int kAnalogFirst = 14; // A0 follows D0..D13

} // namespace

QRect UnoBoardPicture::ledRect(const cBoardState&) const
{
    return QRect(kMargin + 6, 2 * kCell - 8, 16, 16);
}

QSize UnoBoardPicture::size() const
{
    return QSize(kColumns * kCell + 2 * kMargin, 4 * kCell);
}

QRect UnoBoardPicture::pinRect(const cBoardState& board, int index) const
{
    Q_UNUSED(board)
    const int side = kCell - 10;
    if (index < kAnalogFirst) {
        // The top row runs backwards: index 13 gets column 0 at x = 15, index 0 gets column 13 at
        // x = 405.
        const int column = 13 - index;
        return QRect(kMargin + column * kCell + 5, 22, side, side);
    }
    // A0, index 14, gets column 8 at x = 255, so A5 ends up in column 13, below D0.
    const int column = index - kAnalogFirst + 8;
    return QRect(kMargin + column * kCell + 5, size().height() - 22 - side, side, side);
}

void UnoBoardPicture::paint(QPainter& painter, const cBoardState& board) const
{
    const QRect area(QPoint(0, 0), size());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x00, 0x6e, 0x7a));
    painter.drawRoundedRect(area, 8, 8);
    const QRect chip(area.center().x() - 60, area.center().y() - 14, 120, 28);
    painter.setBrush(QColor(0x22, 0x22, 0x22));
    painter.drawRect(chip);
    painter.setPen(Qt::white);
    painter.drawText(chip, Qt::AlignCenter, board.chipName());
    const QVector<cBoardState::Pin>& pins = board.pins();
    for (int i = 0; i < pins.size(); ++i)
        paintHeaderPin(painter, pins.at(i), pinRect(board, i), i < kAnalogFirst);
    const int led = board.boardLed();
    // A negative index means there is no LED to draw, and pins.at() must not be called with it.
    if (led >= 0) {
        const bool lit = pins.at(led).output && pins.at(led).level;
        painter.setPen(QPen(QColor(0x40, 0x30, 0x00), 1));
        painter.setBrush(lit ? QColor(0xff, 0xb0, 0x00) : QColor(0x60, 0x48, 0x10));
        painter.drawRect(ledRect(board));
        painter.setPen(Qt::white);
        painter.drawText(ledRect(board).translated(20, 0).adjusted(0, 0, 20, 0), Qt::AlignVCenter, QStringLiteral("L"));
    }
}

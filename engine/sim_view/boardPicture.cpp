/*
 * Chooses the drawing for a kind of board and holds the painting that such drawings share.
 * forBoard gives the caller ownership of a new picture, or null for a board without one.
 * paintHeaderPin writes the label and leaves the pin itself to paintLed or paintSwitch, depending
 * on its direction.
 */
#include "boardPicture.h"

#include "stellarisBoardPicture.h"
#include "unoBoardPicture.h"

#include <QPainter>

std::unique_ptr<BoardPicture> BoardPicture::forBoard(cBoardState::Board board)
{
    switch (board) {
    case cBoardState::Board::Uno:
        return std::make_unique<UnoBoardPicture>();
    case cBoardState::Board::StellarisEvaluation:
        return std::make_unique<StellarisBoardPicture>();
    case cBoardState::Board::None:
        break;
    }
    return nullptr;
}

void BoardPicture::paintLed(QPainter& painter, const QRect& rect, bool lit, const QColor& colour)
{
    painter.setPen(QPen(colour.darker(400), 1));
    painter.setBrush(lit ? colour : colour.darker(300));
    painter.drawEllipse(rect);
}

void BoardPicture::paintSwitch(QPainter& painter, const QRect& rect, int level, bool settable)
{
    // Saved because the fading would otherwise carry over to whatever is painted next.
    painter.save();
    if (!settable)
        painter.setOpacity(0.4);
    // The track is the middle half of the height: a rect 16 high gives a track 8 high, starting 4
    // below the top.
    const QRect track = rect.adjusted(0, rect.height() / 4, 0, -rect.height() / 4);
    painter.setPen(QPen(QColor(0x10, 0x30, 0x30), 1));
    painter.setBrush(level ? QColor(0x4c, 0xc0, 0x50) : QColor(0xb0, 0xb8, 0xb8));
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    painter.setBrush(Qt::white);
    const int knob = track.height();
    // QRect::right() is left + width - 1, so the + 1 makes the knob end flush with the track.
    painter.drawEllipse(QRect(level ? track.right() - knob + 1 : track.left(), track.top(), knob, knob));
    painter.restore();
}

void BoardPicture::paintHeaderPin(QPainter& painter, const cBoardState::Pin& pin, const QRect& rect, bool labelAbove)
{
    painter.setPen(Qt::white);
    const QRect label(rect.left() - 8, labelAbove ? rect.top() - 20 : rect.bottom() + 2, rect.width() + 16, 18);
    painter.drawText(label, Qt::AlignCenter, pin.label);
    if (pin.output)
        paintLed(painter, rect, pin.level, QColor(0xff, 0x30, 0x20));
    else
        paintSwitch(painter, rect, pin.level, pin.fixed.isEmpty());
}

#pragma once

#include "boardPicture.h"

// The Uno-type board of the ATmega328P: the digital header D0-D13 along the top (D13 at the left
// as on the board), A0-A5 along the bottom right, the LED "L" at the left.
class UnoBoardPicture : public BoardPicture
{
public:
    QSize size() const override;
    QRect pinRect(const cBoardState& board, int index) const override;
    QRect ledRect(const cBoardState& board) const override;
    void paint(QPainter& painter, const cBoardState& board) const override;
};

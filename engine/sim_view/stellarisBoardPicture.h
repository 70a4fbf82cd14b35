#pragma once

#include "boardPicture.h"

// The EK-LM3S6965 evaluation board: PA2-PA7 along the top, PB0-PB7 along the bottom, the OLED
// display and the chip in the middle, the navigation buttons with "select" at the right and the
// user LED "STATUS" beside them.
class StellarisBoardPicture : public BoardPicture
{
public:
    QSize size() const override;
    QRect pinRect(const cBoardState& board, int index) const override;
    QRect ledRect(const cBoardState& board) const override;
    void paint(QPainter& painter, const cBoardState& board) const override;

private:
    static void paintButton(QPainter& painter, const cBoardState::Pin& pin, const QRect& rect);
};

#pragma once

#include "sim/cBoardState.h"

#include <QRect>
#include <QSize>

#include <memory>

class QColor;
class QPainter;

// One board's drawing for "Плата": its size, where each pin of its cBoardState is drawn and how
// it looks. Coordinates are the board's own, from its top left corner; the view places it.
class BoardPicture
{
public:
    virtual ~BoardPicture() = default;

    // The picture of board; null for a board without one.
    static std::unique_ptr<BoardPicture> forBoard(cBoardState::Board board);

    virtual QSize size() const = 0;
    // Where the pin is drawn: what a click on it hits.
    virtual QRect pinRect(const cBoardState& board, int index) const = 0;
    // The board's own LED, empty when it has none.
    virtual QRect ledRect(const cBoardState& board) const = 0;
    virtual void paint(QPainter& painter, const cBoardState& board) const = 0;

protected:
    static void paintLed(QPainter& painter, const QRect& rect, bool lit, const QColor& colour);
    // Knob to the right and green while high; faded when the simulator cannot set it.
    static void paintSwitch(QPainter& painter, const QRect& rect, int level, bool settable);
    // A header pin: an LED while an output, a switch while an input; its label above or below.
    static void paintHeaderPin(QPainter& painter, const cBoardState::Pin& pin, const QRect& rect, bool labelAbove);
};

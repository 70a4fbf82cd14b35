#pragma once

#include <QWidget>

class QTimer;
class cBoardState;

// "Плата": the board as its user knows it — a header row of digital pins and one of analogue
// ones, each output an LED that lights while high, each input a switch that a click turns over
// (the chip sees the level), the board's own LED "L" beside them, and a slider of volts per
// ADC input. Changes are painted at most once a frame.
class cBoardView : public QWidget
{
    Q_OBJECT

public:
    explicit cBoardView(QWidget* parent = nullptr);

    // Not owned; null shows nothing.
    void setBoard(cBoardState* board);
    // Where pin index is drawn (its LED or switch), in widget coordinates.
    QRect pinRect(int index) const;
    QRect boardLedRect() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildSliders();
    void placeSliders();
    QRect boardRect() const;

    cBoardState* m_board = nullptr;
    QTimer* m_frame;
    QList<QWidget*> m_sliders; // one row (label, slider, volts) per ADC input
};

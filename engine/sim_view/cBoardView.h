#pragma once

#include <QElapsedTimer>
#include <QWidget>

#include <memory>

class QTimer;
class BoardPicture;
class cBoardState;

// "Плата": the board as its user knows it (the picture of its kind), each output an LED that
// lights while high, each input a switch that a click turns over (the chip sees the level), the
// board's buttons held while the mouse is, its own LED beside them, and a slider of volts per ADC
// input. What the simulator cannot set is shown faded, its tool tip says why. Changes are painted
// at most once a frame.
class cBoardView : public QWidget
{
    Q_OBJECT

public:
    explicit cBoardView(QWidget* parent = nullptr);
    ~cBoardView() override;

    // Not owned; null shows nothing.
    void setBoard(cBoardState* board);
    // Where pin index is drawn (its LED, switch or button), in widget coordinates.
    QRect pinRect(int index) const;
    QRect boardLedRect() const;
    // The pin drawn at pos, -1 for none.
    int pinAt(const QPoint& pos) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildSliders();
    void placeSliders();
    QRect boardRect() const;
    QString pinToolTip(int index) const;

    cBoardState* m_board = nullptr;
    std::unique_ptr<BoardPicture> m_picture;
    QTimer* m_frame;
    QElapsedTimer m_sincePaint;
    QList<QWidget*> m_sliders; // one row (label, slider, volts) per ADC input
    int m_held = -1;           // the button the mouse holds
};

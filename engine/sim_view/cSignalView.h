#pragma once

#include <QWidget>

class QLabel;
class QScrollBar;
class QTimer;
class cSignalStore;

// "Сигналы": a logic analyzer over simulated time — one row per signal of the store, zoom and
// scroll in time, a cursor (a click) that reads out the time and every value, and "Сохранить
// VCD…". While live it follows the latest time unless scrolled back, repainting at most 30 times a
// second; a stretch of many changes to a pixel is drawn as one busy column.
class cSignalView : public QWidget
{
    Q_OBJECT

public:
    explicit cSignalView(QWidget* parent = nullptr);

    // Not owned; scope names the VCD file's module. Null shows nothing.
    void setStore(const cSignalStore* store, const QString& scope);
    void setLive(bool live);
    // Shown time per pixel; the window's start and the cursor, in simulated ns.
    double nsPerPixel() const { return m_nsPerPixel; }
    qint64 startNs() const { return m_start; }
    void zoom(double factor, int aroundX);
    void showAll();
    void setCursorNs(qint64 ns);
    qint64 cursorNs() const { return m_cursor; }
    // "Курсор: 1.250000 с · PB0=1 …"
    QString cursorText() const;
    bool saveVcd(const QString& path, QString* error) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect waveArea() const;
    qint64 nsAt(int x) const;
    int xOf(qint64 ns) const;
    void paintSignal(QPainter& painter, int signal, const QRect& row);
    void refresh();
    void syncScrollBar();
    void askAndSave();

    const cSignalStore* m_store = nullptr;
    QString m_scope;
    QScrollBar* m_scroll;
    QLabel* m_readout;
    QTimer* m_frame;
    qint64 m_start = 0;
    double m_nsPerPixel = 1e6; // 1 ms a pixel
    qint64 m_cursor = -1;
    bool m_follow = true;
};

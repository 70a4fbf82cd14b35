#pragma once

#include "cPlotData.h"

#include <QWidget>

// The plotter's picture: each series of the data as a curve over the last seconds of simulated
// time, the values' range fitted, a legend of names. Paused, it keeps the picture it had.
class cPlotterView : public QWidget
{
    Q_OBJECT

public:
    explicit cPlotterView(QWidget* parent = nullptr);

    // Not owned; shown on the next repaint.
    void setData(const cPlotData* data) { m_data = data; }
    void setPaused(bool paused);
    bool isPaused() const { return m_paused; }
    QSize sizeHint() const override { return QSize(320, 160); }
    QSize minimumSizeHint() const override { return QSize(120, 80); }
    static QColor seriesColor(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QVector<cPlotData::Series>& shown() const;

    const cPlotData* m_data = nullptr;
    bool m_paused = false;
    QVector<cPlotData::Series> m_frozen;
};

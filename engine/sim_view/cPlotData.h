#pragma once

#include <QByteArray>
#include <QPair>
#include <QPointF>
#include <QString>
#include <QVector>

// Numbers the firmware prints, as curves over simulated time: each line of numbers ("1 2 3", or
// "name:value" pairs, separated by spaces, tabs, commas or semicolons) adds a point to each of
// its series; any other line is text only. Each series keeps its latest points, bounded.
class cPlotData
{
public:
    struct Series
    {
        QString name; // "1", "2"... by place for bare numbers
        QVector<QPointF> points; // (seconds, value)
    };

    static const int maxPoints = 4000;

    // Bytes as they come; a line is taken when its end arrives, at the given time.
    void addText(const QByteArray& bytes, double seconds);
    const QVector<Series>& series() const { return m_series; }
    bool isEmpty() const { return m_series.isEmpty(); }
    void clear();

    // The values of one line, empty when it is not a line of numbers.
    static QVector<QPair<QString, double>> parseLine(const QString& line);

private:
    void addLine(const QString& line, double seconds);

    QByteArray m_pending;
    QVector<Series> m_series;
};

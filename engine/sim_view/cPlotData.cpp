/*
 * Splits incoming bytes into lines and turns the numeric ones into named series of points. addText
 * keeps an unfinished line for the next call, parseLine decides whether a finished one counts, and
 * addLine appends its values, creating a series when a name first appears.
 */
#include "cPlotData.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

const int kLongestLine = 1024;

} // namespace

QVector<QPair<QString, double>> cPlotData::parseLine(const QString& line)
{
    static const QRegularExpression separators(QStringLiteral("[\\s,;]+"));
    QVector<QPair<QString, double>> values;
    int place = 0;
    for (const QString& token : line.split(separators, Qt::SkipEmptyParts)) {
        const int colon = token.indexOf(QLatin1Char(':'));
        bool ok = false;
        const double value = (colon >= 0 ? token.mid(colon + 1) : token).toDouble(&ok);
        // One bad token rejects the whole line, so "temp: 5" gives nothing: its first token has no
        // number after the colon.
        if (!ok || colon == 0)
            return {};
        // Only bare numbers advance the place: "a:7 5 6" yields a=7, 1=5 and 2=6.
        values.append({colon > 0 ? token.left(colon) : QString::number(++place), value});
    }
    return values;
}

void cPlotData::addText(const QByteArray& bytes, double seconds)
{
    m_pending += bytes;
    int start = 0;
    for (int end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n', start)) {
        addLine(QString::fromUtf8(m_pending.mid(start, end - start)), seconds);
        start = end + 1;
    }
    m_pending.remove(0, start);
    // Bounds the memory held for output that has no line breaks; whatever arrives next is read as
    // the start of a line.
    if (m_pending.size() > kLongestLine)
        m_pending.clear();
}

void cPlotData::addLine(const QString& line, double seconds)
{
    for (const auto& value : parseLine(line)) {
        auto found = std::find_if(m_series.begin(), m_series.end(), [&](const Series& s) { return s.name == value.first; });
        if (found == m_series.end()) {
            m_series.append(Series{value.first, {}});
            found = m_series.end() - 1;
        }
        // Passing 4000 points drops the oldest 2000, leaving 2001.
        found->points.append(QPointF(seconds, value.second));
        // Halved at once, so that a long run costs one move per maxPoints / 2 points.
        if (found->points.size() > maxPoints)
            found->points.remove(0, maxPoints / 2);
    }
}

void cPlotData::clear()
{
    m_pending.clear();
    m_series.clear();
}

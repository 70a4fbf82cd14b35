#pragma once

#include "cPlotData.h"

#include <QByteArray>
#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTextDecoder;
class QTimer;
class cPlotterView;

// "Монитор порта": what the device's UART sends, as text and as curves of the numbers in it, and
// a line to send with its line ending and the rate the firmware set. Bytes are taken as they come
// and shown at most 30 times a second, so a fast sender never holds the window up.
class cSerialMonitor : public QWidget
{
    Q_OBJECT

public:
    explicit cSerialMonitor(QWidget* parent = nullptr);
    ~cSerialMonitor() override;

    void receive(qint64 ns, const QByteArray& bytes);
    // 0 while the rate is unknown.
    void setBaud(int baud);
    // A line under the text saying how the run goes ("Устройство запущено", why it ended ...).
    void setStatus(const QString& text);
    // A new run: text, plot and status emptied.
    void clear();

    QString text() const;
    QString status() const;
    QString baudText() const;
    const cPlotData& plotData() const { return m_plot; }
    cPlotterView* plotter() const { return m_plotter; }
    QLineEdit* sendLine() const { return m_line; }
    // What the chosen line ending adds.
    QByteArray lineEnding() const;

signals:
    void sendRequested(const QByteArray& bytes);

private:
    void flush();
    void send();

    QPlainTextEdit* m_text;
    cPlotterView* m_plotter;
    QPushButton* m_pause;
    QLineEdit* m_line;
    QComboBox* m_ending;
    QLabel* m_baud;
    QLabel* m_status;
    QTimer* m_flush;
    std::unique_ptr<QTextDecoder> m_decoder;
    QByteArray m_pending;
    double m_seconds = 0; // of the latest bytes
    cPlotData m_plot;
};

#pragma once

#include "cDeviceSimulation.h"

#include <QProcess>

class QTimer;
class cContainedProcess;

// The ATmega328P on tarvik_avrsim, our program around libsimavr (GPL, so never linked here): it
// speaks lines on its standard input and output, read here as they come.
class cAvrSimulation : public cDeviceSimulation
{
    Q_OBJECT

public:
    // program: the tarvik_avrsim to run.
    cAvrSimulation(const PlatformChip& chip, const QString& program);
    ~cAvrSimulation() override;

    bool start(const QString& firmware, const SimulationOptions& options) override;
    void setPin(const QString& pin, int level) override;
    void setAdc(int channel, double volts) override;
    void sendUart(const QByteArray& bytes) override;
    void setSpeed(SimulationOptions::Speed speed) override;
    void readMemory(quint32 address, int length) override;
    void trackCode(const QVector<QPair<quint32, quint32>>& ranges) override;
    bool readProgramCounter() override;
    void stop() override;
    bool isRunning() const override;

    QStringList arguments(const QString& firmware, const SimulationOptions& options) const;
    static QString speedWord(SimulationOptions::Speed speed);
    // USART0's rate from its registers UCSR0A..UBRR0H (0xC0..0xC5) at the clock: the standard
    // rate within 2 %, else the exact one; 0 while neither sending nor receiving is on.
    static int baudFromRegisters(const QByteArray& registers, qint64 clockHz);

private:
    // The only place a simulator process starts.
    void launch(const QStringList& arguments);
    void command(const QByteArray& line);
    void readOutput();
    void readLine(const QByteArray& line);
    void processFinished(int exitCode, QProcess::ExitStatus status);
    void processFailed(QProcess::ProcessError error);
    QString failure(int exitCode) const;

    QString m_program;
    cContainedProcess* m_process; // a child of this object
    QTimer* m_stopTimer;
    QTimer* m_baudPoll;
    int m_baud = 0;
    QByteArray m_pending; // output after the last complete line
    QByteArray m_errors;  // standard error, bounded
    QString m_endWord;    // from the "end" line
    bool m_stopAsked = false;
    bool m_killed = false;
    bool m_running = false;
};

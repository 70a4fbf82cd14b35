#pragma once

#include "cDeviceSimulation.h"

#include <QProcess>

class QTimer;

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
    void stop() override;
    bool isRunning() const override;

    QStringList arguments(const QString& firmware, const SimulationOptions& options) const;
    static QString speedWord(SimulationOptions::Speed speed);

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
    QProcess* m_process;
    QTimer* m_stopTimer;
    QByteArray m_pending; // output after the last complete line
    QByteArray m_errors;  // standard error, bounded
    QString m_endWord;    // from the "end" line
    bool m_stopAsked = false;
    bool m_killed = false;
    bool m_running = false;
};

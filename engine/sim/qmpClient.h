#pragma once

#include <QElapsedTimer>
#include <QJsonObject>
#include <QObject>
#include <QQueue>

#include <functional>

class QLocalSocket;
class QTimer;

// QEMU's machine protocol (QMP) on its local socket, never waited on: commands are queued and
// each answer goes to its command's callback, in order, as QEMU answers them.
class QmpClient : public QObject
{
    Q_OBJECT

public:
    using Answer = std::function<void(const QJsonObject& answer)>;

    explicit QmpClient(QObject* parent = nullptr);

    // Tries the socket until QEMU has made it, for at most timeoutMs.
    void connectTo(const QString& path, int timeoutMs);
    void disconnectFrom();
    bool isReady() const { return m_ready; }
    // Queued until the greeting is answered; done gets {"return": ...} or {"error": ...}.
    void execute(const QString& command, const QJsonObject& arguments = QJsonObject(), Answer done = Answer());
    // A human monitor command; done gets its text, empty when QEMU refused it.
    void human(const QString& commandLine, std::function<void(const QString& text)> done);
    // Commands sent and not yet answered.
    int pending() const { return m_answers.size(); }

signals:
    void ready();
    // The socket never came, or the oldest command went unanswered for too long.
    void lost(const QString& why);
    // QEMU closed the socket, as it does when it ends.
    void closed();

private:
    void tryConnect();
    void readLines();
    void answer(const QJsonObject& object);
    void send(const QJsonObject& request, Answer done);

    QLocalSocket* m_socket;
    QTimer* m_retry;
    QTimer* m_watch;
    QString m_path;
    QElapsedTimer m_connecting;
    int m_timeoutMs = 0;
    bool m_ready = false;
    QByteArray m_pending;
    QQueue<Answer> m_answers;
    QQueue<qint64> m_sentAt;        // when each unanswered command went, on m_clock
    QList<QPair<QJsonObject, Answer>> m_waiting; // before the greeting
    QElapsedTimer m_clock;
};

/*
 * Talks to QEMU from the event loop without blocking. Connecting is retried by a timer; the
 * greeting is answered with the capabilities command, and the answer to that makes the client
 * ready. Until then execute keeps commands in m_waiting, afterwards send writes them at once.
 * Answers are matched to commands by order alone, so m_answers and m_sentAt must gain and lose
 * their entries together.
 */
#include "qmpClient.h"

#include <QJsonDocument>
#include <QLocalSocket>
#include <QTimer>

namespace {

const int kRetryMs = 2; // QEMU makes its socket some 20 ms after it starts
const int kAnswerMs = 5000;   // QEMU answers in well under a millisecond when it is alive
const int kLongestLine = 1 << 20;

} // namespace

QmpClient::QmpClient(QObject* parent)
    : QObject(parent), m_socket(new QLocalSocket(this)), m_retry(new QTimer(this)), m_watch(new QTimer(this))
{
    m_clock.start();
    m_retry->setSingleShot(true);
    m_retry->setInterval(kRetryMs);
    connect(m_retry, &QTimer::timeout, this, &QmpClient::tryConnect);
    m_watch->setInterval(500);
    connect(m_watch, &QTimer::timeout, this, [this] {
        // The oldest command has waited longest, so testing the head is enough. The connection is
        // dropped before the signal, which leaves a slot free to connect again.
        if (!m_sentAt.isEmpty() && m_clock.elapsed() - m_sentAt.head() > kAnswerMs) {
            disconnectFrom();
            emit lost(tr("QEMU не отвечает на команды"));
        }
    });
    connect(m_socket, &QLocalSocket::readyRead, this, &QmpClient::readLines);
    connect(m_socket, &QLocalSocket::disconnected, this, [this] {
        if (m_ready) {
            m_ready = false;
            emit closed();
        }
    });
    connect(m_socket, &QLocalSocket::errorOccurred, this, [this] {
        // m_connecting is valid only while a connection is being sought, so socket errors at other
        // times pass by here. The limit runs from connectTo, not from each try.
        if (!m_ready && m_connecting.isValid()) {
            if (m_connecting.elapsed() < m_timeoutMs)
                m_retry->start();
            else {
                m_connecting.invalidate();
                emit lost(tr("QEMU не открыл сокет QMP"));
            }
        }
    });
}

void QmpClient::connectTo(const QString& path, int timeoutMs)
{
    m_path = path;
    m_timeoutMs = timeoutMs;
    m_connecting.start();
    tryConnect();
}

void QmpClient::tryConnect()
{
    m_socket->abort();
    m_socket->connectToServer(m_path);
}

void QmpClient::disconnectFrom()
{
    m_connecting.invalidate();
    m_retry->stop();
    m_watch->stop();
    // Cleared before abort, so that the disconnected handler does not report a deliberate
    // disconnect as closed.
    m_ready = false;
    m_socket->abort();
    // Callbacks still waiting are dropped without being called.
    m_answers.clear();
    m_sentAt.clear();
    m_waiting.clear();
    m_pending.clear();
}

void QmpClient::execute(const QString& command, const QJsonObject& arguments, Answer done)
{
    QJsonObject request{{QStringLiteral("execute"), command}};
    if (!arguments.isEmpty())
        request.insert(QStringLiteral("arguments"), arguments);
    if (m_ready)
        send(request, std::move(done));
    else
        m_waiting.append({request, std::move(done)});
}

void QmpClient::human(const QString& commandLine, std::function<void(const QString&)> done)
{
    execute(QStringLiteral("human-monitor-command"), {{QStringLiteral("command-line"), commandLine}},
            [done = std::move(done)](const QJsonObject& answer) {
                // Calling an empty std::function throws, so it is tested first. An error answer
                // has no "return" and gives an empty text.
                if (done)
                    done(answer.value(QStringLiteral("return")).toString());
            });
}

void QmpClient::send(const QJsonObject& request, Answer done)
{
    m_socket->write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    m_answers.enqueue(std::move(done));
    m_sentAt.enqueue(m_clock.elapsed());
}

void QmpClient::readLines()
{
    m_pending += m_socket->readAll();
    int start = 0;
    for (int end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n', start)) {
        const QJsonObject object = QJsonDocument::fromJson(m_pending.mid(start, end - start)).object();
        start = end + 1;
        // This goes straight to send because execute would queue it while m_ready is false. The
        // waiting commands are sent before ready is emitted, so they precede those its slots give.
        if (object.contains(QStringLiteral("QMP"))) {
            // The greeting: capabilities first, then whatever waited for it.
            send({{QStringLiteral("execute"), QStringLiteral("qmp_capabilities")}}, [this](const QJsonObject&) {
                m_ready = true;
                m_connecting.invalidate();
                m_watch->start();
                const auto waiting = std::exchange(m_waiting, {});
                for (const auto& request : waiting)
                    send(request.first, request.second);
                emit ready();
            });
        } else if (!object.isEmpty() && !object.contains(QStringLiteral("event"))) {
            // Events (STOP, RESUME ...) say what the answers already said.
            answer(object);
        }
        // A callback may have called disconnectFrom, which empties m_pending; start would then no
        // longer fit the buffer.
        if (!m_socket->isOpen())
            return;
    }
    m_pending.remove(0, start);
    if (m_pending.size() > kLongestLine)
        m_pending.clear();
}

void QmpClient::answer(const QJsonObject& object)
{
    if (m_answers.isEmpty())
        return;
    // Both queues are shortened before the callback runs, so it may send further commands or
    // disconnect without upsetting the pairing.
    const Answer done = m_answers.dequeue();
    m_sentAt.dequeue();
    if (done)
        done(object);
}

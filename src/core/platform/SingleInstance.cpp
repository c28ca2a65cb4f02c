#include "core/platform/SingleInstance.h"

#include <QCoro/QCoroLocalSocket>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>

namespace kivo {

const QByteArray SingleInstance::openMessage = QByteArrayLiteral("open\n");

namespace {
QString runtimeFolder()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir;
}

QString defaultServerName()
{
#if defined(Q_OS_WIN)
    // Pipe names are machine-wide: keep one per user.
    return QStringLiteral("kivo-runner-") + qEnvironmentVariable("USERNAME");
#else
    // A socket in the user's own runtime folder.
    return runtimeFolder() + QStringLiteral("/kivo-runner.sock");
#endif
}
} // namespace

SingleInstance::SingleInstance()
    : SingleInstance(runtimeFolder() + QStringLiteral("/kivo-runner.lock"), defaultServerName())
{ }

SingleInstance::SingleInstance(QString lockPath, QString serverName)
    : m_lockPath(std::move(lockPath)), m_serverName(std::move(serverName))
{ }

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire()
{
    m_lock = std::make_unique<QLockFile>(m_lockPath);
    m_lock->setStaleLockTime(0); // only a lock of a process that is gone counts as stale
    if (!m_lock->tryLock(0)) {
        m_lock.reset();
        return false;
    }
    // A socket left by a client that crashed would refuse the listen.
    QLocalServer::removeServer(m_serverName);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] { accept(); });
    m_server->listen(m_serverName);
    return true;
}

void SingleInstance::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->bytesAvailable() < openMessage.size())
                return;
            const QByteArray message = socket->read(openMessage.size());
            socket->disconnectFromServer();
            // Nothing but the one message is understood.
            if (message == openMessage && m_onOpen)
                m_onOpen();
        });
    }
}

QCoro::Task<bool> SingleInstance::sendOpen(int timeoutMs) const
{
    QLocalSocket socket;
    auto co = qCoro(socket);
    if (!co_await co.connectToServer(
            m_serverName, QIODevice::WriteOnly, std::chrono::milliseconds(timeoutMs)))
        co_return false;
    socket.write(openMessage);
    socket.flush();
    // The running client hangs up once it has read the message.
    co_return co_await co.waitForDisconnected(std::chrono::milliseconds(timeoutMs));
}

} // namespace kivo

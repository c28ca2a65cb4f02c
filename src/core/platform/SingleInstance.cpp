#include "core/platform/SingleInstance.h"

#include "core/platform/AppDataFolder.h"

#include <QCoro/QCoroLocalSocket>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>

#if !defined(Q_OS_WIN)
#include <unistd.h>
#endif

namespace kivo {

const QByteArray SingleInstance::openMessage = QByteArrayLiteral("open\n");

namespace {
// Whether folder (made when missing) is the user's own and nobody else may write in it: a lock
// that another user could create first would keep the client from ever starting.
std::optional<QString> usableFolder(const QString &folder)
{
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return std::nullopt;
    const QFileInfo info(folder);
    const QString real = info.canonicalFilePath();
    const QFileInfo target(real);
    if (real.isEmpty() || !target.isDir() || !target.isWritable())
        return std::nullopt;
#if !defined(Q_OS_WIN)
    if (target.ownerId() != uint(geteuid()))
        return std::nullopt;
    if (target.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther))
        return std::nullopt;
#endif
    return real;
}

QStringList defaultFolders()
{
    QStringList folders { QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) };
    if (const std::optional<QString> appData = appDataFolder())
        folders << *appData;
    return folders;
}

QString serverNameIn(const QString &folder)
{
#if defined(Q_OS_WIN)
    // Pipe names are machine-wide: keep one per user.
    Q_UNUSED(folder);
    return QStringLiteral("kivo-runner-") + qEnvironmentVariable("USERNAME");
#else
    // A socket in the user's own folder.
    return folder + QStringLiteral("/kivo-runner.sock");
#endif
}
} // namespace

std::optional<QString> SingleInstance::privateFolder(const QStringList &candidates)
{
    for (const QString &folder : candidates) {
        if (std::optional<QString> usable = usableFolder(folder))
            return usable;
    }
    return std::nullopt;
}

SingleInstance::SingleInstance() : SingleInstance(defaultFolders()) { }

SingleInstance::SingleInstance(const QStringList &candidateFolders)
{
    if (const std::optional<QString> folder = privateFolder(candidateFolders)) {
        m_lockPath = *folder + QStringLiteral("/kivo-runner.lock");
        m_serverName = serverNameIn(*folder);
    }
}

SingleInstance::SingleInstance(QString lockPath, QString serverName)
    : m_lockPath(std::move(lockPath)), m_serverName(std::move(serverName))
{ }

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire()
{
    if (m_lockPath.isEmpty()) {
        std::fputs("KIVO BOT: no hay una carpeta propia del usuario para el bloqueo; se inicia sin "
                   "comprobar si ya hay otra instancia.\n",
            stderr);
        return true;
    }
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
        // A flood of connections closes the oldest, so the newest (a launch that just started)
        // is still heard.
        while (int(m_waiting.size()) >= maxWaiting)
            drop(m_waiting.front().socket);
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { drop(socket); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->bytesAvailable() < openMessage.size())
                return;
            const QByteArray message = socket->read(openMessage.size());
            drop(socket);
            // Nothing but the one message is understood.
            if (message == openMessage && m_onOpen)
                m_onOpen();
        });
        m_waiting.push_back(Waiting { socket,
            Scheduler::current().after(messageTimeLimit, socket, [this, socket] { drop(socket); }) });
    }
}

void SingleInstance::drop(QLocalSocket *socket)
{
    const auto it = std::find_if(
        m_waiting.begin(), m_waiting.end(), [socket](const Waiting &w) { return w.socket == socket; });
    if (it == m_waiting.end())
        return;
    m_waiting.erase(it);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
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

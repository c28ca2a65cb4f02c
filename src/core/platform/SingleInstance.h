#pragma once

#include "core/async/Scheduler.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <QStringList>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;
class QLockFile;

namespace kivo {

// One running client per user: the first launch holds a lock file and listens on a local socket
// that only the same user may open; a later launch finds the lock held, sends "open" to the
// running client and ends.
class SingleInstance : public QObject
{
public:
    // The per-user lock file and socket of the application, in the user's runtime folder, else in
    // the application-data folder.
    SingleInstance();
    // The lock file and socket in the first usable one of these folders; with none usable, there is
    // no single instance (acquire() says so on stderr and succeeds).
    explicit SingleInstance(const QStringList &candidateFolders);
    SingleInstance(QString lockPath, QString serverName);
    ~SingleInstance() override;

    // Takes the lock and starts listening; false when another client holds it.
    bool acquire();
    // The first folder that exists or can be made, is the user's own and that nobody else may
    // write in (never a shared one such as the temp folder), as its real path.
    static std::optional<QString> privateFolder(const QStringList &candidates);
    // Runs for every "open" that a later launch sends.
    void onOpen(std::function<void()> handler) { m_onOpen = std::move(handler); }
    // Asks the running client to open; false when it could not be reached in time.
    QCoro::Task<bool> sendOpen(int timeoutMs = 3000) const;

    static const QByteArray openMessage; // "open\n"
    // A connection that has not sent its message by then is closed, so that silent ones do not
    // hold open files; a later launch writes at once.
    static constexpr std::chrono::milliseconds messageTimeLimit { 5000 };
    // At most this many connections wait for their message; a newer one closes the oldest.
    static constexpr int maxWaiting = 8;

private:
    struct Waiting
    {
        QLocalSocket *socket;
        TimerHandle deadline;
    };
    void accept();
    void drop(QLocalSocket *socket);

    std::deque<Waiting> m_waiting;

    QString m_lockPath;
    QString m_serverName;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    std::function<void()> m_onOpen;
};

} // namespace kivo

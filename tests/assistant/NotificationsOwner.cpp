// A stand-in notification daemon for the presence tests: owns org.freedesktop.Notifications on the
// session bus and answers its "Inhibited" property with the argument ("true" or "false"); with
// "hang" it owns the name and never answers. Prints "ready" once the name is owned.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QObject>

#include <chrono>
#include <cstdio>
#include <thread>

class Notifications : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
    Q_PROPERTY(bool Inhibited READ inhibited)
public:
    explicit Notifications(bool inhibited) : m_inhibited(inhibited) { }
    bool inhibited() const { return m_inhibited; }

private:
    bool m_inhibited;
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLatin1(argv[1]) : QStringLiteral("false");
    QDBusConnection bus = QDBusConnection::sessionBus();
    Notifications object(mode == QLatin1String("true"));
    if (mode != QLatin1String("hang")
        && !bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &object,
            QDBusConnection::ExportAllProperties))
        return 1;
    if (!bus.registerService(QStringLiteral("org.freedesktop.Notifications")))
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    if (mode == QLatin1String("hang")) {
        // Owns the name but never reads a message.
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(1));
    }
    return app.exec();
}

#include "NotificationsOwner.moc"

/*
 * Delivers one desktop setting, its present value and its changes, over D-Bus to a callback.
 * watch() sets up two independent paths, a listener for the change signal and an asynchronous
 * read, and both strip the variants with unwrap() before they call copies of the same callback.
 * The context object is the parent of both, so they end with it.
 */
#include "core/platform/DesktopSettingsPortal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QPointer>

namespace kivo {

namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");

// The portal wraps its answer in one or two variants depending on its version.
QVariant unwrap(QVariant value)
{
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

// Receives SettingChanged for one namespace/key.
class ChangeListener : public QObject
{
    Q_OBJECT
public:
    ChangeListener(QString nameSpace, QString key, DesktopSettingsPortal::Callback callback, QObject *parent)
        : QObject(parent)
        , m_nameSpace(std::move(nameSpace))
        , m_key(std::move(key))
        , m_callback(std::move(callback))
    { }

public slots:
    void settingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value)
    {
        // The subscription has no argument filter, so changes of other settings arrive here too.
        if (nameSpace == m_nameSpace && key == m_key)
            m_callback(unwrap(value.variant()));
    }

private:
    QString m_nameSpace;
    QString m_key;
    DesktopSettingsPortal::Callback m_callback;
};

} // namespace

void DesktopSettingsPortal::watch(
    const QString &nameSpace, const QString &key, QObject *context, Callback callback)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Subscribed before the read is sent, so that a change made in between is not missed.
    auto *listener = new ChangeListener(nameSpace, key, callback, context);
    bus.connect(service, path, interface, QStringLiteral("SettingChanged"), listener,
        SLOT(settingChanged(QString, QString, QDBusVariant)));

    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Read"));
    message << nameSpace << key;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(message), context);
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, context, [watcher, callback = std::move(callback)] {
            // deleteLater() only queues the deletion, so the watcher can still be read on the next
            // line.
            watcher->deleteLater();
            QDBusPendingReply<QDBusVariant> reply = *watcher;
            // After a failed read the callback is not called, but the listener stays and still
            // passes on later changes.
            if (!reply.isError())
                callback(unwrap(reply.value().variant()));
        });
}

} // namespace kivo

#include "DesktopSettingsPortal.moc"

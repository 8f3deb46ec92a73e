#include "desktopnotifier.h"

#include "product.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QVariantMap>

namespace {

DesktopNotifier &notifier()
{
    static DesktopNotifier instance;
    return instance;
}

const QString kService = QStringLiteral("org.freedesktop.Notifications");

bool notifyOverDBus(const QString &title, const QString &text)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kService).value())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, QStringLiteral("/org/freedesktop/Notifications"),
                                                      kService, QStringLiteral("Notify"));
    // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout (-1: the server's default).
    call << kProductName << uint(0) << QStringLiteral("de.quarkwerk.Domfalke") << title << text << QStringList()
         << QVariantMap() << int(-1);
    // Asynchronous: the window never waits for the desktop. A service that is registered answers.
    return bus.send(call);
}

} // namespace

bool NotifyDesktop(const QString &title, const QString &text)
{
    if (notifier())
        return notifier()(title, text);
    return notifyOverDBus(title, text);
}

DesktopNotifier setDesktopNotifier(DesktopNotifier replacement)
{
    return std::exchange(notifier(), std::move(replacement));
}

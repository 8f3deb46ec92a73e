#pragma once

#include <QString>

#include <functional>

// Shows a desktop notification: org.freedesktop.Notifications on the session bus, where the desktop offers it.
// Returns false when there is none (no session bus, no notification service, the call failed): the caller says it
// another way. Tests record notifications instead (setDesktopNotifier).
bool NotifyDesktop(const QString &title, const QString &text);

using DesktopNotifier = std::function<bool(const QString &title, const QString &text)>;
// Replaces how notifications are shown; an empty function restores the desktop's. Returns the one before.
DesktopNotifier setDesktopNotifier(DesktopNotifier notifier);

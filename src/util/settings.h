#pragma once

#include <QString>
#include <QVariant>

// The per-user settings store: application "Quarkwerk Software", section "Domfalke".
// Values are kept as text. A store that cannot be read or written is treated as empty and never ends the program.

void SaveUserSetting(const QString &key, const QVariant &value);
QString LoadUserSetting(const QString &key, const QString &defaultValue = {});

#include "settings.h"

#include "product.h"

#include <QSettings>

namespace {
const QString kSection = QStringLiteral("Domfalke");
}

void SaveUserSetting(const QString &key, const QVariant &value)
{
    QSettings store(QSettings::IniFormat, QSettings::UserScope, kOrganizationName, kProductName);
    store.beginGroup(kSection);
    store.setValue(key, value.toString());
    store.endGroup();
    store.sync(); // a store that cannot be written reports an error here; there is nothing to do about it
}

QString LoadUserSetting(const QString &key, const QString &defaultValue)
{
    const QSettings store(QSettings::IniFormat, QSettings::UserScope, kOrganizationName, kProductName);
    if (store.status() != QSettings::NoError)
        return defaultValue;
    const QVariant value = store.value(kSection + QLatin1Char('/') + key);
    return value.isValid() ? value.toString() : defaultValue;
}

#include "settings.h"

#include "product.h"

#include <QFileInfo>
#include <QSettings>

namespace {
const QString kSection = QStringLiteral("Domfalke");

// The file of the per-user store, in whatever folder QSettings::setPath has chosen. Asked of a store in a subfolder
// that does not exist, so that asking reads nothing.
QString storeFile()
{
    const QSettings probe(QSettings::IniFormat, QSettings::UserScope, kOrganizationName + QStringLiteral("/.probe"),
                          kProductName);
    return QFileInfo(QFileInfo(probe.fileName()).path()).path() + QLatin1Char('/') + kProductName +
           QStringLiteral(".ini");
}

// False when something other than a regular file stands where the store's file belongs. QSettings fails on a folder
// and, worse, waits for a writer forever when it opens a named pipe.
bool storeUsable()
{
    const QFileInfo info(storeFile());
    return !info.exists() || info.isFile();
}
} // namespace

void SaveUserSetting(const QString &key, const QVariant &value)
{
    if (!storeUsable())
        return;
    QSettings store(QSettings::IniFormat, QSettings::UserScope, kOrganizationName, kProductName);
    store.beginGroup(kSection);
    store.setValue(key, value.toString());
    store.endGroup();
    store.sync(); // a store that cannot be written reports an error here; there is nothing to do about it
}

QString LoadUserSetting(const QString &key, const QString &defaultValue)
{
    if (!storeUsable())
        return defaultValue;
    const QSettings store(QSettings::IniFormat, QSettings::UserScope, kOrganizationName, kProductName);
    if (store.status() != QSettings::NoError)
        return defaultValue;
    const QVariant value = store.value(kSection + QLatin1Char('/') + key);
    return value.isValid() ? value.toString() : defaultValue;
}

#include "version.h"

#include "product.h"

#include <QRegularExpression>
#include <QSysInfo>

#include <cmath>

QString VersionText(int flags)
{
    return VersionText(flags, kVersionMajor, kVersionMinor, kVersionRevision);
}

QString VersionText(int flags, int major, int minor, int revision)
{
    QString suffix;
    if (flags & 256) {
        if (revision >= 100) {
            // nearbyint rounds halves to the even neighbour in the default rounding mode
            const int hundreds = static_cast<int>(std::nearbyint(revision / 100.0));
            suffix = QChar(96 + hundreds);
        }
    } else {
        suffix = QLatin1Char('.') + QString::number(revision);
    }
    const QString core = QString::number(major) + QLatin1Char('.') + QString::number(minor) + suffix;
    switch (flags & 0xFF) {
    case 0:
        return QStringLiteral(" (V") + core + QLatin1Char(')');
    case 1:
        return core;
    default:
        return {};
    }
}

quint32 PackedWindowsVersion(const OsVersionRecord &record)
{
    if (record.platformId == 1)
        return record.build;
    return ((record.major & 0xFFu) << 24) | ((record.minor & 0xFFu) << 16) | (record.build & 0xFFFFu);
}

quint32 PackedWindowsVersion()
{
    return PackedWindowsVersion(currentOsVersion());
}

QString WindowsVersionText(quint32 packed)
{
    return QStringLiteral("%1.%2.%3").arg(packed >> 24).arg((packed >> 16) & 0xFFu).arg(packed & 0xFFFFu);
}

QString WindowsVersionText()
{
    return WindowsVersionText(PackedWindowsVersion());
}

OsVersionRecord osVersionFromRelease(const QString &release)
{
    static const QRegularExpression numbers(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    OsVersionRecord record;
    const QRegularExpressionMatch m = numbers.match(release);
    if (m.hasMatch()) {
        record.major = m.captured(1).toUInt();
        record.minor = m.captured(2).toUInt();
        record.build = m.captured(3).toUInt();
    }
    return record;
}

OsVersionRecord currentOsVersion()
{
    return osVersionFromRelease(QSysInfo::kernelVersion());
}

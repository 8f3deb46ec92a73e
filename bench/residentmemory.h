#pragma once

#include <QFile>
#include <QRegularExpression>
#include <QString>

#include <utility>

// VmHWM (peak) and VmRSS (current) of this process in kB, from /proc/self/status; -1 where unknown.
inline std::pair<qint64, qint64> residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return {-1, -1};
    const QString text = QString::fromLatin1(status.readAll());
    const auto value = [&](const char *key) {
        const QRegularExpressionMatch m =
            QRegularExpression(QLatin1String(key) + QStringLiteral(":\\s*(\\d+)")).match(text);
        return m.hasMatch() ? m.captured(1).toLongLong() : qint64(-1);
    };
    return {value("VmHWM"), value("VmRSS")};
}

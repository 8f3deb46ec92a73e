#include "progresstext.h"

#include "wording.h"

#include <QLocale>
#include <QStringList>

#include <cmath>
#include <limits>

namespace {

const QLocale &germanLocale()
{
    static const QLocale locale(QLocale::German, QLocale::Germany);
    return locale;
}

bool totalKnown(qint64 total)
{
    return total >= 0 && total < std::numeric_limits<qint64>::max();
}

} // namespace

QString germanNumber(qint64 number)
{
    return germanLocale().toString(number);
}

QString remainingTimeText(qint64 seconds)
{
    const auto twoDigits = [](qint64 value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    if (seconds < 3600)
        return QString::number(seconds / 60) + QLatin1Char(':') + twoDigits(seconds % 60) + QStringLiteral(" min");
    const qint64 minutes = (seconds + 30) / 60;
    return germanNumber(minutes / 60) + QLatin1Char(':') + twoDigits(minutes % 60) + QStringLiteral(" h");
}

QString progressText(const ProgressCounts &counts, int maxWidth)
{
    QStringList parts;
    const bool known = totalKnown(counts.total);
    QString checked = germanNumber(counts.done);
    if (known)
        checked += QStringLiteral(" von ") + germanNumber(counts.total);
    checked += QStringLiteral(" geprüft");
    if (known && counts.total > 0) {
        // Rounded down: 100,0 % only when everything is done.
        const double tenths = std::floor(double(counts.done) * 1000.0 / double(counts.total));
        checked += QStringLiteral(" (") + germanLocale().toString(tenths / 10.0, 'f', 1) + QStringLiteral(" %)");
    }
    parts << checked;
    qsizetype ratePart = -1;
    if (counts.namesPerSecond > 0) {
        const double rate = counts.namesPerSecond;
        ratePart = parts.size();
        parts << (rate < 10 ? germanLocale().toString(rate, 'f', 1) : germanNumber(qint64(std::llround(rate)))) +
                     QStringLiteral(" Namen/s");
        if (known && counts.done < counts.total) {
            const double seconds = std::ceil(double(counts.total - counts.done) / rate);
            if (seconds < 1e9)
                parts << QStringLiteral("noch ") + remainingTimeText(qint64(seconds));
        }
    }
    parts << germanNumber(counts.hits) + QStringLiteral(" Treffer");
    QString tail;
    if (counts.registryMade > 0)
        tail += QStringLiteral(" | Registry: %1 von %2 Namen geprüft")
                    .arg(germanNumber(counts.registryDone), germanNumber(counts.registryMade));
    if (counts.slowedDown)
        tail += QStringLiteral(" | ") + slowedDownText();
    QString text = parts.join(QStringLiteral(", ")) + tail;
    // The pace is the part a narrow terminal misses least.
    if (maxWidth > 0 && text.size() > maxWidth && ratePart >= 0) {
        parts.removeAt(ratePart);
        text = parts.join(QStringLiteral(", ")) + tail;
    }
    return text;
}

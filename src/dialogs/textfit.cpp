#include "textfit.h"

#include <QFontMetrics>

namespace {
constexpr qreal kSmallestPointSize = 6.5;
constexpr int kSmallestPixelSize = 9;

bool allFit(const QFont &font, const QList<CaptionBox> &captions)
{
    for (const CaptionBox &caption : captions) {
        if (!captionFits(font, caption))
            return false;
    }
    return true;
}
} // namespace

QString displayText(const QString &text)
{
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

bool captionFits(const QFont &font, const CaptionBox &caption)
{
    // Integer metrics, as QLabel and the styles use when they lay out and draw the text.
    const QFontMetrics metrics(font);
    const QRect bounds =
        metrics.boundingRect(QRect(QPoint(0, 0), caption.box), caption.flags, displayText(caption.text));
    return bounds.width() <= caption.box.width() && bounds.height() <= caption.box.height();
}

QFont fittedFont(const QFont &font, const QList<CaptionBox> &captions)
{
    QFont fitted = font;
    if (fitted.pointSizeF() > 0) {
        while (!allFit(fitted, captions) && fitted.pointSizeF() - 0.5 >= kSmallestPointSize)
            fitted.setPointSizeF(fitted.pointSizeF() - 0.5);
    } else {
        while (!allFit(fitted, captions) && fitted.pixelSize() - 1 >= kSmallestPixelSize)
            fitted.setPixelSize(fitted.pixelSize() - 1);
    }
    return fitted;
}

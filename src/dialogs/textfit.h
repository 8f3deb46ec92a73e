#pragma once

#include <QFont>
#include <QList>
#include <QSize>
#include <QString>

// The dialogs keep the fixed layout they were designed with, in pixels. Fonts differ between platforms, so a
// caption that fits with one platform's dialog font may be cut off with another's; these helpers find a size
// that fits.

// The text as a label shows it: a carriage return, alone or followed by a line feed, breaks the line.
QString displayText(const QString &text);

// A caption and the box it is laid out in. flags are those of QFontMetrics::boundingRect (Qt::TextWordWrap,
// Qt::TextShowMnemonic, ...).
struct CaptionBox
{
    QString text;
    QSize box;
    int flags = Qt::TextWordWrap;
};

// True when the caption, laid out with the font, is no wider and no taller than its box.
bool captionFits(const QFont &font, const CaptionBox &caption);

// The font unchanged when every caption fits; otherwise the same font made smaller in half-point steps (or
// one-pixel steps for a font sized in pixels) until all fit or it reaches the smallest size that stays readable.
QFont fittedFont(const QFont &font, const QList<CaptionBox> &captions);

#pragma once

#include <QPoint>
#include <QSize>

class QWidget;

// Layouts are designed in twips: 15 twips to the pixel at 96 dpi (Qt scales for high-dpi screens).
constexpr int kTwipsPerPixel = 15;
constexpr int twipsToPixels(int twips)
{
    return twips / kTwipsPerPixel;
}

// The top-left corner, in twips, that centres a window of the given outer size on a screen of the given size.
// The remainders are dropped; a window larger than the screen gets a negative position.
QPoint centeredPosition(QSize screenTwips, QSize windowTwips);

// Moves the window so that its frame is centred on the whole screen it is on (not only the work area).
void CenterOnScreen(QWidget *window);

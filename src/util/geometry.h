#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>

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

// Where the outer top-left corner of a window frame of the given size goes to centre it on the screen (the screen's
// geometry in pixels; a second screen has an offset): centeredPosition in twips, then back to pixels.
QPoint centeredFramePosition(const QRect &screen, QSize frameSize);

// Moves the window so that its frame is centred on the whole screen it is on (not only the work area). Before the
// window manager has reported the frame, the window counts as having none.
void CenterOnScreen(QWidget *window);

// Calls place once, as soon as the window manager has reported the window's frame (at once when it is known
// already), so that a window placed before it was shown can be placed again by its outer frame. Without a window
// manager there is no frame, and place is never called.
void PlaceWhenFramed(QWidget *window, const std::function<void()> &place);

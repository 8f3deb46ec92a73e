#include "geometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

QPoint centeredPosition(QSize screenTwips, QSize windowTwips)
{
    return {(screenTwips.width() - windowTwips.width()) / 2, (screenTwips.height() - windowTwips.height()) / 2};
}

void CenterOnScreen(QWidget *window)
{
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize screenTwips = screen->geometry().size() * kTwipsPerPixel;
    const QSize windowTwips = window->frameGeometry().size() * kTwipsPerPixel;
    const QPoint twips = centeredPosition(screenTwips, windowTwips);
    window->move(screen->geometry().topLeft() + twips / kTwipsPerPixel);
}

#include "geometry.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <array>
#include <memory>

QPoint centeredPosition(QSize screenTwips, QSize windowTwips)
{
    return {(screenTwips.width() - windowTwips.width()) / 2, (screenTwips.height() - windowTwips.height()) / 2};
}

QPoint centeredFramePosition(const QRect &screen, QSize frameSize)
{
    const QPoint twips = centeredPosition(screen.size() * kTwipsPerPixel, frameSize * kTwipsPerPixel);
    return screen.topLeft() + QPoint(twips.x() / kTwipsPerPixel, twips.y() / kTwipsPerPixel);
}

void CenterOnScreen(QWidget *window)
{
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame as the window system knows it, also before the window shows.
    QSize frameSize = window->frameGeometry().size();
    if (const QWindow *handle = window->windowHandle())
        frameSize = window->size().grownBy(handle->frameMargins());
    window->move(centeredFramePosition(screen->geometry(), frameSize));
}

void PlaceWhenFramed(QWidget *window, const std::function<void()> &place)
{
    // A window that has not shown yet gets its native window now, whose frame the window manager reports.
    window->winId();
    QWindow *handle = window->windowHandle();
    if (!handle)
        return;
    if (!handle->frameMargins().isNull()) {
        place();
        return;
    }
    // The frame comes with the window manager's reparenting, which moves the window's client area or activates it;
    // each of these is a moment to look again. Placed from the event loop: not from inside the geometry change.
    auto connections = std::make_shared<std::array<QMetaObject::Connection, 3>>();
    const auto check = [window = QPointer<QWidget>(window), handle, connections, place] {
        if (!window || handle->frameMargins().isNull())
            return;
        for (QMetaObject::Connection &connection : *connections)
            QObject::disconnect(connection);
        QTimer::singleShot(0, window, place);
    };
    (*connections)[0] = QObject::connect(handle, &QWindow::xChanged, window, check);
    (*connections)[1] = QObject::connect(handle, &QWindow::yChanged, window, check);
    (*connections)[2] = QObject::connect(handle, &QWindow::activeChanged, window, check);
}

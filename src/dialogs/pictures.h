#pragma once

#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QPoint>
#include <QString>

// The program's pictures, compiled in from resources/resources.qrc and drawn by resources/make-pictures.
// The loaders register the compiled-in resources first; code that opens a path itself calls registerPictures().

// Window icon, 32 x 32.
inline const QString kWindowIconPath = QStringLiteral(":/pictures/windowicon.png");
// The main window's banner, 117 x 29.
inline const QString kBannerPath = QStringLiteral(":/pictures/banner.png");
// The drifting landscape, 960 x 222; its right half repeats the left half pixel for pixel, and the left edge
// continues the right edge, so it can scroll and wrap without a visible seam.
inline const QString kAnimationPicturePath = QStringLiteral(":/pictures/landscape.png");
// The about dialog's tall banner, 224 x 1020 (JPEG); drawn for a box of 61 x 409 pixels.
inline const QString kAboutBannerPath = QStringLiteral(":/pictures/aboutbanner.jpg");
// The pointing hand over pictures that open the maker's site, 32 x 32, black and white.
inline const QString kMakerSiteCursorPath = QStringLiteral(":/pictures/handcursor.png");
constexpr QPoint kMakerSiteCursorHotSpot(10, 1);

void registerPictures();

QIcon windowIconPicture();
QPixmap bannerPicture();
QPixmap animationPicture();
QPixmap aboutBannerPicture();
QCursor makerSiteCursor();

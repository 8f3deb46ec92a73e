#include "pictures.h"

// The resources live in a static library; naming their initializer here makes the linker keep them.
static void initResources()
{
    Q_INIT_RESOURCE(resources);
}

void registerPictures()
{
    static const bool registered = (initResources(), true);
    Q_UNUSED(registered)
}

QIcon windowIconPicture()
{
    registerPictures();
    return QIcon(kWindowIconPath);
}

QPixmap bannerPicture()
{
    registerPictures();
    return QPixmap(kBannerPath);
}

QPixmap animationPicture()
{
    registerPictures();
    return QPixmap(kAnimationPicturePath);
}

QPixmap aboutBannerPicture()
{
    registerPictures();
    return QPixmap(kAboutBannerPath);
}

QCursor makerSiteCursor()
{
    registerPictures();
    return QCursor(QPixmap(kMakerSiteCursorPath), kMakerSiteCursorHotSpot.x(), kMakerSiteCursorHotSpot.y());
}

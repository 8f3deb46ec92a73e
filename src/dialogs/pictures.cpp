#include "pictures.h"

// The resources live in a static library; naming their initializer here makes the linker keep them.
static void InitResources()
{
    Q_INIT_RESOURCE(resources);
}

void RegisterPictures()
{
    static const bool registered = (InitResources(), true);
    Q_UNUSED(registered)
}

QIcon WindowIcon()
{
    RegisterPictures();
    return QIcon(kWindowIconPath);
}

QPixmap BannerPicture()
{
    RegisterPictures();
    return QPixmap(kBannerPath);
}

QPixmap AnimationPicture()
{
    RegisterPictures();
    return QPixmap(kAnimationPicturePath);
}

QPixmap AboutBannerPicture()
{
    RegisterPictures();
    return QPixmap(kAboutBannerPath);
}

QCursor MakerSiteCursor()
{
    RegisterPictures();
    return QCursor(QPixmap(kMakerSiteCursorPath), kMakerSiteCursorHotSpot.x(), kMakerSiteCursorHotSpot.y());
}

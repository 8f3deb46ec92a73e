#include "startinfodialogmodule.h"

#include "geometry.h"
#include "settings.h"
#include "startinfodialog.h"
#include "version.h"

#include <QApplication>

void ShowFirstRunNotice(const QString &text, QWidget *owner)
{
    if (LoadUserSetting(kFirstRunNoticeKey) == VersionText(1))
        return;
    StartInfoDialog dialog(owner ? owner : QApplication::activeWindow());
    dialog.setNoticeText(text);
    dialog.setWindowModality(Qt::ApplicationModal);
    CenterOnScreen(&dialog);
    PlaceWhenFramed(&dialog, [&dialog] { CenterOnScreen(&dialog); });
    dialog.exec();
}

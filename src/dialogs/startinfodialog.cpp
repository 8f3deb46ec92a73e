#include "startinfodialog.h"

#include "geometry.h"
#include "pictures.h"
#include "product.h"
#include "settings.h"
#include "startinfodialogmodule.h"
#include "textfit.h"
#include "version.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace {
// The layout in twips, as designed: left, top, width, height.
QRect twipsRect(int left, int top, int width, int height)
{
    return {twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height)};
}
} // namespace

StartInfoDialog::StartInfoDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_frame(new QGroupBox(QStringLiteral("Wichtiger Hinweis - Bitte lesen"), this)), m_infoLabel(new QLabel(m_frame)),
      m_neverShowAgain(new QCheckBox(QStringLiteral("Diesen &Hinweis in Zukunft nicht mehr anzeigen"), this)),
      m_ok(new QPushButton(QStringLiteral("&OK"), this))
{
    setObjectName(QStringLiteral("StartInfoDialog"));
    setFixedSize(twipsToPixels(7410), twipsToPixels(4365));
    setWindowIcon(windowIconPicture());

    m_frame->setObjectName(QStringLiteral("Frame1"));
    m_frame->setGeometry(twipsRect(120, 60, 7155, 3735));
    m_infoLabel->setObjectName(QStringLiteral("InfoLbl"));
    m_infoLabel->setGeometry(twipsRect(180, 300, 6855, 3315));
    m_infoLabel->setTextFormat(Qt::PlainText);
    m_infoLabel->setWordWrap(true);
    m_infoLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_neverShowAgain->setObjectName(QStringLiteral("NeverShowAgainChk"));
    m_neverShowAgain->setGeometry(twipsRect(120, 3900, 4455, 375));
    m_ok->setObjectName(QStringLiteral("OKButton"));
    m_ok->setGeometry(twipsRect(5460, 3900, 1815, 375));

    // OK comes first and so has the focus: Enter presses it. Neither button is the dialog's default.
    setTabOrder(m_ok, m_neverShowAgain);
    m_ok->setFocus();
    connect(m_ok, &QPushButton::clicked, this, &StartInfoDialog::okClicked);

    setWindowTitle(kProductName);
    fitFont();
    QApplication::beep();
}

void StartInfoDialog::setNoticeText(const QString &text)
{
    m_noticeText = text;
    m_infoLabel->setText(displayText(text));
    fitFont();
}

void StartInfoDialog::okClicked()
{
    if (m_neverShowAgain->isChecked())
        SaveUserSetting(kFirstRunNoticeKey, VersionText(1));
    accept();
}

void StartInfoDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept(); // no cancel button: Escape leaves the notice open
        return;
    }
    QDialog::keyPressEvent(event);
}

// Every element uses the platform's dialog font; where a caption would not fit its fixed box with it, the whole
// dialog uses the largest smaller size with which all fit.
void StartInfoDialog::fitFont()
{
    QStyleOptionButton option;
    option.initFrom(m_neverShowAgain);
    const int checkBoxTextWidth = m_neverShowAgain->width() -
                                  style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, m_neverShowAgain) -
                                  style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, m_neverShowAgain);
    const QList<CaptionBox> captions = {
        {m_infoLabel->text(), m_infoLabel->size(), Qt::TextWordWrap},
        {m_neverShowAgain->text(), {checkBoxTextWidth, m_neverShowAgain->height()}, Qt::TextShowMnemonic},
        {m_frame->title(), {m_frame->width() - 16, m_frame->height()}, Qt::TextShowMnemonic},
    };
    setFont(fittedFont(QApplication::font(this), captions));
}

#include "noticeline.h"

#include <QEvent>
#include <QLabel>
#include <QStyle>

namespace {
// Pale yellow, as a note stands out from the lists' green and red without alarming.
const QColor kBackground(255, 248, 220);
constexpr int kGap = 4;
} // namespace

NoticeLine::NoticeLine(QWidget *parent) : QWidget(parent), m_icon(new QLabel(this)), m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("noticeLine"));
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("Hinweis zur Suche"));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, kBackground);
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
    setAutoFillBackground(true);

    m_icon->setObjectName(QStringLiteral("noticeIcon"));
    m_icon->setAccessibleName(QStringLiteral("Warnung"));
    m_text->setObjectName(QStringLiteral("noticeText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    hide();
}

void NoticeLine::addNotice(const QString &text)
{
    m_notices.append(text);
    setToolTip(m_notices.join(QLatin1Char('\n')));
    // A screen reader reads the whole notice, not the cut one, and all of them on request.
    m_text->setAccessibleName(text);
    m_text->setAccessibleDescription(toolTip());
    setAccessibleDescription(toolTip());
    updateText();
    if (isHidden()) {
        show();
        emit shownChanged(true);
    }
}

void NoticeLine::clear()
{
    m_notices.clear();
    setToolTip(QString());
    m_text->setAccessibleName(QString());
    m_text->setAccessibleDescription(QString());
    setAccessibleDescription(QString());
    m_text->clear();
    if (!isHidden()) {
        hide();
        emit shownChanged(false);
    }
}

QString NoticeLine::shownText() const
{
    return m_text->text();
}

void NoticeLine::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateText();
}

void NoticeLine::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int side = qMax(0, height() - 2);
    m_icon->setGeometry(kGap, (height() - side) / 2, side, side);
    m_icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(side, side));
    m_text->setGeometry(kGap + side + kGap, 0, qMax(0, width() - side - 3 * kGap), height());
    updateText();
}

void NoticeLine::updateText()
{
    const QString latest = m_notices.isEmpty() ? QString() : m_notices.constLast();
    m_text->setText(m_text->fontMetrics().elidedText(latest, Qt::ElideRight, m_text->width()));
}

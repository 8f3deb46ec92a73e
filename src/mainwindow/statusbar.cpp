#include "statusbar.h"

#include "geometry.h"

#include <QDateTime>
#include <QLabel>

StatusBar::StatusBar(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("statusBar"));
    int left = 0;
    for (std::size_t i = 0; i < m_panels.size(); ++i) {
        auto *panel = new QLabel(this);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setContentsMargins(1, 0, 1, 0);
        panel->setTextFormat(Qt::PlainText);
        const int width = twipsToPixels(kPanelTwips.at(i));
        panel->setGeometry(left, 0, width, 0);
        left += width;
        m_panels.at(i) = panel;
    }
    // A panel's accessible name is its text; the description says what it is.
    setAccessibleName(QStringLiteral("Statuszeile"));
    const std::array<const char *, 4> roles{"Treffer", "Status", "Uhrzeit", "Datum"};
    for (std::size_t i = 0; i < m_panels.size(); ++i)
        m_panels.at(i)->setAccessibleDescription(QString::fromLatin1(roles.at(i)));
    // Time and date are short: centred, they keep clear of the panel edges.
    m_panels[Time]->setAlignment(Qt::AlignCenter);
    m_panels[Date]->setAlignment(Qt::AlignCenter);

    m_clock.setInterval(1000);
    connect(&m_clock, &QTimer::timeout, this, &StatusBar::updateClock);
    m_clock.start();
    updateClock();
}

void StatusBar::setPanelText(Panel panel, const QString &text)
{
    QLabel *label = m_panels.at(std::size_t(panel));
    if (label->text() == text)
        return;
    label->setText(text);
    emit panelTextChanged(panel, text);
}

void StatusBar::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    for (QLabel *panel : m_panels)
        panel->resize(panel->width(), height());
}

QString StatusBar::panelText(Panel panel) const
{
    return m_panels.at(std::size_t(panel))->text();
}

void StatusBar::updateClock()
{
    const QDateTime now = QDateTime::currentDateTime();
    setPanelText(Time, now.toString(QStringLiteral("hh:mm")));
    setPanelText(Date, now.toString(QStringLiteral("dd.MM.yyyy")));
}

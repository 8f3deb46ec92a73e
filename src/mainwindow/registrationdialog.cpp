#include "registrationdialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString dateText(const QDateTime &time)
{
    return QLocale(QLocale::German, QLocale::Germany).toString(time.toLocalTime().date(), QStringLiteral("dd.MM.yyyy"));
}

QString orDash(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("–") : text;
}

} // namespace

RegistrationDialog::RegistrationDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RegistrationDialog"));
    setWindowTitle(QStringLiteral("Registrierungsdaten"));
    auto *layout = new QVBoxLayout(this);
    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("RegistrationName"));
    QFont bold = m_heading->font();
    bold.setBold(true);
    m_heading->setFont(bold);
    layout->addWidget(m_heading);
    m_body = new QLabel(this);
    m_body->setObjectName(QStringLiteral("RegistrationDetails"));
    m_body->setTextFormat(Qt::RichText);
    m_body->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_body->setAccessibleName(QStringLiteral("Registrierungsdaten"));
    layout->addWidget(m_body);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Schließen"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    setAttribute(Qt::WA_DeleteOnClose);
}

RegistrationDialog::~RegistrationDialog() = default;

void RegistrationDialog::showPending(const QString &name)
{
    m_heading->setText(name);
    m_body->setText(QStringLiteral("Die Registry wird gefragt …"));
}

void RegistrationDialog::awaitAnswer(const QString &written, const QString &ace)
{
    m_written = written;
    m_ace = ace;
    showPending(written);
}

void RegistrationDialog::onRegistrationAnswered(const QString &ace, const RegistryAnswer &answer)
{
    if (!m_ace.isEmpty() && ace == m_ace)
        showAnswer(m_written, answer);
}

void RegistrationDialog::showAnswer(const QString &name, const RegistryAnswer &answer)
{
    m_heading->setText(name);
    if (answer.kind != RegistryAnswer::Registered) {
        m_body->setText(answerText(answer).toHtmlEscaped());
        return;
    }
    QString html = QStringLiteral("<table cellspacing=\"4\">");
    for (const auto &[caption, value] : detailLines(answer))
        html += QStringLiteral("<tr><td>%1:</td><td>%2</td></tr>")
                    .arg(caption.toHtmlEscaped(), value.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
    m_body->setText(html + QStringLiteral("</table>"));
    adjustSize();
}

QList<std::pair<QString, QString>> RegistrationDialog::detailLines(const RegistryAnswer &answer)
{
    return {
        {QStringLiteral("Status"), orDash(answer.statuses.join(QStringLiteral(", ")))},
        {QStringLiteral("Registriert am"), answer.registeredAt.isValid() ? dateText(answer.registeredAt) : orDash({})},
        {QStringLiteral("Läuft ab am"), answer.expiresAt.isValid() ? dateText(answer.expiresAt)
                                                                   : QStringLiteral("Die Registry zeigt kein Ablaufdatum")},
        {QStringLiteral("Zuletzt geändert"), answer.lastChangedAt.isValid() ? dateText(answer.lastChangedAt) : orDash({})},
        {QStringLiteral("Registrar"), orDash(answer.registrar)},
        {QStringLiteral("Nameserver"), orDash(answer.nameServers.join(QLatin1Char('\n')))},
    };
}

QString RegistrationDialog::answerText(const RegistryAnswer &answer)
{
    switch (answer.kind) {
    case RegistryAnswer::Registered:
        return {};
    case RegistryAnswer::NotRegistered:
        return QStringLiteral("Die Registry kennt diesen Namen nicht.");
    case RegistryAnswer::NotConfirmable:
        break;
    }
    return QStringLiteral("Registry-Prüfung nicht möglich: ") + reasonText(answer.reason);
}

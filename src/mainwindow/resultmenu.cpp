#include "resultmenu.h"

#include "idn.h"
#include "listfile.h"
#include "messagebox.h"
#include "opendocument.h"
#include "product.h"
#include "resultlistmodel.h"
#include "savefiledialog.h"
#include "texts.h"
#include "version.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

QString orderLink(const QString &host)
{
    return FillPlaceholders(QStringLiteral("https://%4.de/cgi-bin/order-domain-name.pl?%1_by_%2%3"),
                            {host, kProductTag, VersionText(257), kMakerHostStem});
}

QString asciiHost(const QString &host)
{
    const IdnHost idn = toIdnHost(host);
    return idn.ace.isEmpty() ? host : idn.ace;
}

QString siteTarget(const QString &host, VerdictKind kind)
{
    switch (kind) {
    case VerdictKind::Invalid:
        return {};
    case VerdictKind::Registered:
    case VerdictKind::RegisteredNotInDns: {
        // No www host to open; the domain itself may still serve a site.
        const QLatin1String www("www.");
        return asciiHost(host.startsWith(www) ? host.mid(www.size()) : host);
    }
    default:
        return asciiHost(host);
    }
}

ResultMenu::ResultMenu(QWidget *window, std::array<const ResultListModel *, 2> lists)
    : QObject(window), m_menu(new QMenu(window)), m_lists(lists)
{
    m_menu->setObjectName(QStringLiteral("resultMenu"));
    m_openAction = m_menu->addAction(QString(), this, &ResultMenu::openInBrowser);
    m_openAction->setObjectName(QStringLiteral("openAction"));
    m_copyAction = m_menu->addAction(QString(), this, &ResultMenu::copyLastList);
    m_copyAction->setObjectName(QStringLiteral("copyListAction"));
    m_saveAction = m_menu->addAction(QStringLiteral("Liste speichern ..."), this, &ResultMenu::saveLastList);
    m_saveAction->setObjectName(QStringLiteral("saveListAction"));
    m_registryAction =
        m_menu->addAction(QStringLiteral("Bei der Registry prüfen"), this, &ResultMenu::requestRegistryCheck);
    m_registryAction->setObjectName(QStringLiteral("registryCheckAction"));
    // The window keeps the setting; the item shows it and switches it.
    m_automaticCheckAction = m_menu->addAction(QStringLiteral("Freie Namen automatisch bei der Registry prüfen"));
    m_automaticCheckAction->setObjectName(QStringLiteral("automaticCheckAction"));
    m_automaticCheckAction->setCheckable(true);
    m_watchAction = m_menu->addAction(QStringLiteral("Beobachten"), this, &ResultMenu::requestWatch);
    m_watchAction->setObjectName(QStringLiteral("watchAction"));
    m_detailsAction = m_menu->addAction(QStringLiteral("Registrierungsdaten anzeigen"), this,
                                        &ResultMenu::requestRegistrationDetails);
    m_detailsAction->setObjectName(QStringLiteral("registrationDetailsAction"));
    m_watchListAction =
        m_menu->addAction(QStringLiteral("Beobachtungsliste ..."), this, &ResultMenu::watchListRequested);
    m_watchListAction->setObjectName(QStringLiteral("watchListAction"));
    m_watchListAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    m_menu->addSeparator()->setObjectName(QStringLiteral("cancelSeparator"));
    // Closes the menu and does nothing; the menu's default item.
    m_cancelAction = m_menu->addAction(QStringLiteral("Abbrechen"));
    m_cancelAction->setObjectName(QStringLiteral("cancelAction"));
    QFont bold = m_cancelAction->font();
    bold.setBold(true);
    m_cancelAction->setFont(bold);
    m_menu->setDefaultAction(m_cancelAction);
    // Captions from the start, so that no item is ever nameless (screen readers list the menu before it opens).
    setCaptions(FreeList);
}

void ResultMenu::setCaptions(int list)
{
    if (list == FreeList) {
        m_openAction->setText(QStringLiteral("Diesen Namen erneut prüfen / reservieren"));
        m_copyAction->setText(QStringLiteral("Die Trefferliste kopieren"));
    } else {
        m_openAction->setText(QStringLiteral("Diese Site im Browser öffnen"));
        m_copyAction->setText(QStringLiteral("Die Fehlliste kopieren"));
    }
}

ResultMenu::~ResultMenu() = default;

void ResultMenu::prepare(int list, int row)
{
    m_lastResultList = list;
    const ResultListModel *model = m_lists.at(std::size_t(list));
    m_host = model->host(row);
    m_kind = model->verdict(row).kind;
    setCaptions(list);
    m_openAction->setEnabled(list == FreeList ? !m_host.isEmpty() : !siteTarget(m_host, m_kind).isEmpty());
    const bool validName = !m_host.isEmpty() && m_kind != VerdictKind::Invalid;
    m_watchAction->setEnabled(validName);
    m_detailsAction->setEnabled(validName && list == TakenList);
}

void ResultMenu::popup(const QPoint &globalPos)
{
    m_menu->popup(globalPos);
}

void ResultMenu::copyListToClipboard(int list)
{
    emit aboutToReadLists();
    // Replaces every format the clipboard held with the plain text.
    QGuiApplication::clipboard()->setText(m_lists.at(std::size_t(list))->clipboardText());
}

void ResultMenu::saveList(int list)
{
    const QString fileName =
        AskSaveFileName(QStringLiteral("Liste speichern"),
                        list == FreeList ? QStringLiteral("freie-namen.txt") : QStringLiteral("belegte-namen.txt"),
                        {QStringLiteral("Textdateien (*.txt)"), QStringLiteral("CSV-Dateien (*.csv)")});
    if (fileName.isEmpty())
        return;
    // Read after the dialog: the search may have filed more while it was open.
    emit aboutToReadLists();
    QString error;
    if (!saveListFile(*m_lists.at(std::size_t(list)), fileName, &error))
        ShowMessage(MessageIcon::Warning, QStringLiteral("Die Liste konnte nicht gespeichert werden:\n") + error);
}

void ResultMenu::copyLastList()
{
    copyListToClipboard(m_lastResultList);
}

void ResultMenu::saveLastList()
{
    saveList(m_lastResultList);
}

void ResultMenu::requestRegistryCheck()
{
    emit registryCheckRequested(m_lastResultList);
}

void ResultMenu::requestWatch()
{
    emit watchRequested(m_host);
}

void ResultMenu::requestRegistrationDetails()
{
    emit registrationDetailsRequested(m_host);
}

void ResultMenu::openInBrowser()
{
    if (m_host.isEmpty())
        return;
    if (m_lastResultList == FreeList) {
        OpenDocument(orderLink(asciiHost(m_host)), ShowNormal);
        return;
    }
    const QString target = siteTarget(m_host, m_kind);
    if (!target.isEmpty())
        OpenDocument(target, ShowNormal);
}

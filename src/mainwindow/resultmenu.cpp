#include "resultmenu.h"

#include "opendocument.h"
#include "product.h"
#include "resultlistmodel.h"
#include "texts.h"
#include "verdict.h"
#include "version.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

QString orderLink(const QString &entry)
{
    return FillPlaceholders(QStringLiteral("http://%4.de/cgi-bin/order-domain-name.pl?%1_by_%2%3"),
                            {entry, kProductTag, VersionText(257), kMakerHostStem});
}

ResultMenu::ResultMenu(QWidget *window, std::array<const ResultListModel *, 2> lists)
    : QObject(window), m_menu(new QMenu(window)), m_lists(lists)
{
    m_menu->setObjectName(QStringLiteral("pummain"));
    m_openAction = m_menu->addAction(QString(), this, &ResultMenu::openInBrowser);
    m_openAction->setObjectName(QStringLiteral("pum_0"));
    m_copyAction = m_menu->addAction(QString(), this, &ResultMenu::copyList);
    m_copyAction->setObjectName(QStringLiteral("pum_1"));
    m_menu->addSeparator()->setObjectName(QStringLiteral("pum_2"));
    // Closes the menu and does nothing; the menu's default item.
    m_cancelAction = m_menu->addAction(QStringLiteral("Abbrechen"));
    m_cancelAction->setObjectName(QStringLiteral("pum_3"));
    QFont bold = m_cancelAction->font();
    bold.setBold(true);
    m_cancelAction->setFont(bold);
    m_menu->setDefaultAction(m_cancelAction);
}

ResultMenu::~ResultMenu() = default;

void ResultMenu::prepare(int list, const QString &entry)
{
    m_lastResultList = list;
    m_entry = entry;
    if (list == FreeList) {
        m_openAction->setText(QStringLiteral("Diesen Namen erneut prüfen / reservieren"));
        m_copyAction->setText(QStringLiteral("Die Trefferliste kopieren"));
    } else {
        m_openAction->setText(QStringLiteral("Diese Site im Browser öffnen"));
        m_copyAction->setText(QStringLiteral("Die Fehlliste kopieren"));
    }
}

void ResultMenu::popup(const QPoint &globalPos)
{
    m_menu->popup(globalPos);
}

void ResultMenu::copyListToClipboard(int list)
{
    // Replaces every format the clipboard held with the plain text.
    QGuiApplication::clipboard()->setText(m_lists.at(std::size_t(list))->clipboardText());
}

void ResultMenu::openInBrowser()
{
    if (m_entry.isEmpty())
        return;
    if (m_lastResultList == FreeList)
        OpenDocument(orderLink(m_entry), ShowNormal);
    else
        OpenDocument(NthWord(m_entry, 1, QString(), BinaryCompare), ShowNormal);
}

void ResultMenu::copyList()
{
    copyListToClipboard(m_lastResultList);
}

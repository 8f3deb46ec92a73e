#include "resultmenu.h"

#include "opendocument.h"
#include "product.h"
#include "resultlistmodel.h"
#include "texts.h"
#include "version.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

QString OrderLink(const QString &entry)
{
    return FillPlaceholders(QStringLiteral("http://%4.de/cgi-bin/order-domain-name.pl?%1_by_%2%3"),
                            {entry, kProductTag, VersionText(257), kMakerHostStem});
}

ResultMenu::ResultMenu(QWidget *window, std::array<const ResultListModel *, 2> lists)
    : QObject(window), m_menu(new QMenu(window)), m_lists(lists)
{
    m_menu->setObjectName(QStringLiteral("pummain"));
    for (int k = 0; k < int(m_items.size()); ++k) {
        QAction *action = m_menu->addAction(QString());
        action->setObjectName(QStringLiteral("pum_%1").arg(k));
        connect(action, &QAction::triggered, this, [this, k] { onItem(k); });
        m_items.at(std::size_t(k)) = action;
    }
    m_items[2]->setSeparator(true);
    m_items[3]->setText(QStringLiteral("Abbrechen"));
    QFont bold = m_items[3]->font();
    bold.setBold(true);
    m_items[3]->setFont(bold);
    m_menu->setDefaultAction(m_items[3]);
}

ResultMenu::~ResultMenu() = default;

void ResultMenu::Prepare(int list, const QString &entry)
{
    m_lastResultList = list;
    m_entry = entry;
    if (list == 1) {
        m_items[0]->setText(QStringLiteral("Diesen Namen erneut prüfen / reservieren"));
        m_items[1]->setText(QStringLiteral("Die Trefferliste kopieren"));
    } else {
        m_items[0]->setText(QStringLiteral("Diese Site im Browser öffnen"));
        m_items[1]->setText(QStringLiteral("Die Fehlliste kopieren"));
    }
}

void ResultMenu::Popup(const QPoint &globalPos)
{
    m_menu->popup(globalPos);
}

void ResultMenu::CopyListToClipboard(int list)
{
    // Replaces every format the clipboard held with the plain text.
    QGuiApplication::clipboard()->setText(m_lists.at(std::size_t(list))->clipboardText());
}

void ResultMenu::onItem(int k)
{
    switch (k) {
    case 0:
        if (m_entry.isEmpty())
            break;
        if (m_lastResultList == 1)
            OpenDocument(OrderLink(m_entry), ShowNormal);
        else
            OpenDocument(NthWord(m_entry, 1, QString(), BinaryCompare), ShowNormal);
        break;
    case 1:
        CopyListToClipboard(m_lastResultList);
        break;
    default:
        break;
    }
}

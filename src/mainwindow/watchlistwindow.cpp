#include "watchlistwindow.h"

#include "opendocument.h"
#include "resultmenu.h"
#include "watchcontroller.h"
#include "watchlistmodel.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QPushButton *makeButton(const QString &text, const QString &objectName, const QString &description, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setAccessibleName(QString(text).remove(QLatin1Char('&')));
    button->setAccessibleDescription(description);
    return button;
}

} // namespace

WatchListWindow::WatchListWindow(WatchController *controller, QWidget *parent)
    : QWidget(parent, Qt::Window), m_controller(controller), m_model(new WatchListModel(this)),
      m_sorted(new QSortFilterProxyModel(this))
{
    setObjectName(QStringLiteral("WatchList"));
    setWindowTitle(QStringLiteral("Beobachtungsliste"));
    m_sorted->setSourceModel(m_model);
    m_sorted->setSortRole(WatchListModel::SortRole);
    m_sorted->setSortCaseSensitivity(Qt::CaseInsensitive);

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("WatchTable"));
    m_table->setAccessibleName(QStringLiteral("Beobachtete Namen"));
    m_table->setModel(m_sorted);
    m_table->setSortingEnabled(true);
    m_table->sortByColumn(WatchListModel::NameColumn, Qt::AscendingOrder);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->setWordWrap(false);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->setSectionResizeMode(WatchListModel::NameColumn, QHeaderView::Interactive);
    m_table->setColumnWidth(WatchListModel::NameColumn, 220);
    m_table->setColumnWidth(WatchListModel::StateColumn, 140);
    m_table->setColumnWidth(WatchListModel::ExpiresColumn, 90);
    m_table->setColumnWidth(WatchListModel::CheckedColumn, 140);

    m_checkButton = makeButton(QStringLiteral("&Jetzt prüfen"), QStringLiteral("WatchCheckButton"),
                               QStringLiteral("Fragt DNS und die Registry nach den gewählten Namen"), this);
    m_removeButton = makeButton(QStringLiteral("&Entfernen"), QStringLiteral("WatchRemoveButton"),
                                QStringLiteral("Beobachtet die gewählten Namen nicht mehr"), this);
    m_siteButton = makeButton(QStringLiteral("Diese &Site im Browser öffnen"), QStringLiteral("WatchSiteButton"),
                              QStringLiteral("Öffnet die Website des gewählten Namens"), this);
    m_orderButton = makeButton(QStringLiteral("&Bestellen"), QStringLiteral("WatchOrderButton"),
                               QStringLiteral("Öffnet die Bestellseite für den gewählten Namen"), this);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("WatchStatus"));
    connect(m_checkButton, &QPushButton::clicked, this, &WatchListWindow::checkSelected);
    connect(m_removeButton, &QPushButton::clicked, this, &WatchListWindow::removeSelected);
    connect(m_siteButton, &QPushButton::clicked, this, &WatchListWindow::openSite);
    connect(m_orderButton, &QPushButton::clicked, this, &WatchListWindow::order);

    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {m_checkButton, m_removeButton, m_siteButton, m_orderButton})
        buttons->addWidget(button);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addLayout(buttons);
    layout->addWidget(m_status);
    resize(780, 420);

    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, &WatchListWindow::updateButtons);
    connect(m_table->selectionModel(), &QItemSelectionModel::currentChanged, this, &WatchListWindow::updateButtons);
    connect(m_controller, &WatchController::entryChanged, this, &WatchListWindow::updateEntry);
    connect(m_controller, &WatchController::listChanged, this, &WatchListWindow::reload);
    connect(m_controller, &WatchController::checkingChanged, this, &WatchListWindow::showChecking);
    reload();
}

WatchListWindow::~WatchListWindow() = default;

void WatchListWindow::showChecking(bool checking)
{
    m_status->setText(checking ? QStringLiteral("Die Namen werden geprüft …") : QString());
}

void WatchListWindow::reload()
{
    WatchStore *store = m_controller->store();
    const std::optional<QList<WatchEntry>> entries = store ? store->entries() : std::nullopt;
    m_model->setEntries(entries.value_or(QList<WatchEntry>()));
    updateButtons();
}

void WatchListWindow::updateEntry(const QString &ace)
{
    WatchStore *store = m_controller->store();
    if (const std::optional<WatchEntry> entry = store ? store->entry(ace) : std::nullopt)
        m_model->updateEntry(*entry);
}

QStringList WatchListWindow::selectedNames() const
{
    QStringList names;
    QModelIndexList rows = m_table->selectionModel()->selectedRows();
    if (rows.isEmpty() && m_table->currentIndex().isValid())
        rows.append(m_table->currentIndex());
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    for (const QModelIndex &index : rows)
        names.append(index.data(WatchListModel::AceRole).toString());
    return names;
}

void WatchListWindow::updateButtons()
{
    const int selected = int(selectedNames().size());
    m_checkButton->setEnabled(selected > 0);
    m_removeButton->setEnabled(selected > 0);
    m_siteButton->setEnabled(selected == 1);
    m_orderButton->setEnabled(selected == 1);
}

void WatchListWindow::checkSelected()
{
    m_controller->checkNow(selectedNames());
}

void WatchListWindow::removeSelected()
{
    m_controller->remove(selectedNames());
}

void WatchListWindow::openSite()
{
    const QStringList names = selectedNames();
    if (names.size() == 1)
        OpenDocument(QStringLiteral("www.") + names.first(), ShowNormal);
}

void WatchListWindow::order()
{
    const QStringList names = selectedNames();
    if (names.size() == 1)
        OpenDocument(orderLink(QStringLiteral("www.") + names.first()), ShowNormal);
}

void WatchListWindow::closeEvent(QCloseEvent *event)
{
    // The marks have been seen.
    if (WatchStore *store = m_controller->store(); store && store->clearMarks())
        reload();
    QWidget::closeEvent(event);
}

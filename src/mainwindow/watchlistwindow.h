#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class WatchController;
class WatchListModel;

// "Beobachtungsliste": the watched names with their state, expiration date, last check and since when, sortable by
// every column, and per selected entry "Jetzt prüfen", "Entfernen", "Diese Site im Browser öffnen" and "Bestellen".
// Closing it counts as having seen the marks of names that became free or entered "expiring".
class WatchListWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WatchListWindow)

public:
    WatchListWindow(WatchController *controller, QWidget *parent = nullptr);
    ~WatchListWindow() override;

    // Reads the whole list from the store again.
    void reload();
    const WatchListModel &model() const { return *m_model; }
    QTableView *table() const { return m_table; }

    // The ASCII names of the selected entries, in the view's order; the current one when none is selected.
    QStringList selectedNames() const;

    void checkSelected();
    void removeSelected();
    void openSite();
    void order();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void updateButtons();
    void updateEntry(const QString &ace);
    void showChecking(bool checking);

    WatchController *m_controller;
    WatchListModel *m_model;
    QSortFilterProxyModel *m_sorted;
    QTableView *m_table;
    QLabel *m_status;
    QPushButton *m_checkButton;
    QPushButton *m_removeButton;
    QPushButton *m_siteButton;
    QPushButton *m_orderButton;
};

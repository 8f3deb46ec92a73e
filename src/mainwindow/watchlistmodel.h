#pragma once

#include "watchstore.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>

// The rows of the watch list: name, state, expiration date, last checked, since when. The display role holds the
// German texts; SortRole the values to sort by (dates as numbers, so that they sort in time and not as text). A marked
// name (became free or entered "expiring" since the list was last seen) is bold, its state followed by " – neu".
class WatchListModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WatchListModel)

public:
    enum Column
    {
        NameColumn,
        StateColumn,
        ExpiresColumn,
        CheckedColumn,
        SinceColumn,
        ColumnCount,
    };
    static constexpr int SortRole = Qt::UserRole + 1;
    // The ASCII form of the row's name.
    static constexpr int AceRole = Qt::UserRole + 2;

    explicit WatchListModel(QObject *parent = nullptr);
    ~WatchListModel() override;

    void setEntries(const QList<WatchEntry> &entries);
    // Replaces the row of entry.ace (or appends it).
    void updateEntry(const WatchEntry &entry);
    void removeEntry(const QString &ace);
    const WatchEntry *entry(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The state text of an entry, as the list shows it.
    static QString stateText(const WatchEntry &entry);

private:
    QList<WatchEntry> m_entries;
    QHash<QString, int> m_rows; // by ace
};

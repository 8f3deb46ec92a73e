#include "watchlistmodel.h"

#include <QFont>
#include <QLocale>

namespace {

QString dateText(const QDateTime &time)
{
    return time.isValid() ? time.toLocalTime().date().toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QString timeText(const QDateTime &time)
{
    return time.isValid() ? time.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")) : QString();
}

QVariant sortValue(const QDateTime &time)
{
    return time.isValid() ? time.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

} // namespace

WatchListModel::WatchListModel(QObject *parent) : QAbstractTableModel(parent) {}

WatchListModel::~WatchListModel() = default;

void WatchListModel::setEntries(const QList<WatchEntry> &entries)
{
    beginResetModel();
    m_entries = entries;
    m_rows.clear();
    for (int row = 0; row < m_entries.size(); ++row)
        m_rows.insert(m_entries.at(row).ace, row);
    endResetModel();
}

void WatchListModel::updateEntry(const WatchEntry &entry)
{
    const auto found = m_rows.constFind(entry.ace);
    if (found == m_rows.constEnd()) {
        const int row = int(m_entries.size());
        beginInsertRows({}, row, row);
        m_entries.append(entry);
        m_rows.insert(entry.ace, row);
        endInsertRows();
        return;
    }
    m_entries[*found] = entry;
    emit dataChanged(index(*found, 0), index(*found, ColumnCount - 1));
}

void WatchListModel::removeEntry(const QString &ace)
{
    const auto found = m_rows.constFind(ace);
    if (found == m_rows.constEnd())
        return;
    const int row = *found;
    beginRemoveRows({}, row, row);
    m_entries.removeAt(row);
    m_rows.remove(ace);
    for (auto it = m_rows.begin(); it != m_rows.end(); ++it)
        if (*it > row)
            --*it;
    endRemoveRows();
}

const WatchEntry *WatchListModel::entry(int row) const
{
    return row >= 0 && row < m_entries.size() ? &m_entries.at(row) : nullptr;
}

int WatchListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

int WatchListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString WatchListModel::stateText(const WatchEntry &entry)
{
    QString text = watchStateText(entry.current.state);
    if (entry.current.dnsOnly)
        text += QStringLiteral(" (nur DNS)");
    if (entry.marked)
        text += QStringLiteral(" – neu");
    return text;
}

QVariant WatchListModel::data(const QModelIndex &index, int role) const
{
    const WatchEntry *e = entry(index.row());
    if (!e)
        return {};
    if (role == AceRole)
        return e->ace;
    if (role == Qt::FontRole && e->marked) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    if (role == Qt::ToolTipRole && index.column() == StateColumn && !e->current.statuses.isEmpty())
        return e->current.statuses.join(QStringLiteral(", "));
    if (role != Qt::DisplayRole && role != SortRole)
        return {};
    const bool sort = role == SortRole;
    switch (index.column()) {
    case NameColumn:
        return e->written;
    case StateColumn:
        return sort ? QVariant(int(e->current.state)) : QVariant(stateText(*e));
    case ExpiresColumn:
        return sort ? sortValue(e->current.expiresAt) : QVariant(dateText(e->current.expiresAt));
    case CheckedColumn:
        return sort ? sortValue(e->lastCheckedAt) : QVariant(timeText(e->lastCheckedAt));
    case SinceColumn:
        return sort ? sortValue(e->since) : QVariant(timeText(e->since));
    default:
        return {};
    }
}

QVariant WatchListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn:
        return QStringLiteral("Name");
    case StateColumn:
        return QStringLiteral("Zustand");
    case ExpiresColumn:
        return QStringLiteral("Läuft ab");
    case CheckedColumn:
        return QStringLiteral("Zuletzt geprüft");
    case SinceColumn:
        return QStringLiteral("Seit");
    default:
        return {};
    }
}

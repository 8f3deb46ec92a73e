#include "resultlistmodel.h"

ResultListModel::ResultListModel(QObject *parent) : QAbstractListModel(parent) {}

int ResultListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant ResultListModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= count())
        return {};
    return m_entries.at(index.row());
}

void ResultListModel::clear()
{
    if (m_entries.isEmpty())
        return;
    beginResetModel();
    m_entries.clear();
    endResetModel();
}

void ResultListModel::append(const QStringList &entries)
{
    if (entries.isEmpty())
        return;
    beginInsertRows({}, count(), count() + int(entries.size()) - 1);
    m_entries.append(entries);
    endInsertRows();
}

QString ResultListModel::clipboardText() const
{
    QString text;
    qsizetype size = 0;
    for (const QString &entry : m_entries)
        size += entry.size() + 2;
    text.reserve(size);
    for (const QString &entry : m_entries) {
        text += entry;
        text += QLatin1String("\r\n");
    }
    return text;
}

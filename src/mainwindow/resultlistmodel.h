#pragma once

#include <QAbstractListModel>
#include <QStringList>

// The entries of one result list: appended at the end in batches, emptied at the start of a search.
class ResultListModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResultListModel)

public:
    explicit ResultListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    void clear();
    void append(const QStringList &entries);

    int count() const { return int(m_entries.size()); }
    QString entry(int row) const { return m_entries.value(row); }
    const QStringList &entries() const { return m_entries; }

    // Every entry followed by carriage return and line feed, the last one included.
    QString clipboardText() const;

private:
    QStringList m_entries;
};

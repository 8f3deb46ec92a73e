#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QStringList>

#include <deque>
#include <vector>

// The entries of one result list: appended at the end in batches, emptied at the start of a search.
//
// A long search files millions of entries, so they are kept compactly: the text as UTF-8 in large blocks that never
// move once written, and one 8-byte reference per entry. Appending copies only the new entries, and memory grows by
// the entry's text plus 8 bytes.
class ResultListModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResultListModel)

public:
    explicit ResultListModel(QObject *parent = nullptr);
    ~ResultListModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // The list's label as the one column's header (screen readers name the column by it); no row headers.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void setHeaderLabel(const QString &label) { m_headerLabel = label; }

    void clear();
    void append(const QStringList &entries);

    int count() const { return int(m_refs.size()); }
    // The entry at row; empty outside the list.
    QString entry(int row) const;

    // Every entry followed by carriage return and line feed, the last one included.
    QString clipboardText() const;

private:
    QString m_headerLabel;
    std::vector<QByteArray> m_blocks;
    // Per entry: block index, offset in the block and length in bytes, packed into one number.
    std::deque<quint64> m_refs;
};

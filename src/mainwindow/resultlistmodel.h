#pragma once

#include "verdict.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QStringList>

#include <deque>
#include <vector>

// The entries of one result list: appended at the end in batches, emptied at the start of a search.
//
// A long search files millions of entries, so they are kept compactly: the text as UTF-8 in large blocks that never
// move once written, and one 8-byte reference per entry, which also holds the entry's verdict (its kind and the
// registry's word). Appending copies only the new entries, and memory grows by the entry's text plus 8 bytes.
class ResultListModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResultListModel)

public:
    // An entry's text is cut at this many bytes of UTF-8 (host names with their note are far shorter).
    static constexpr int kMaxEntryBytes = 4095;

    explicit ResultListModel(QObject *parent = nullptr);
    ~ResultListModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // The list's label as the one column's header (screen readers name the column by it); no row headers.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void setHeaderLabel(const QString &label) { m_headerLabel = label; }

    void clear();
    // Filed host names, as entryText words them, with their verdicts (a verdict with the registry's word brings its
    // note, see registryNote).
    void append(const QList<Verdict> &verdicts);

    // The entries the list shows: rows count these alone, so that a view and a screen reader see what is shown.
    int count() const { return int(m_refs.size() - m_hidden.size()); }

    // Every entry appended since the last clear keeps its slot, its place in the order of appending, also once it
    // has left the list; the rows of the others close up.
    qint64 slotCount() const { return qint64(m_refs.size()); }
    // The slot of a row, and the row of a slot (-1 for a slot that has left the list or lies outside).
    qint64 slotOfRow(int row) const;
    int rowOfSlot(qint64 slot) const;
    // The registry's word on an entry that stays in this list: its confirmation (a confirmed free name shows a mark)
    // and the note its tooltip and accessible description give.
    void setRegistryWord(qint64 slot, const Verdict &verdict);
    // The entry leaves the list (the registry's word moved it to the other one): its row is removed.
    void remove(qint64 slot);

    // The tooltip of an entry with the registry's word; empty for others.
    QString registryNote(int row) const { return m_registryNotes.value(slotOfRow(row)); }
    // The entry at row; empty outside the list.
    QString entry(int row) const;
    // The entry's host name as written: the text before the first space.
    QString host(int row) const;
    // The entry's verdict (kind, registry's word, address; host and displayHost as written); a default one outside
    // the list.
    Verdict verdict(int row) const { return verdictAt(slotOfRow(row)); }
    Verdict verdictAt(qint64 slot) const;

    // Every entry followed by carriage return and line feed, the last one included.
    QString clipboardText() const;

private:
    void appendEntry(const QString &text, VerdictKind kind, Confirmation confirmation);
    QString entryAt(qint64 slot) const;

    QString m_headerLabel;
    // The notes of entries with the registry's word, by slot: few, next to the millions a list may hold.
    QHash<qint64, QString> m_registryNotes;
    // Slots that have left the list, in ascending order: few (only names the registry moved).
    std::vector<qint64> m_hidden;
    std::vector<QByteArray> m_blocks;
    // Per slot: block index, verdict, offset in the block and length in bytes, packed into one number.
    std::deque<quint64> m_refs;
};

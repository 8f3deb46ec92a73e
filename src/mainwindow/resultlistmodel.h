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
    // Entry texts alone: the kind is read back from the text (an address, a note in brackets, or none: free).
    void append(const QStringList &entries);

    int count() const { return int(m_refs.size()); }
    // Entries that are not hidden: the list as the user sees it, copies and saves it.
    int visibleCount() const { return count() - m_hiddenCount; }

    // The registry's word on an entry that stays in this list: its confirmation (a confirmed free name shows a mark)
    // and the note its tooltip and accessible description give.
    void setRegistryWord(int row, const Verdict &verdict);
    // The entry has left the list (the registry's word moved it to the other one). It keeps its row, so that the rows
    // of the entries after it stay what they were, but counts no more.
    void hide(int row);
    bool isHidden(int row) const;
    // The tooltip of an entry with the registry's word; empty for others.
    QString registryNote(int row) const { return m_registryNotes.value(row); }
    // The entry at row; empty outside the list.
    QString entry(int row) const;
    // The entry's host name as written: the text before the first space.
    QString host(int row) const;
    // The entry's verdict (kind, registry's word, address; host and displayHost as written); a default one outside
    // the list.
    Verdict verdict(int row) const;

    // Every entry followed by carriage return and line feed, the last one included; hidden ones left out.
    QString clipboardText() const;
    // The entry as a row of domfalke-cli's csv format, without the line end: the host in its ASCII form, the verdict
    // word, the address.
    QString csvRow(int row) const;
    static QString csvHeader() { return QStringLiteral("host,verdict,address"); }

signals:
    void rowHidden(int row);

private:
    void appendEntry(const QString &text, VerdictKind kind, Confirmation confirmation);

    QString m_headerLabel;
    // The notes of entries with the registry's word, by row: few, next to the millions a list may hold.
    QHash<int, QString> m_registryNotes;
    int m_hiddenCount = 0;
    std::vector<QByteArray> m_blocks;
    // Per entry: block index, verdict, offset in the block and length in bytes, packed into one number.
    std::deque<quint64> m_refs;
};

// The verdict kind an entry text shows: the kind whose note stands in the brackets, TakenAddress for anything else in
// brackets (an address), Free for a bare host name.
VerdictKind entryKind(const QString &entry);

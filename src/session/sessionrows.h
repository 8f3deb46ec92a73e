#pragma once

#include "verdict.h"

#include <QMetaType>
#include <QtGlobal>

#include <optional>

// Where a row stands in the face's lists: its list (ResultList) and its place among every row that list was given,
// counted from 0 in the order the session handed them over. A row that leaves its list keeps its place; the rows
// after it keep theirs.
struct RowRef
{
    int list = FreeList;
    qint64 slot = 0;

    quint64 key() const { return quint64(slot) << 1 | quint64(list & 1); }
    static RowRef fromKey(quint64 key) { return {int(key & 1), qint64(key >> 1)}; }
    bool operator==(const RowRef &) const = default;
};

// The rows a face keeps (the window's lists), as the session reads them back for the registry checks the face asks
// for: the session itself keeps no row, so that memory does not grow with the lists.
class SessionRows
{
public:
    virtual ~SessionRows() = default;
    // The row's verdict, its host in the ASCII form as DNS was asked; std::nullopt for a row that has left its list.
    virtual std::optional<Verdict> rowVerdict(RowRef at) = 0;
};

Q_DECLARE_METATYPE(RowRef)

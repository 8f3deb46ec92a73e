#include "resultlistmodel.h"

#include "wording.h"

#include <algorithm>

#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace {

// A reference, from the lowest bit up: the entry's length, its offset in the block, the verdict kind, the registry's
// confirmation, four bits unused, and the block.
constexpr int kLengthBits = 12;
constexpr int kOffsetBits = 20;
constexpr int kKindBits = 4;
constexpr int kConfirmationBits = 2;
constexpr int kSpareBits = 4;
constexpr int kOffsetShift = kLengthBits;
constexpr int kKindShift = kOffsetShift + kOffsetBits;
constexpr int kConfirmationShift = kKindShift + kKindBits;
constexpr int kBlockShift = kConfirmationShift + kConfirmationBits + kSpareBits;
static_assert(kBlockShift + 22 <= 64, "a reference leaves 22 bits for the block");
constexpr quint64 mask(int bits)
{
    return (quint64(1) << bits) - 1;
}
static_assert(ResultListModel::kMaxEntryBytes == mask(kLengthBits));
static_assert(int(VerdictKind::RegisteredNotInDns) <= int(mask(kKindBits)));
static_assert(int(Confirmation::NotConfirmable) <= int(mask(kConfirmationBits)));

// A block holds entries up to this many bytes.
constexpr qsizetype kBlockBytes = qsizetype(1) << kOffsetBits;

// The mark of a free name its registry confirmed: a green tick, drawn once.
QPixmap confirmedMark()
{
    static const QPixmap mark = [] {
        QPixmap pixmap(12, 12);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0, 120, 0), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(QPolygonF({QPointF(2, 6.5), QPointF(5, 9.5), QPointF(10, 2.5)}));
        return pixmap;
    }();
    return mark;
}

} // namespace

ResultListModel::ResultListModel(QObject *parent) : QAbstractListModel(parent) {}

ResultListModel::~ResultListModel() = default;

int ResultListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant ResultListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return entry(index.row());
    case Qt::DecorationRole: {
        // A free name its registry confirmed.
        const Verdict shown = verdict(index.row());
        if (shown.confirmation == Confirmation::Free && shown.kind == VerdictKind::Free)
            return QIcon(confirmedMark());
        return {};
    }
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        return registryNote(index.row());
    default:
        return {};
    }
}

qint64 ResultListModel::slotOfRow(int row) const
{
    if (row < 0 || row >= count())
        return -1;
    // The hidden slots before the row's slot: the first k of them, where hidden[i] - i stays at most row exactly
    // for i < k (hidden[i] - i never falls, as the slots ascend).
    qsizetype below = 0;
    qsizetype above = qsizetype(m_hidden.size());
    while (below < above) {
        const qsizetype middle = (below + above) / 2;
        if (m_hidden[std::size_t(middle)] - middle <= row)
            below = middle + 1;
        else
            above = middle;
    }
    return qint64(row) + below;
}

int ResultListModel::rowOfSlot(qint64 slot) const
{
    if (slot < 0 || slot >= slotCount())
        return -1;
    const auto at = std::lower_bound(m_hidden.cbegin(), m_hidden.cend(), slot);
    if (at != m_hidden.cend() && *at == slot)
        return -1;
    return int(slot - (at - m_hidden.cbegin()));
}

void ResultListModel::setRegistryWord(qint64 slot, const Verdict &verdict)
{
    const int row = rowOfSlot(slot);
    if (row < 0)
        return;
    quint64 &ref = m_refs[std::size_t(slot)];
    ref = (ref & ~(mask(kConfirmationBits) << kConfirmationShift)) |
          (quint64(verdict.confirmation) << kConfirmationShift);
    m_registryNotes.insert(slot, ::registryNote(verdict));
    emit dataChanged(index(row), index(row));
}

void ResultListModel::remove(qint64 slot)
{
    const int row = rowOfSlot(slot);
    if (row < 0)
        return;
    beginRemoveRows({}, row, row);
    m_hidden.insert(std::lower_bound(m_hidden.begin(), m_hidden.end(), slot), slot);
    m_registryNotes.remove(slot);
    endRemoveRows();
}

QVariant ResultListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section == 0 && role == Qt::DisplayRole)
        return m_headerLabel;
    return {};
}

QString ResultListModel::entry(int row) const
{
    return entryAt(slotOfRow(row));
}

QString ResultListModel::entryAt(qint64 slot) const
{
    if (slot < 0 || slot >= slotCount())
        return {};
    const quint64 ref = m_refs[std::size_t(slot)];
    const QByteArray &block = m_blocks[std::size_t(ref >> kBlockShift)];
    return QString::fromUtf8(block.constData() + ((ref >> kOffsetShift) & mask(kOffsetBits)),
                             qsizetype(ref & mask(kLengthBits)));
}

QString ResultListModel::host(int row) const
{
    const QString text = entry(row);
    return text.left(text.indexOf(QLatin1Char(' ')));
}

Verdict ResultListModel::verdictAt(qint64 slot) const
{
    Verdict verdict;
    if (slot < 0 || slot >= slotCount())
        return verdict;
    const quint64 ref = m_refs[std::size_t(slot)];
    verdict.kind = VerdictKind((ref >> kKindShift) & mask(kKindBits));
    verdict.confirmation = Confirmation((ref >> kConfirmationShift) & mask(kConfirmationBits));
    const QString text = entryAt(slot);
    const qsizetype space = text.indexOf(QLatin1Char(' '));
    verdict.displayHost = text.left(space);
    verdict.host = verdict.displayHost;
    if (verdict.kind == VerdictKind::TakenAddress && space >= 0)
        verdict.address = text.mid(space + 2).chopped(1);
    return verdict;
}

void ResultListModel::clear()
{
    if (m_refs.empty())
        return;
    beginResetModel();
    m_refs.clear();
    m_blocks.clear();
    m_registryNotes.clear();
    m_hidden.clear();
    endResetModel();
}

void ResultListModel::append(const QList<Verdict> &verdicts)
{
    if (verdicts.isEmpty())
        return;
    beginInsertRows({}, count(), count() + int(verdicts.size()) - 1);
    for (const Verdict &verdict : verdicts) {
        if (verdict.confirmation != Confirmation::None)
            m_registryNotes.insert(slotCount(), ::registryNote(verdict));
        appendEntry(entryText(verdict), verdict.kind, verdict.confirmation);
    }
    endInsertRows();
}

void ResultListModel::appendEntry(const QString &text, VerdictKind kind, Confirmation confirmation)
{
    QByteArray utf8 = text.toUtf8();
    if (utf8.size() > kMaxEntryBytes)
        utf8.truncate(kMaxEntryBytes);
    if (m_blocks.empty() || m_blocks.back().size() + utf8.size() > kBlockBytes) {
        m_blocks.emplace_back();
        m_blocks.back().reserve(kBlockBytes);
    }
    QByteArray &block = m_blocks.back();
    m_refs.push_back((quint64(m_blocks.size() - 1) << kBlockShift) | (quint64(confirmation) << kConfirmationShift) |
                     (quint64(kind) << kKindShift) | (quint64(block.size()) << kOffsetShift) | quint64(utf8.size()));
    block.append(utf8);
}

QString ResultListModel::clipboardText() const
{
    qsizetype bytes = 0;
    for (const QByteArray &block : m_blocks)
        bytes += block.size();
    QString text;
    text.reserve(bytes + 2 * qsizetype(m_refs.size()));
    auto hidden = m_hidden.cbegin();
    for (qint64 slot = 0; slot < slotCount(); ++slot) {
        if (hidden != m_hidden.cend() && *hidden == slot) {
            ++hidden;
            continue;
        }
        text += entryAt(slot);
        text += QLatin1String("\r\n");
    }
    return text;
}

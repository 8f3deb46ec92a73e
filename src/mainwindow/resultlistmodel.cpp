#include "resultlistmodel.h"

#include "idn.h"
#include "wording.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace {

// A reference, from the lowest bit up: the entry's length, its offset in the block, the verdict kind, the registry's
// confirmation, whether it is hidden, three bits unused, and the block.
constexpr int kLengthBits = 12;
constexpr int kOffsetBits = 20;
constexpr int kKindBits = 4;
constexpr int kConfirmationBits = 2;
constexpr int kSpareBits = 4;
constexpr int kOffsetShift = kLengthBits;
constexpr int kKindShift = kOffsetShift + kOffsetBits;
constexpr int kConfirmationShift = kKindShift + kKindBits;
constexpr int kHiddenShift = kConfirmationShift + kConfirmationBits;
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

VerdictKind entryKind(const QString &entry)
{
    return verdictFromEntry(entry.contains(QLatin1String(" [")) ? TakenList : FreeList, entry).kind;
}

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
    case Qt::DecorationRole:
        // A free name its registry confirmed.
        if (verdict(index.row()).confirmation == Confirmation::Free && verdict(index.row()).kind == VerdictKind::Free)
            return QIcon(confirmedMark());
        return {};
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        return m_registryNotes.value(index.row());
    default:
        return {};
    }
}

void ResultListModel::setRegistryWord(int row, const Verdict &verdict)
{
    if (row < 0 || row >= count())
        return;
    quint64 &ref = m_refs[std::size_t(row)];
    ref = (ref & ~(mask(kConfirmationBits) << kConfirmationShift)) |
          (quint64(verdict.confirmation) << kConfirmationShift);
    m_registryNotes.insert(row, ::registryNote(verdict));
    emit dataChanged(index(row), index(row));
}

void ResultListModel::hide(int row)
{
    if (row < 0 || row >= count() || isHidden(row))
        return;
    m_refs[std::size_t(row)] |= quint64(1) << kHiddenShift;
    ++m_hiddenCount;
    emit rowHidden(row);
}

bool ResultListModel::isHidden(int row) const
{
    return row >= 0 && row < count() && (m_refs[std::size_t(row)] >> kHiddenShift) & 1;
}

QVariant ResultListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section == 0 && role == Qt::DisplayRole)
        return m_headerLabel;
    return {};
}

QString ResultListModel::entry(int row) const
{
    if (row < 0 || row >= count())
        return {};
    const quint64 ref = m_refs[std::size_t(row)];
    const QByteArray &block = m_blocks[std::size_t(ref >> kBlockShift)];
    return QString::fromUtf8(block.constData() + ((ref >> kOffsetShift) & mask(kOffsetBits)),
                             qsizetype(ref & mask(kLengthBits)));
}

QString ResultListModel::host(int row) const
{
    const QString text = entry(row);
    return text.left(text.indexOf(QLatin1Char(' ')));
}

Verdict ResultListModel::verdict(int row) const
{
    Verdict verdict;
    if (row < 0 || row >= count())
        return verdict;
    const quint64 ref = m_refs[std::size_t(row)];
    verdict.kind = VerdictKind((ref >> kKindShift) & mask(kKindBits));
    verdict.confirmation = Confirmation((ref >> kConfirmationShift) & mask(kConfirmationBits));
    const QString text = entry(row);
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
    m_hiddenCount = 0;
    endResetModel();
}

void ResultListModel::append(const QList<Verdict> &verdicts)
{
    if (verdicts.isEmpty())
        return;
    beginInsertRows({}, count(), count() + int(verdicts.size()) - 1);
    for (const Verdict &verdict : verdicts) {
        if (verdict.confirmation != Confirmation::None)
            m_registryNotes.insert(count(), ::registryNote(verdict));
        appendEntry(entryText(verdict), verdict.kind, verdict.confirmation);
    }
    endInsertRows();
}

void ResultListModel::append(const QStringList &entries)
{
    if (entries.isEmpty())
        return;
    beginInsertRows({}, count(), count() + int(entries.size()) - 1);
    for (const QString &entry : entries)
        appendEntry(entry, entryKind(entry), Confirmation::None);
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
    for (int row = 0; row < count(); ++row) {
        if (isHidden(row))
            continue;
        text += entry(row);
        text += QLatin1String("\r\n");
    }
    return text;
}

QString ResultListModel::csvRow(int row) const
{
    const Verdict filed = verdict(row);
    // The ASCII form that was looked up; a name that has none stays as written, as domfalke-cli prints it.
    const IdnHost idn = toIdnHost(filed.displayHost);
    const QString host = idn.ace.isEmpty() ? filed.displayHost : idn.ace;
    // Host names and addresses never hold a comma, a quote or a line break, so no quoting is needed.
    return host + QLatin1Char(',') + verdictWord(filed) + QLatin1Char(',') + filed.address;
}

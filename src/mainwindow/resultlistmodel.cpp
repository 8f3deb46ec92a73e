#include "resultlistmodel.h"

namespace {

// Bits of a reference: the block (high), the offset in the block and the length (low).
constexpr int kLengthBits = 20;
constexpr int kOffsetBits = 20;
constexpr quint64 kLengthMask = (quint64(1) << kLengthBits) - 1;
constexpr quint64 kOffsetMask = (quint64(1) << kOffsetBits) - 1;
// A block holds entries up to this many bytes; an entry longer than a block gets one of its own.
constexpr qsizetype kBlockBytes = qsizetype(1) << kOffsetBits;

quint64 ref(std::size_t block, qsizetype offset, qsizetype length)
{
    return (quint64(block) << (kOffsetBits + kLengthBits)) | (quint64(offset) << kLengthBits) | quint64(length);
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
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= count())
        return {};
    return entry(index.row());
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
    const QByteArray &block = m_blocks[std::size_t(ref >> (kOffsetBits + kLengthBits))];
    return QString::fromUtf8(block.constData() + ((ref >> kLengthBits) & kOffsetMask), qsizetype(ref & kLengthMask));
}

void ResultListModel::clear()
{
    if (m_refs.empty())
        return;
    beginResetModel();
    m_refs.clear();
    m_blocks.clear();
    endResetModel();
}

void ResultListModel::append(const QStringList &entries)
{
    if (entries.isEmpty())
        return;
    beginInsertRows({}, count(), count() + int(entries.size()) - 1);
    for (const QString &entry : entries) {
        QByteArray utf8 = entry.toUtf8();
        // Entries are a host name and a short verdict; anything longer than a reference can describe is cut.
        if (quint64(utf8.size()) > kLengthMask)
            utf8.truncate(qsizetype(kLengthMask));
        if (m_blocks.empty() || m_blocks.back().size() + utf8.size() > kBlockBytes) {
            m_blocks.emplace_back();
            m_blocks.back().reserve(qMax(kBlockBytes, utf8.size()));
        }
        QByteArray &block = m_blocks.back();
        m_refs.push_back(ref(m_blocks.size() - 1, block.size(), utf8.size()));
        block.append(utf8);
    }
    endInsertRows();
}

QString ResultListModel::clipboardText() const
{
    qsizetype bytes = 0;
    for (const QByteArray &block : m_blocks)
        bytes += block.size();
    QString text;
    text.reserve(bytes + 2 * qsizetype(m_refs.size()));
    for (int row = 0; row < count(); ++row) {
        text += entry(row);
        text += QLatin1String("\r\n");
    }
    return text;
}

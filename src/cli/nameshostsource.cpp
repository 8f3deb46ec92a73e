#include "nameshostsource.h"

#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qsizetype kChunkBytes = 64 * 1024;
// The counting pass reads this much per turn of the event loop, so that the search goes on meanwhile.
constexpr qsizetype kCountChunkBytes = 256 * 1024;

qint64 saturatingSum(qint64 a, qint64 b)
{
    qint64 sum = 0;
    return qAddOverflow(a, b, &sum) ? std::numeric_limits<qint64>::max() : sum;
}

QString systemErrorText(int error)
{
    switch (error) {
    case ENOENT:
        return QStringLiteral("Datei nicht gefunden");
    case EACCES:
        return QStringLiteral("keine Leseberechtigung");
    case EISDIR:
        return QStringLiteral("das ist ein Ordner");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

} // namespace

NamesHostSource::NamesHostSource(const SearchRequest &defaults, QObject *parent)
    : HostSource(parent), m_defaults(defaults)
{
    m_countTimer.setInterval(0);
    connect(&m_countTimer, &QTimer::timeout, this, &NamesHostSource::countSome);
}

NamesHostSource::~NamesHostSource()
{
    closeInput();
}

bool NamesHostSource::open(const QString &fileName, QString *error)
{
    const bool standardInput = fileName == QLatin1String("-");
    const int fd = standardInput ? STDIN_FILENO : ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC);
    const QString problem = fd < 0 ? systemErrorText(errno) : attach(fd, !standardInput);
    if (problem.isEmpty())
        return true;
    *error = QStringLiteral("--names: '%1' kann nicht gelesen werden: %2.").arg(fileName, problem);
    return false;
}

bool NamesHostSource::openDescriptor(int fd, bool owned, QString *error)
{
    const QString problem = attach(fd, owned);
    if (problem.isEmpty())
        return true;
    *error = QStringLiteral("--names: kann nicht gelesen werden: %1.").arg(problem);
    return false;
}

QString NamesHostSource::attach(int fd, bool owned)
{
    closeInput();
    struct stat status = {};
    const bool usable = ::fstat(fd, &status) == 0 && !S_ISDIR(status.st_mode);
    if (!usable) {
        const QString problem = systemErrorText(S_ISDIR(status.st_mode) ? EISDIR : errno);
        if (owned)
            ::close(fd);
        return problem;
    }
    m_fd = fd;
    m_owned = owned;
    m_regular = S_ISREG(status.st_mode);
    if (m_regular) {
        // The count starts where reading starts (standard input may have been read from before).
        m_countOffset = qMax<qint64>(0, ::lseek(fd, 0, SEEK_CUR));
        m_countTimer.start();
    } else {
        m_notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        m_notifier->setEnabled(false);
        connect(m_notifier.get(), &QSocketNotifier::activated, this, &NamesHostSource::onReadable);
    }
    return {};
}

void NamesHostSource::closeInput()
{
    m_notifier.reset();
    m_countTimer.stop();
    if (m_fd >= 0 && m_owned)
        ::close(m_fd);
    m_fd = -1;
}

bool NamesHostSource::entryFor(const QByteArray &bytes, bool tooLong, bool firstLine, NameEntry *entry) const
{
    QString text = QString::fromUtf8(bytes);
    // A byte order mark, as some editors write one at the start of a file.
    if (firstLine && text.startsWith(QChar(0xfeff)))
        text.remove(0, 1);
    text = text.trimmed();
    if (text.isEmpty() || text.startsWith(QLatin1Char('#')))
        return false;
    if (tooLong) {
        entry->error = QStringLiteral("Die Zeile ist zu lang.");
        return false;
    }
    *entry = parseNameEntry(text, m_defaults);
    return entry->ok();
}

bool NamesHostSource::nextOfEntry(HostCandidate *out)
{
    if (m_entryPattern)
        return m_entryPattern->next(out);
    if (m_entryTld >= m_entryTlds.size())
        return false;
    out->name = m_entryName;
    out->domain = m_entryTlds.at(m_entryTld);
    out->candidateStart = m_entryTld == 0;
    ++m_entryTld;
    return true;
}

bool NamesHostSource::next(HostCandidate *out)
{
    while (true) {
        if (nextOfEntry(out))
            return true;
        QByteArray bytes;
        bool tooLong = false;
        if (m_lines.take(&bytes, &tooLong, m_inputEnded)) {
            ++m_lineNumber;
            NameEntry entry;
            if (!entryFor(bytes, tooLong, m_lineNumber == 1, &entry)) {
                if (!entry.error.isEmpty()) {
                    ++m_refused;
                    emit lineRefused(m_lineNumber, entry.error);
                }
                continue;
            }
            if (!entry.checkedAs.isEmpty())
                emit lineNoted(m_lineNumber, checkedAsNote(entry));
            m_seen = saturatingSum(m_seen, entry.hostCount());
            m_entryPattern.reset();
            m_entryTlds.clear();
            if (const ParsedPattern parsed = parsePattern(entry.request); parsed.isPattern()) {
                m_entryPattern = std::make_unique<PatternHostSource>(entry.request, parsed);
            } else {
                m_entryName = entry.request.pattern;
                m_entryTlds = entry.request.tlds;
                m_entryTld = 0;
            }
            continue;
        }
        if (m_inputEnded) {
            // Everything is read: the total is known now, whether or not the counting pass is through.
            if (m_total < 0) {
                m_countTimer.stop();
                m_total = m_seen;
            }
            return false;
        }
        if (m_fd < 0)
            return false;
        if (!m_regular) {
            m_notifier->setEnabled(true);
            return false;
        }
        readChunk();
    }
}

bool NamesHostSource::atEnd() const
{
    if (m_entryPattern ? !m_entryPattern->atEnd() : m_entryTld < m_entryTlds.size())
        return false;
    return (m_inputEnded || m_fd < 0) && m_lines.isEmpty();
}

void NamesHostSource::readChunk()
{
    m_scratch.resize(kChunkBytes);
    char *buffer = m_scratch.data();
    ssize_t got = 0;
    do {
        got = ::read(m_fd, buffer, std::size_t(kChunkBytes));
    } while (got < 0 && errno == EINTR);
    if (got > 0) {
        m_lines.append(buffer, got);
        return;
    }
    if (got < 0 && errno == EAGAIN)
        return;
    // The end, or a read error, which ends the list as well.
    m_inputEnded = true;
    if (m_notifier)
        m_notifier->setEnabled(false);
}

void NamesHostSource::onReadable()
{
    // One read per notice, so that the buffer holds at most one chunk: the rest waits in the pipe until the search
    // asks for more.
    m_notifier->setEnabled(false);
    readChunk();
    emit readyRead();
}

void NamesHostSource::countSome()
{
    m_scratch.resize(kCountChunkBytes);
    char *buffer = m_scratch.data();
    ssize_t got = 0;
    do {
        got = ::pread(m_fd, buffer, std::size_t(kCountChunkBytes), off_t(m_countOffset));
    } while (got < 0 && errno == EINTR);
    const bool ended = got <= 0;
    if (got > 0) {
        m_countOffset += got;
        m_countLines.append(buffer, got);
    }
    QByteArray bytes;
    bool tooLong = false;
    while (m_countLines.take(&bytes, &tooLong, ended)) {
        NameEntry entry;
        if (entryFor(bytes, tooLong, m_countFirstLine, &entry))
            m_counted = saturatingSum(m_counted, entry.hostCount());
        m_countFirstLine = false;
    }
    if (ended) {
        m_countTimer.stop();
        m_total = m_counted;
    }
}

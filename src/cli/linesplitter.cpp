#include "linesplitter.h"

void LineSplitter::append(const char *data, qsizetype size)
{
    if (m_start > 0 && (m_start >= m_buffer.size() || m_start > 65536)) {
        m_buffer.remove(0, m_start);
        m_start = 0;
    }
    m_buffer.append(data, size);
}

bool LineSplitter::take(QByteArray *line, bool *tooLong, bool inputEnded)
{
    if (m_discarding) {
        const qsizetype end = m_buffer.indexOf('\n', m_start);
        if (end < 0) {
            m_start = m_buffer.size();
            return false;
        }
        m_start = end + 1;
        m_discarding = false;
    }
    const qsizetype end = m_buffer.indexOf('\n', m_start);
    const qsizetype available = (end < 0 ? m_buffer.size() : end) - m_start;
    if (available > m_maxLineBytes) {
        *line = m_buffer.mid(m_start, m_maxLineBytes);
        *tooLong = true;
        m_start = end < 0 ? m_buffer.size() : end + 1;
        m_discarding = end < 0;
        return true;
    }
    if (end < 0 && !(inputEnded && available > 0))
        return false;
    *line = m_buffer.mid(m_start, available);
    *tooLong = false;
    m_start = end < 0 ? m_buffer.size() : end + 1;
    return true;
}

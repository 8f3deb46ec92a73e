#pragma once

#include <QByteArray>

// Cuts bytes, as they are read, into lines ("\n" or "\r\n" ends one; the "\r" is left for trimming). A line longer
// than maxLineBytes comes out at once, cut to that length and marked too long, and the rest of it is dropped as it
// arrives, so that the buffer never holds more than one chunk and one line.
class LineSplitter final
{
public:
    explicit LineSplitter(qsizetype maxLineBytes = 4096) : m_maxLineBytes(maxLineBytes) {}

    void append(const char *data, qsizetype size);
    // The next line, if a complete one is there; at the end of the input (inputEnded) also the last one without a
    // line end.
    bool take(QByteArray *line, bool *tooLong, bool inputEnded);
    // Nothing left that take() could hand out at the end of the input.
    bool isEmpty() const { return m_discarding || m_start >= m_buffer.size(); }

private:
    qsizetype m_maxLineBytes;
    QByteArray m_buffer;
    qsizetype m_start = 0; // the first byte not yet handed out
    bool m_discarding = false;
};

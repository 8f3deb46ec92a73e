#include "rowwriter.h"

RowWriter::RowWriter(CliOptions::Format format, FILE *out, FILE *progress)
    : m_format(format), m_out(out), m_progress(progress)
{
}

void RowWriter::writeHeader()
{
    if (m_format == CliOptions::Format::Csv) {
        std::fputs("host,verdict,address\n", m_out);
        std::fflush(m_out);
    }
}

void RowWriter::writeRow(const Verdict &verdict)
{
    clearProgress();
    const QByteArray line = row(m_format, verdict).toUtf8() + '\n';
    std::fwrite(line.constData(), 1, std::size_t(line.size()), m_out);
    // Rows are written as they are filed, so that a script reading them sees each one at once.
    std::fflush(m_out);
}

void RowWriter::setCounts(qint64 filed, qint64 hits)
{
    m_filed = filed;
    m_hits = hits;
}

void RowWriter::showStatus(const QString &status)
{
    if (!m_progress)
        return;
    if (m_sinceDraw.isValid() && m_sinceDraw.elapsed() < 100 && m_progressShown)
        return;
    m_sinceDraw.start();
    drawProgress(status);
}

void RowWriter::clearProgress()
{
    if (!m_progress || !m_progressShown)
        return;
    std::fputs("\r\033[K", m_progress);
    std::fflush(m_progress);
    m_progressShown = false;
}

QString RowWriter::row(CliOptions::Format format, const Verdict &verdict)
{
    const bool csv = format == CliOptions::Format::Csv;
    const QChar separator = csv ? QLatin1Char(',') : QLatin1Char('\t');
    // Host names and addresses never hold a comma, a quote or a tab, so no quoting is needed. Text shows the name as
    // written, csv the ASCII form that was looked up.
    const QString address = verdict.kind == VerdictKind::TakenAddress ? verdict.address : QString();
    const QString &host = csv || verdict.displayHost.isEmpty() ? verdict.host : verdict.displayHost;
    return host + separator + verdictWord(verdict) + separator + address;
}

void RowWriter::drawProgress(const QString &status)
{
    const QString line = QStringLiteral("\r%1 geprüft, %2 Treffer | %3\033[K").arg(m_filed).arg(m_hits).arg(status);
    std::fputs(line.toUtf8().constData(), m_progress);
    std::fflush(m_progress);
    m_progressShown = true;
}

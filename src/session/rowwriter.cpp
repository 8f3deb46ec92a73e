#include "rowwriter.h"

#include "wording.h"

namespace {

// A csv field, quoted only when it must be (RFC 4180). Host names and addresses never need it; an invalid name as
// written might.
QByteArray csvField(const QString &text)
{
    QByteArray field = text.toUtf8();
    if (!field.contains(',') && !field.contains('"') && !field.contains('\n') && !field.contains('\r'))
        return field;
    return '"' + field.replace("\"", "\"\"") + '"';
}

QString shownAddress(const Verdict &verdict)
{
    return verdict.kind == VerdictKind::TakenAddress ? verdict.address : QString();
}

const QString &writtenHost(const Verdict &verdict)
{
    return verdict.displayHost.isEmpty() ? verdict.host : verdict.displayHost;
}

} // namespace

QString registryWord(const Verdict &verdict)
{
    switch (verdict.confirmation) {
    case Confirmation::None:
        break;
    case Confirmation::Free:
        return QStringLiteral("free");
    case Confirmation::Registered:
        return QStringLiteral("registered");
    case Confirmation::NotConfirmable:
        return QStringLiteral("failed");
    }
    return QStringLiteral("unchecked");
}

RowWriter::RowWriter(RowFormat format, const QStringList &only, FILE *out)
    : m_format(format), m_only(only.cbegin(), only.cend()), m_out(out)
{
}

void RowWriter::begin()
{
    if (m_begun)
        return;
    m_begun = true;
    if (m_format == RowFormat::Csv)
        put(header(m_format) + '\n');
    else if (m_format == RowFormat::Json)
        put("[");
}

bool RowWriter::write(const Verdict &verdict)
{
    if (m_ended || (!m_only.isEmpty() && !m_only.contains(verdictWord(verdict))))
        return false;
    begin();
    QByteArray line;
    if (m_format == RowFormat::Json)
        line = m_firstRow ? "\n" : ",\n";
    m_firstRow = false;
    line += row(m_format, verdict);
    if (m_format != RowFormat::Json)
        line += '\n';
    put(line);
    return true;
}

void RowWriter::end()
{
    if (m_ended)
        return;
    begin();
    m_ended = true;
    if (m_format == RowFormat::Json)
        put("\n]\n");
}

void RowWriter::put(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), m_out);
    std::fflush(m_out);
}

QByteArray RowWriter::header(RowFormat format)
{
    return format == RowFormat::Csv ? QByteArray("host,verdict,address,registry") : QByteArray();
}

QByteArray RowWriter::row(RowFormat format, const Verdict &verdict)
{
    const QString note = verdictNote(verdict.kind);
    switch (format) {
    case RowFormat::Text: {
        QByteArray line = writtenHost(verdict).toUtf8() + '\t' + verdictWord(verdict).toUtf8() + '\t' +
                          shownAddress(verdict).toUtf8();
        if (!note.isEmpty())
            line += '\t' + note.toUtf8();
        return line;
    }
    case RowFormat::Csv:
        return csvField(verdict.host) + ',' + verdictWord(verdict).toUtf8() + ',' + csvField(shownAddress(verdict)) +
               ',' + registryWord(verdict).toUtf8();
    case RowFormat::Json:
    case RowFormat::Ndjson:
        break;
    }
    QByteArray object = "{\"host\":" + jsonString(verdict.host) + ",\"verdict\":" + jsonString(verdictWord(verdict)) +
                        ",\"address\":" + jsonString(shownAddress(verdict)) +
                        ",\"registry\":" + jsonString(registryWord(verdict));
    if (!note.isEmpty())
        object += ",\"note\":" + jsonString(note);
    if (!verdict.displayHost.isEmpty() && verdict.isInternationalised())
        object += ",\"unicode\":" + jsonString(verdict.displayHost);
    return object + '}';
}

QByteArray RowWriter::jsonString(QStringView text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    QString clean;
    clean.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            clean += ch;
            clean += text.at(++i);
        } else {
            clean += ch.isSurrogate() ? QChar(QChar::ReplacementCharacter) : ch;
        }
    }
    const QByteArray utf8 = clean.toUtf8();
    QByteArray literal;
    literal.reserve(utf8.size() + 2);
    literal += '"';
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        switch (byte) {
        case '"':
            literal += "\\\"";
            break;
        case '\\':
            literal += "\\\\";
            break;
        case '\n':
            literal += "\\n";
            break;
        case '\r':
            literal += "\\r";
            break;
        case '\t':
            literal += "\\t";
            break;
        default:
            if (byte < 0x20 || byte == 0x7f) {
                literal += "\\u00";
                literal += kHex[byte >> 4];
                literal += kHex[byte & 0xf];
            } else {
                literal += c;
            }
        }
    }
    literal += '"';
    return literal;
}

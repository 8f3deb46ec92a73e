#include "whoistable.h"

#include "hostname.h"

#include <QFile>
#include <QHostAddress>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// Larger than any real table by far; a bigger file is not one.
constexpr qint64 kMaxFileBytes = 1024 * 1024;
constexpr int kColumns = 7;
// A pace above this is no WHOIS budget: nobody may hammer a registry through a table.
constexpr double kMaxPace = 10.0;

std::optional<WhoisRow> readRow(const QList<QByteArray> &fields, QString *fault)
{
    if (fields.size() != kColumns) {
        *fault = QStringLiteral("%1 Spalten statt %2").arg(fields.size()).arg(kColumns);
        return std::nullopt;
    }
    WhoisRow row;
    row.domain = QString::fromUtf8(fields[0]).trimmed().toLower();
    if (!isValidHostName(row.domain)) {
        *fault = QStringLiteral("keine Endung: „%1“").arg(row.domain);
        return std::nullopt;
    }
    const QByteArray protocol = fields[1].trimmed();
    if (protocol == "whois")
        row.protocol = WhoisRow::Whois;
    else if (protocol == "das")
        row.protocol = WhoisRow::Das;
    else {
        *fault = QStringLiteral("Protokoll weder whois noch das");
        return std::nullopt;
    }
    const QString server = QString::fromUtf8(fields[2]).trimmed();
    const qsizetype colon = server.lastIndexOf(QLatin1Char(':'));
    bool portOk = false;
    const uint port = colon > 0 ? server.mid(colon + 1).toUInt(&portOk) : 0;
    row.host = colon > 0 ? server.left(colon).toLower() : QString();
    if (row.host.startsWith(QLatin1Char('[')) && row.host.endsWith(QLatin1Char(']')))
        row.host = row.host.mid(1, row.host.size() - 2);
    const bool hostOk = !row.host.isEmpty() && (!QHostAddress(row.host).isNull() || isValidHostName(row.host));
    if (!hostOk || !portOk || port == 0 || port > 65535) {
        *fault = QStringLiteral("Server nicht in der Form host:port");
        return std::nullopt;
    }
    row.port = quint16(port);
    row.notRegisteredText = QString::fromUtf8(fields[3]).simplified();
    row.registeredText = QString::fromUtf8(fields[4]).simplified();
    if (row.notRegisteredText.isEmpty() || row.registeredText.isEmpty() ||
        row.notRegisteredText.startsWith(row.registeredText) || row.registeredText.startsWith(row.notRegisteredText)) {
        *fault = QStringLiteral("die Texte für frei und registriert fehlen oder beginnen gleich");
        return std::nullopt;
    }
    row.canary = QString::fromUtf8(fields[5]).trimmed().toLower();
    if (!isValidHostName(row.canary) ||
        !(row.canary == row.domain || row.canary.endsWith(QLatin1Char('.') + row.domain))) {
        *fault = QStringLiteral("Kontrollname nicht unter der Endung");
        return std::nullopt;
    }
    bool paceOk = false;
    row.pace = fields[6].trimmed().toDouble(&paceOk);
    if (!paceOk || !std::isfinite(row.pace) || row.pace <= 0 || row.pace > kMaxPace) {
        *fault = QStringLiteral("Takt nicht zwischen 0 und %1 pro Sekunde").arg(kMaxPace);
        return std::nullopt;
    }
    return row;
}

} // namespace

WhoisTable WhoisTable::builtIn()
{
    WhoisTable table;
    table.m_rows = {
        // nic.at answers .at over WHOIS at whois.nic.at ("With the WHOIS query, we provide ... technical data",
        // https://nic.at/en/how-at-works/faqs/domain-holder; "Single domain queries are available to the Internet
        // community free of charge", https://nic.at/en/my-at-domain/domain-search/whois-policy). nic.at documents
        // neither its answer texts nor a query limit: "% nothing found" and the RIPE-style "domain:" line are the
        // texts its server is seen to send, not documented ones; one query every 4 s, the pace for an undocumented
        // limit.
        {QStringLiteral("at"), WhoisRow::Whois, QStringLiteral("whois.nic.at"), 43, QStringLiteral("% nothing found"),
         QStringLiteral("domain:"), QStringLiteral("nic.at"), 0.25},
        // DNS Belgium's Domain Availability Service for .be: das.dns.be, TCP port 4343, the name with ".be" as the
        // query; the answer holds "RC:" (0 success, -1 internal error, -2 excessive querying, -3 address blocked) and
        // "Status: AVAILABLE" (free), "NOT AVAILABLE" (registered) or "NOT ALLOWED"; at most 50 queries a minute per
        // address, above it the address is blocked for the rest of the minute:
        // https://docs.dnsbelgium.be/be/general/whoisanddas.html. The page does not show the separator after
        // "Status:"; runs of white space compare as one space. One query every 2 s stays below the documented limit
        // even with the window and domfalke-cli asking at once.
        {QStringLiteral("be"), WhoisRow::Das, QStringLiteral("das.dns.be"), 4343, QStringLiteral("Status: AVAILABLE"),
         QStringLiteral("Status: NOT AVAILABLE"), QStringLiteral("dns.be"), 0.5},
        // NIC AG (http://www.nic.ag/instructions.htm) documents registration by e-mail template and a web domain
        // checker, no WHOIS texts or limits; IANA names whois.nic.ag as the WHOIS server of .ag, run by its back-end
        // operator. "NOT FOUND" and "Domain Name:" are not documented by the registry (texts reported for that
        // server): a different answer leaves names not confirmable, never free. One query every 4 s.
        {QStringLiteral("ag"), WhoisRow::Whois, QStringLiteral("whois.nic.ag"), 43, QStringLiteral("NOT FOUND"),
         QStringLiteral("Domain Name:"), QStringLiteral("nic.ag"), 0.25},
        // .ws: the registry's operator (Website.ws, Global Domains International, for SamoaNIC) names
        // whois.website.ws; no documentation of its answer texts or limits was found. "The queried object does not
        // exist:" (followed by the name) and "Domain Name:" are the texts that server is reported to send. One query
        // every 4 s.
        {QStringLiteral("ws"), WhoisRow::Whois, QStringLiteral("whois.website.ws"), 43,
         QStringLiteral("The queried object does not exist:"), QStringLiteral("Domain Name:"),
         QStringLiteral("website.ws"), 0.25},
    };
    return table;
}

std::optional<WhoisTable> WhoisTable::fromText(const QByteArray &text, QString *error)
{
    WhoisTable table;
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.trimmed().startsWith('#'))
            continue;
        QString fault;
        const std::optional<WhoisRow> row = readRow(line.split('\t'), &fault);
        if (row) {
            const bool twice = std::any_of(table.m_rows.cbegin(), table.m_rows.cend(),
                                           [&](const WhoisRow &other) { return other.domain == row->domain; });
            if (twice)
                fault = QStringLiteral("Endung „%1“ doppelt").arg(row->domain);
            else
                table.m_rows.append(*row);
        }
        if (!fault.isEmpty()) {
            if (error)
                *error = QStringLiteral("Zeile %1: %2").arg(i + 1).arg(fault);
            return std::nullopt;
        }
    }
    if (table.m_rows.isEmpty()) {
        if (error)
            *error = QStringLiteral("keine Zeile");
        return std::nullopt;
    }
    return table;
}

std::optional<WhoisTable> WhoisTable::fromFile(const QString &fileName, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    if (file.size() > kMaxFileBytes) {
        if (error)
            *error = QStringLiteral("zu groß");
        return std::nullopt;
    }
    return fromText(file.readAll(), error);
}

const WhoisRow *WhoisTable::rowFor(const QString &aceDomain) const
{
    const WhoisRow *best = nullptr;
    for (const WhoisRow &row : m_rows) {
        const bool matches = aceDomain.size() > row.domain.size() && aceDomain.endsWith(row.domain) &&
                             aceDomain.at(aceDomain.size() - row.domain.size() - 1) == QLatin1Char('.');
        if (matches && (!best || row.domain.size() > best->domain.size()))
            best = &row;
    }
    return best;
}

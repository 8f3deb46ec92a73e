#include "clioptions.h"

#include "caresresolver.h"
#include "wording.h"

namespace {

constexpr int kMaxJobs = 4096;
constexpr double kMaxRate = 1e6;

const QString kDefaultTlds = QStringLiteral(".com,.de,.net,.org");

bool takeValue(const QStringList &arguments, int *i, const QString &name, QString *value, QString *error)
{
    const QString &arg = arguments.at(*i);
    const QString prefix = name + QLatin1Char('=');
    if (arg.startsWith(prefix)) {
        *value = arg.mid(prefix.size());
        return true;
    }
    if (*i + 1 >= arguments.size()) {
        *error = QStringLiteral("Option %1 braucht einen Wert.").arg(name);
        return false;
    }
    *value = arguments.at(++*i);
    return true;
}

bool parseTlds(const QString &list, QStringList *tlds, QString *error)
{
    tlds->clear();
    for (const QString &raw : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString tld = raw.trimmed().toLower();
        if (tld.isEmpty())
            continue;
        if (!tld.startsWith(QLatin1Char('.')) || tld.size() < 2) {
            *error = QStringLiteral("--tld: '%1' ist keine Top-Level-Domain mit Punkt (zum Beispiel .de).").arg(raw);
            return false;
        }
        tlds->append(tld);
    }
    return true;
}

} // namespace

CliParseResult parseCliArguments(const QStringList &arguments, const QString &dnsServerVariable)
{
    CliParseResult result;
    CliOptions &options = result.options;
    const auto fail = [&result](const QString &message, bool usageHint) {
        result.error = message;
        if (usageHint)
            result.error += QStringLiteral("\nAufruf: domfalke-cli [Optionen] MUSTER (mehr mit --help)");
        result.exitCode = ExitRefused;
        return result;
    };
    QString error;
    QString typedPattern;
    QString tldList = kDefaultTlds;
    QString servers;
    bool classGiven = false;
    bool patternGiven = false;
    bool optionsEnded = false;

    for (int i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        const QString name = arg.section(QLatin1Char('='), 0, 0);
        if (optionsEnded || !arg.startsWith(QLatin1String("--"))) {
            if (!optionsEnded && arg == QLatin1String("-h")) {
                options.help = true;
                continue;
            }
            if (patternGiven)
                return fail(QStringLiteral("Nur ein Namensmuster erlaubt: '%1' ist zu viel.").arg(arg), true);
            typedPattern = arg;
            patternGiven = true;
        } else if (arg == QLatin1String("--")) {
            optionsEnded = true;
        } else if (arg == QLatin1String("--help")) {
            options.help = true;
        } else if (arg == QLatin1String("--version")) {
            options.version = true;
        } else if (arg == QLatin1String("--letters")) {
            options.request.useLetters = classGiven = true;
        } else if (arg == QLatin1String("--digits")) {
            options.request.useDigits = classGiven = true;
        } else if (arg == QLatin1String("--hyphen")) {
            options.request.useHyphen = classGiven = true;
        } else if (name == QLatin1String("--tld")) {
            if (!takeValue(arguments, &i, name, &tldList, &error))
                return fail(error, true);
        } else if (name == QLatin1String("--server")) {
            if (!takeValue(arguments, &i, name, &servers, &error))
                return fail(error, true);
            if (servers.trimmed().isEmpty())
                return fail(QStringLiteral("--server: leere Angabe."), true);
        } else if (name == QLatin1String("--jobs")) {
            QString value;
            if (!takeValue(arguments, &i, name, &value, &error))
                return fail(error, true);
            bool ok = false;
            options.jobs = value.toInt(&ok);
            if (!ok || options.jobs < 1 || options.jobs > kMaxJobs)
                return fail(QStringLiteral("--jobs: '%1' ist keine Zahl von 1 bis %2.").arg(value).arg(kMaxJobs), true);
        } else if (name == QLatin1String("--rate")) {
            QString value;
            if (!takeValue(arguments, &i, name, &value, &error))
                return fail(error, true);
            bool ok = false;
            options.rate = value.toDouble(&ok);
            if (!ok || !(options.rate > 0) || options.rate > kMaxRate)
                return fail(QStringLiteral("--rate: '%1' ist keine Zahl größer 0 (Fragen pro Sekunde).").arg(value),
                            true);
        } else if (name == QLatin1String("--format")) {
            QString value;
            if (!takeValue(arguments, &i, name, &value, &error))
                return fail(error, true);
            if (value == QLatin1String("text"))
                options.format = CliOptions::Format::Text;
            else if (value == QLatin1String("csv"))
                options.format = CliOptions::Format::Csv;
            else
                return fail(QStringLiteral("--format: '%1' ist weder text noch csv.").arg(value), true);
        } else {
            return fail(QStringLiteral("Unbekannte Option '%1'.").arg(arg), true);
        }
    }
    if (options.help || options.version)
        return result;
    if (!patternGiven)
        return fail(QStringLiteral("Kein Namensmuster angegeben."), true);
    if (!classGiven)
        options.request.useLetters = true;
    if (!parseTlds(tldList, &options.request.tlds, &error))
        return fail(error, true);

    // Checked exactly as the window checks it, with the window's messages.
    options.request.pattern = normalizePattern(typedPattern);
    const ValidationCode code = validateRequest(options.request);
    if (code != Valid)
        return fail(refusalMessage(options.request, code), false);

    const bool fromVariable = servers.isEmpty();
    const QString given = fromVariable ? dnsServerVariable : servers;
    if (!given.trimmed().isEmpty() &&
        !parseDnsServers(given, &options.caresServers, &error,
                         fromVariable ? QString::fromLatin1(kDnsServerVariable) : QString()))
        return fail(error, false);
    return result;
}
QString cliUsage()
{
    return QStringLiteral(
        "Usage: domfalke-cli [options] PATTERN\n"
        "Checks \"www.\" + name + domain for every name the pattern stands for (each \"?\" is one character)\n"
        "and prints one row per host name: host, verdict (free, taken, invalid, unanswered) and address.\n"
        "\n"
        "  --tld LIST         comma-separated top-level domains with their dot, checked in the order given\n"
        "                     (default .com,.de,.net,.org)\n"
        "  --letters --digits --hyphen\n"
        "                     what a \"?\" may become (default: letters only)\n"
        "  --jobs N           DNS questions in flight at most (default 256; the search starts at 16 and grows\n"
        "                     while the server copes; 1 = strictly one at a time)\n"
        "  --rate N           at most N DNS questions per second (default: no cap)\n"
        "  --server ADDR[:PORT][,...]\n"
        "                     DNS servers to ask instead of the system's (or DOMFALKE_DNS_SERVER)\n"
        "  --format text|csv  text (default): host, verdict and address separated by tabs;\n"
        "                     csv: header \"host,verdict,address\"\n"
        "  --help, --version\n"
        "\n"
        "Exit status: 0 search ran to its end, 1 DNS cannot be set up, 2 refused request or wrong options,\n"
        "3 the DNS server does not answer, 130 interrupted (Ctrl-C).\n");
}

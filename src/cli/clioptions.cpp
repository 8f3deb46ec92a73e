#include "clioptions.h"

#include "caresresolver.h"
#include "idn.h"
#include "idnrepertoire.h"
#include "nameentry.h"
#include "watchcommand.h"
#include "publicsuffix.h"
#include "wording.h"

namespace {

constexpr int kMaxJobs = 4096;
constexpr double kMaxRate = 1e6;

const QString kDefaultTlds = QStringLiteral(".com,.de,.net,.org");
const QString kUsageHint =
    QStringLiteral("\nAufruf: domfalke-cli [Optionen] MUSTER|DOMAIN | --names DATEI (mehr mit --help)");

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

} // namespace

bool parseTldList(const QString &list, QStringList *tlds, QString *error)
{
    tlds->clear();
    const auto add = [tlds](const QString &tld) {
        if (!tlds->contains(tld))
            tlds->append(tld);
    };
    for (const QString &raw : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString text = raw.trimmed();
        if (text.isEmpty())
            continue;
        if (text.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0) {
            for (const QString &tld : repertoireDomains())
                add(tld);
            continue;
        }
        const QString tld = normalizeDomain(text);
        if (tld.isEmpty()) {
            *error = QStringLiteral("--tld: '%1' ist keine Top-Level-Domain (zum Beispiel de, .de oder all).").arg(raw);
            return false;
        }
        // Only an ending under which registries give out names: "co.uk", not the name "example.com".
        if (!isPublicSuffix(toIdnHost(QStringLiteral("a") + tld).ace.mid(2))) {
            *error =
                QStringLiteral("--tld: '%1' ist keine Endung, unter der Domains vergeben werden, sondern selbst ein "
                               "Domainname (Endungen sind zum Beispiel de, co.uk oder all).")
                    .arg(raw.trimmed());
            return false;
        }
        add(tld);
    }
    return true;
}

QStringList verdictWords()
{
    return {QStringLiteral("free"), QStringLiteral("taken"), QStringLiteral("invalid"), QStringLiteral("unanswered"),
            QStringLiteral("unconfirmed")};
}

CliParseResult parseCliArguments(const QStringList &arguments, const QString &dnsServerVariable)
{
    CliParseResult result;
    CliOptions &options = result.options;
    const auto fail = [&result](const QString &message, bool usageHint) {
        result.error = message;
        if (usageHint)
            result.error += kUsageHint;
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
            if (options.watch != WatchAction::None) {
                options.watchNames << arg;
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
        } else if (arg == QLatin1String("--umlauts")) {
            // Beside the others: "m?ller" with --umlauts alone runs through a-z and the umlauts.
            options.request.useUmlauts = true;
        } else if (arg == QLatin1String("--quiet")) {
            options.quiet = true;
        } else if (arg == QLatin1String("--confirm")) {
            options.confirm = true;
        } else if (arg == QLatin1String("--count")) {
            options.count = true;
        } else if (arg == QLatin1String("--list")) {
            options.list = true;
        } else if (name == QLatin1String("--names")) {
            if (!takeValue(arguments, &i, name, &options.namesFile, &error))
                return fail(error, true);
            if (options.namesFile.isEmpty())
                return fail(QStringLiteral("--names: leere Angabe (eine Datei, oder - für die Standardeingabe)."),
                            true);
        } else if (name == QLatin1String("--watch")) {
            QString value;
            if (!takeValue(arguments, &i, name, &value, &error))
                return fail(error, true);
            if (!parseWatchAction(value, &options.watch))
                return fail(QStringLiteral("--watch: '%1' ist keines von add, remove, list, check.").arg(value), true);
            // Names given before --watch are its names.
            if (patternGiven)
                options.watchNames << std::exchange(typedPattern, QString());
            patternGiven = false;
        } else if (name == QLatin1String("--only")) {
            QString value;
            if (!takeValue(arguments, &i, name, &value, &error))
                return fail(error, true);
            options.only.clear();
            for (const QString &raw : value.split(QLatin1Char(','))) {
                const QString word = raw.trimmed().toLower();
                if (!verdictWords().contains(word))
                    return fail(QStringLiteral("--only: '%1' ist keines von %2.")
                                    .arg(raw, verdictWords().join(QStringLiteral(", "))),
                                true);
                if (!options.only.contains(word))
                    options.only << word;
            }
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
            else if (value == QLatin1String("json"))
                options.format = CliOptions::Format::Json;
            else if (value == QLatin1String("ndjson"))
                options.format = CliOptions::Format::Ndjson;
            else
                return fail(QStringLiteral("--format: '%1' ist keines von text, csv, json, ndjson.").arg(value), true);
        } else {
            return fail(QStringLiteral("Unbekannte Option '%1'.").arg(arg), true);
        }
    }
    if (options.help || options.version)
        return result;
    // The watch list asks DNS too (--server), but takes no pattern, domains or names list.
    if (options.watch != WatchAction::None) {
        QString problem = watchArgumentsProblem(options.watch, options.watchNames);
        if (problem.isEmpty() && !options.namesFile.isEmpty())
            problem = QStringLiteral("--watch und --names schließen sich aus.");
        if (!problem.isEmpty())
            return fail(problem, true);
        patternGiven = true; // the watched names stand in for the pattern in the search's checks below
    }
    const bool namesGiven = !options.namesFile.isEmpty();
    if (namesGiven && patternGiven)
        return fail(QStringLiteral("Namensmuster '%1' und --names schließen sich aus.").arg(typedPattern), true);
    if (!namesGiven && !patternGiven)
        return fail(QStringLiteral("Kein Namensmuster angegeben."), true);
    if (!classGiven)
        options.request.useLetters = true;
    if (options.count && options.list)
        return fail(QStringLiteral("--count und --list schließen sich aus."), true);
    if (!parseTldList(tldList, &options.request.tlds, &error))
        return fail(error, true);
    // A pattern meets this check among the window's others, in their order.
    if (namesGiven && options.request.tlds.isEmpty())
        return fail(refusalMessage(options.request, NoTldSelected), false);

    if (patternGiven && options.watch == WatchAction::None) {
        // Checked exactly as the window checks it, with the window's messages; a full domain as its own domain.
        const NameEntry entry = parseNameEntry(typedPattern, options.request);
        if (!entry.ok())
            return fail(entry.error, false);
        options.request = entry.request;
        if (!entry.checkedAs.isEmpty())
            result.notes.append(checkedAsNote(entry));
    }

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
        "Usage: domfalke-cli [options] PATTERN|DOMAIN\n"
        "  or:  domfalke-cli [options] --names FILE|-\n"
        "  or:  domfalke-cli [--format F] [--server S] --watch add|remove|list|check [NAME...]\n"
        "Checks \"www.\" + name + domain for every name a pattern stands for under every domain of --tld, or a\n"
        "full domain as it stands (\"kqab.de\", \"www.kqab.de\"), or every entry of a names list, and prints one\n"
        "row per host name in check order: host, verdict and address. A full domain below the domain one can\n"
        "register (\"shop.kqab.de\", \"www.shop.kqab.co.uk\") is checked as that one (\"kqab.de\", \"kqab.co.uk\",\n"
        "by the Public Suffix List), with a note on standard error.\n"
        "\n"
        "Patterns (the same in a names list and in the window):\n"
        "  ?                  one character of the classes below (--letters --digits --hyphen --umlauts)\n"
        "  [abc] [a-k] [a-f0-9]\n"
        "                     one of these characters, or of a range; a set may hold umlauts too, which fold\n"
        "                     as names fold (capital to small)\n"
        "  [^aeiou]           one character of the classes except these (with letters: a consonant)\n"
        "  {blau,gelb,rot}    one of these words (words may hold ? and sets, not braces; 1,000 words at most)\n"
        "Every other character stands for itself. The words turn slowest, then the ? and sets, the leftmost\n"
        "fastest. Examples: \"k[aeiou][^aeiou][aeiou]\" (525 names), \"{blau,rot}falke\", \"[a-f]??\".\n"
        "\n"
        "  --tld LIST         comma-separated top-level domains, with or without the dot, checked in the order\n"
        "                     given; endings under which names are registered (de, co.uk), not domain names;\n"
        "                     \"all\" for the 17 built-in ones (default .com,.de,.net,.org)\n"
        "  --names FILE       the names of a file, one per line (\"-\": standard input), read as the search goes:\n"
        "                     blank lines and lines starting with \"#\" are skipped; an entry without a dot is a name\n"
        "                     or pattern under every --tld domain, one with a dot a full domain under its own; a bad\n"
        "                     line is reported on standard error as \"Zeile N: ...\" and skipped\n"
        "  --letters --digits --hyphen --umlauts\n"
        "                     what a \"?\" may become: a-z, 0-9, \"-\" (default: letters only), and with\n"
        "                     --umlauts also the German umlauts and sharp s\n"
        "  --jobs N           DNS questions in flight at most (default 256; the search starts at 16 and grows\n"
        "                     while the server copes; 1 = strictly one at a time)\n"
        "  --rate N           at most N DNS questions per second (default: no cap)\n"
        "  --server ADDR[:PORT][,...]\n"
        "                     DNS servers to ask instead of the system's (or DOMFALKE_DNS_SERVER)\n"
        "  --confirm          ask the domain's registry about every name DNS calls free or cannot settle, before\n"
        "                     its row is printed (over RDAP; for .at, .ag and .ws over WHOIS, for .be over DNS\n"
        "                     Belgium's availability service): free (the registry does not know it), taken (it\n"
        "                     does), unconfirmed (DNS said free, no registry answer), unanswered (neither could\n"
        "                     tell)\n"
        "  --format text|csv|json|ndjson\n"
        "                     text (default): the name as written, verdict, address and the German note, by tabs;\n"
        "                     csv: header \"host,verdict,address,registry\"; json: one array of objects; ndjson:\n"
        "                     one object per line. The objects hold host (the ASCII form), verdict, address,\n"
        "                     registry, note (where there is one) and unicode (the name as written, for names\n"
        "                     with umlauts). registry: free (the registry does not know the name), registered,\n"
        "                     failed (asked, no usable answer), unchecked (never asked; every row without\n"
        "                     --confirm)\n"
        "  --only LIST        print only rows of these verdicts (comma-separated): free, taken, invalid,\n"
        "                     unanswered, unconfirmed\n"
        "  --count            print the number of host names the search would check, and end (no DNS)\n"
        "  --list             print the host names in check order, one per line, and end (no DNS)\n"
        "  --quiet            no progress line (shown on standard error only when that is a terminal)\n"
        "  --watch add NAME...  watch these domains (\"kqab.de\"); remove NAME...: stop watching them;\n"
        "                     list: one row per watched domain; check: ask DNS and the registry about every\n"
        "                     watched domain now and record its state. Rows: host, state (registered, expiring,\n"
        "                     free, unknown), status values, expiration date, last checked; csv header\n"
        "                     \"host,state,status,expires,checked\". The list is shared with the window\n"
        "  --help, --version\n"
        "\n"
        "Verdicts: free; taken; invalid (no valid domain name, never looked up); unanswered (no usable answer, or\n"
        "the domain or the DNS server answers every name); unconfirmed (with --confirm only).\n"
        "\n"
        "Exit status: 0 the search ran to its end, 1 DNS cannot be set up, 2 refused request, wrong options or a\n"
        "bad names line, 3 the DNS server does not answer, 130 interrupted (Ctrl-C; the rows filed until then are\n"
        "printed; with --confirm, those the registry answered with its answer, the rest unconfirmed). With --watch\n"
        "check: 4 when a watched domain became free since its previous check, else 0\n"
        "(1: the watch list or DNS cannot be set up).\n"
        "\n"
        "A daily check from cron (crontab -e; cron mails what the line prints):\n"
        "  17 7 * * *  domfalke-cli --watch check >/dev/null; [ $? -ne 4 ] || echo \"A watched domain is free.\"\n"
        "or as a systemd user timer, ~/.config/systemd/user/domfalke-watch.service:\n"
        "  [Service]\n"
        "  Type=oneshot\n"
        "  ExecStart=/usr/bin/domfalke-cli --watch check\n"
        "  SuccessExitStatus=4\n"
        "and ~/.config/systemd/user/domfalke-watch.timer:\n"
        "  [Timer]\n"
        "  OnCalendar=daily\n"
        "  Persistent=true\n"
        "  [Install]\n"
        "  WantedBy=timers.target\n"
        "then: systemctl --user enable --now domfalke-watch.timer\n");
}

#include "clioptions.h"

namespace {

constexpr int kMaxJobs = 4096;

const QString kDefaultTlds = QStringLiteral(".com,.de,.net,.org");

bool TakeValue(const QStringList &arguments, int *i, const QString &name, QString *value, QString *error)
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

bool ParseTlds(const QString &list, QStringList *tlds, QString *error)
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

bool ParseCliArguments(const QStringList &arguments, CliOptions *options, QString *error)
{
    QString tldList = kDefaultTlds;
    bool classGiven = false;
    bool patternGiven = false;
    bool optionsEnded = false;

    for (int i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        const QString name = arg.section(QLatin1Char('='), 0, 0);
        if (optionsEnded || !arg.startsWith(QLatin1String("--"))) {
            if (!optionsEnded && arg == QLatin1String("-h")) {
                options->help = true;
                continue;
            }
            if (patternGiven) {
                *error = QStringLiteral("Nur ein Namensmuster erlaubt: '%1' ist zu viel.").arg(arg);
                return false;
            }
            options->typedPattern = arg;
            patternGiven = true;
        } else if (arg == QLatin1String("--")) {
            optionsEnded = true;
        } else if (arg == QLatin1String("--help")) {
            options->help = true;
        } else if (arg == QLatin1String("--version")) {
            options->version = true;
        } else if (arg == QLatin1String("--letters")) {
            options->request.useLetters = classGiven = true;
        } else if (arg == QLatin1String("--digits")) {
            options->request.useDigits = classGiven = true;
        } else if (arg == QLatin1String("--hyphen")) {
            options->request.useHyphen = classGiven = true;
        } else if (name == QLatin1String("--tld")) {
            if (!TakeValue(arguments, &i, name, &tldList, error))
                return false;
        } else if (name == QLatin1String("--server")) {
            if (!TakeValue(arguments, &i, name, &options->servers, error))
                return false;
            if (options->servers.trimmed().isEmpty()) {
                *error = QStringLiteral("--server: leere Angabe.");
                return false;
            }
        } else if (name == QLatin1String("--jobs")) {
            QString value;
            if (!TakeValue(arguments, &i, name, &value, error))
                return false;
            bool ok = false;
            options->jobs = value.toInt(&ok);
            if (!ok || options->jobs < 1 || options->jobs > kMaxJobs) {
                *error = QStringLiteral("--jobs: '%1' ist keine Zahl von 1 bis %2.").arg(value).arg(kMaxJobs);
                return false;
            }
        } else if (name == QLatin1String("--format")) {
            QString value;
            if (!TakeValue(arguments, &i, name, &value, error))
                return false;
            if (value == QLatin1String("text")) {
                options->format = CliOptions::Format::Text;
            } else if (value == QLatin1String("csv")) {
                options->format = CliOptions::Format::Csv;
            } else {
                *error = QStringLiteral("--format: '%1' ist weder text noch csv.").arg(value);
                return false;
            }
        } else {
            *error = QStringLiteral("Unbekannte Option '%1'.").arg(arg);
            return false;
        }
    }
    if (options->help || options->version)
        return true;
    if (!patternGiven) {
        *error = QStringLiteral("Kein Namensmuster angegeben.");
        return false;
    }
    if (!classGiven)
        options->request.useLetters = true;
    if (!ParseTlds(tldList, &options->request.tlds, error))
        return false;
    return true;
}

QString CliUsage()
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
        "  --jobs N           lookups in flight at once (default 16; 1 = one at a time)\n"
        "  --server ADDR[:PORT][,...]\n"
        "                     DNS servers to ask instead of the system's (or DOMFALKE_DNS_SERVER)\n"
        "  --format text|csv  text (default): host, verdict and address separated by tabs;\n"
        "                     csv: header \"host,verdict,address\"\n"
        "  --help, --version\n"
        "\n"
        "Exit status: 0 search ran to its end, 2 refused request or wrong options, 130 interrupted (Ctrl-C).\n");
}

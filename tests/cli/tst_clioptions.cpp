#include "clioptions.h"
#include "expectedtexts.h"

#include <QTest>

namespace {

// The switches and lists of CliOptions beyond the request, as one text for the table: "names=FILE", "only=a,b",
// "quiet", "confirm", separated by spaces; empty for none.
QString extras(const CliOptions &options)
{
    QStringList parts;
    if (!options.namesFile.isEmpty())
        parts << "names=" + options.namesFile;
    if (!options.only.isEmpty())
        parts << "only=" + options.only.join(',');
    if (options.quiet)
        parts << "quiet";
    if (options.confirm)
        parts << "confirm";
    return parts.join(' ');
}

const QStringList kBuiltIn{".ag",   ".at", ".be",    ".biz", ".cc",  ".ch",     ".co.uk", ".com", ".de",
                           ".info", ".li", ".me.uk", ".net", ".org", ".org.uk", ".tv",    ".ws"};

} // namespace

class TestCliOptions final : public QObject
{
    Q_OBJECT

private slots:
    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
    void helpNamesEveryOption();
};

void TestCliOptions::accepted_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("variable"); // DOMFALKE_DNS_SERVER
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("tlds");
    QTest::addColumn<int>("classes"); // bit 0 letters, 1 digits, 2 hyphen, 3 umlauts
    QTest::addColumn<int>("jobs");
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("servers"); // c-ares' form
    QTest::addColumn<QString>("extras");  // see extras()
    QTest::addColumn<QString>("notes");   // the notes for stderr, joined by "|"

    const QStringList standard{".com", ".de", ".net", ".org"};
    const int text = int(CliOptions::Format::Text);
    QTest::newRow("pattern alone: letters, the four domains")
        << QStringList{"ab?"} << QString() << "ab?" << standard << 1 << 256 << 0.0 << text << QString() << QString()
        << QString();
    QTest::newRow("normalised like the window's field") << QStringList{"  WEB "} << QString() << "web" << standard << 1
                                                        << 256 << 0.0 << text << QString() << QString() << QString();
    QTest::newRow("classes replace the default")
        << QStringList{"--digits", "--hyphen", "a?c"} << QString() << "a?c" << standard << 6 << 256 << 0.0 << text
        << QString() << QString() << QString();
    QTest::newRow("umlauts beside the default letters")
        << QStringList{"--umlauts", "M?LLER"} << QString() << "m?ller" << standard << 9 << 256 << 0.0 << text
        << QString() << QString() << QString();
    QTest::newRow("umlauts beside digits")
        << QStringList{"--umlauts", "--digits", "m?ller"} << QString() << "m?ller" << standard << 10 << 256 << 0.0
        << text << QString() << QString() << QString();
    QTest::newRow("every option, values after '='")
        << QStringList{"--tld=.test,.CO.UK",      "--jobs=128", "--rate=50", "--format=csv", "--server=192.0.2.53",
                       "--only=free,Unconfirmed", "abc"}
        << QString() << "abc" << QStringList{".test", ".co.uk"} << 1 << 128 << 50.0 << int(CliOptions::Format::Csv)
        << "192.0.2.53:53"
        << "only=free,unconfirmed" << QString();
    QTest::newRow("values as the next argument")
        << QStringList{"--tld", ".de", "--jobs", "1", "--rate", "2.5", "--format", "json", "--only", "taken", "abc"}
        << QString() << "abc" << QStringList{".de"} << 1 << 1 << 2.5 << int(CliOptions::Format::Json) << QString()
        << "only=taken" << QString();
    QTest::newRow("switches") << QStringList{"--quiet", "--confirm", "--format", "ndjson", "abc"} << QString() << "abc"
                              << standard << 1 << 256 << 0.0 << int(CliOptions::Format::Ndjson) << QString()
                              << "quiet confirm" << QString();
    QTest::newRow("servers from the environment")
        << QStringList{"abc"} << "[::1]:5353,127.0.0.1"
        << "abc" << standard << 1 << 256 << 0.0 << text << "[::1]:5353,127.0.0.1:53" << QString() << QString();
    QTest::newRow("--server wins over the environment")
        << QStringList{"--server", "127.0.0.2:5300", "abc"} << "not a server"
        << "abc" << standard << 1 << 256 << 0.0 << text << "127.0.0.2:5300" << QString() << QString();
    QTest::newRow("after --, a dash is the pattern") << QStringList{"--", "-ab"} << QString() << "-ab" << standard << 1
                                                     << 256 << 0.0 << text << QString() << QString() << QString();

    QTest::newRow("domains without their dot, each once")
        << QStringList{"--tld", "com, DE,.com,co.uk", "abc"} << QString() << "abc"
        << QStringList{".com", ".de", ".co.uk"} << 1 << 256 << 0.0 << text << QString() << QString() << QString();
    QTest::newRow("all: the built-in domains") << QStringList{"--tld", "all", "abc"} << QString() << "abc" << kBuiltIn
                                               << 1 << 256 << 0.0 << text << QString() << QString() << QString();
    QTest::newRow("all and another") << QStringList{"--tld", "test,ALL,de", "abc"} << QString() << "abc"
                                     << QStringList{".test"} + kBuiltIn << 1 << 256 << 0.0 << text << QString()
                                     << QString() << QString();

    // A full domain is checked under its own domain alone, whatever --tld says.
    QTest::newRow("full domain") << QStringList{"--tld", "com", "kqab.de"} << QString() << "kqab" << QStringList{".de"}
                                 << 1 << 256 << 0.0 << text << QString() << QString() << QString();
    QTest::newRow("full domain as copied from a browser")
        << QStringList{"WWW.KqAb.co.UK."} << QString() << "kqab" << QStringList{".co.uk"} << 1 << 256 << 0.0 << text
        << QString() << QString() << QString();
    QTest::newRow("www is the name when nothing else is")
        << QStringList{"www.com"} << QString() << "www" << QStringList{".com"} << 1 << 256 << 0.0 << text << QString()
        << QString() << QString();
    QTest::newRow("full domain with umlauts") << QStringList{"Müller.de"} << QString() << "müller" << QStringList{".de"}
                                              << 1 << 256 << 0.0 << text << QString() << QString() << QString();
    QTest::newRow("full domain with a pattern") << QStringList{"kq?b.de"} << QString() << "kq?b" << QStringList{".de"}
                                                << 1 << 256 << 0.0 << text << QString() << QString() << QString();
    // Real domains may be short: the three-character minimum is a pattern's.
    QTest::newRow("full domain, two letters") << QStringList{"xy.de"} << QString() << "xy" << QStringList{".de"} << 1
                                              << 256 << 0.0 << text << QString() << QString() << QString();
    QTest::newRow("full domain, two letters after www")
        << QStringList{"www.xy.de"} << QString() << "xy" << QStringList{".de"} << 1 << 256 << 0.0 << text << QString()
        << QString() << QString();
    QTest::newRow("full domain, one letter") << QStringList{"A.de"} << QString() << "a" << QStringList{".de"} << 1
                                             << 256 << 0.0 << text << QString() << QString() << QString();

    // Below its registrable domain: the registrable one, with a note.
    QTest::newRow("subdomain: the registrable domain")
        << QStringList{"--tld", "com", "shop.kqab.de"} << QString() << "kqab" << QStringList{".de"} << 1 << 256 << 0.0
        << text << QString() << QString() << "shop.kqab.de wird als kqab.de geprüft";
    QTest::newRow("several levels under co.uk")
        << QStringList{"www.Shop.KqAb.co.uk"} << QString() << "kqab" << QStringList{".co.uk"} << 1 << 256 << 0.0 << text
        << QString() << QString() << "www.shop.kqab.co.uk wird als kqab.co.uk geprüft";
    QTest::newRow("subdomain with umlauts")
        << QStringList{"shop.Müller.de"} << QString() << "müller" << QStringList{".de"} << 1 << 256 << 0.0 << text
        << QString() << QString() << "shop.müller.de wird als müller.de geprüft";
    QTest::newRow("subdomain under a made-up domain")
        << QStringList{"a.kqab.test"} << QString() << "kqab" << QStringList{".test"} << 1 << 256 << 0.0 << text
        << QString() << QString() << "a.kqab.test wird als kqab.test geprüft";
    QTest::newRow("a private suffix is a name")
        << QStringList{"kqab.blogspot.com"} << QString() << "blogspot" << QStringList{".com"} << 1 << 256 << 0.0 << text
        << QString() << QString() << "kqab.blogspot.com wird als blogspot.com geprüft";
    QTest::newRow("--tld: a public suffix of two labels")
        << QStringList{"--tld", "org.uk,xn--55qx5d.cn", "abc"} << QString() << "abc"
        << QStringList{".org.uk", ".xn--55qx5d.cn"} << 1 << 256 << 0.0 << text << QString() << QString() << QString();

    QTest::newRow("names list: the domains and classes are its defaults")
        << QStringList{"--names", "list.txt", "--tld", "com,net", "--digits"} << QString() << QString()
        << QStringList{".com", ".net"} << 2 << 256 << 0.0 << text << QString() << "names=list.txt" << QString();
    QTest::newRow("names from standard input") << QStringList{"--names=-"} << QString() << QString() << standard << 1
                                               << 256 << 0.0 << text << QString() << "names=-" << QString();
}

void TestCliOptions::accepted()
{
    QFETCH(QStringList, args);
    QFETCH(QString, variable);
    const CliParseResult parsed = parseCliArguments(args, variable);
    QVERIFY2(parsed.ok(), qPrintable(parsed.error));
    QCOMPARE(parsed.exitCode, int(ExitCompleted));
    const CliOptions &options = parsed.options;
    QTEST(options.request.pattern, "pattern");
    QTEST(options.request.tlds, "tlds");
    QTEST(int(options.request.useLetters) | int(options.request.useDigits) << 1 | int(options.request.useHyphen) << 2 |
              int(options.request.useUmlauts) << 3,
          "classes");
    QTEST(options.jobs, "jobs");
    QTEST(options.rate, "rate");
    QTEST(int(options.format), "format");
    QTEST(options.caresServers, "servers");
    QTEST(extras(options), "extras");
    QTEST(parsed.notes.join('|'), "notes");
}

void TestCliOptions::refused_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("message"); // the start of the error
    QTest::addColumn<bool>("usageHint");  // wrong options get the one-line usage after the message

    QTest::newRow("too short") << QStringList{"  ab  "} << QString() << Expected::kTooShort << false;
    QTest::newRow("no top-level domain") << QStringList{"--tld", "", "abc"} << QString() << Expected::kNoTld << false;
    QTest::newRow("no top-level domain for a names list")
        << QStringList{"--tld", ",", "--names", "-"} << QString() << Expected::kNoTld << false;
    QTest::newRow("forbidden character") << QStringList{"ab_cd"} << QString() << Expected::forbidden("_") << false;
    QTest::newRow("no pattern") << QStringList{"--digits"} << QString() << "Kein Namensmuster angegeben." << true;
    QTest::newRow("two patterns") << QStringList{"abc", "def"} << QString() << "Nur ein Namensmuster erlaubt" << true;
    QTest::newRow("pattern and names list") << QStringList{"--names", "-", "abc"} << QString()
                                            << "Namensmuster 'abc' und --names schließen sich aus." << true;
    QTest::newRow("names without a file") << QStringList{"--names="} << QString() << "--names: leere Angabe" << true;
    QTest::newRow("unknown option") << QStringList{"--fast", "abc"} << QString() << "Unbekannte Option '--fast'."
                                    << true;
    QTest::newRow("jobs zero") << QStringList{"--jobs", "0", "abc"} << QString() << "--jobs: '0'" << true;
    QTest::newRow("jobs not a number") << QStringList{"--jobs=many", "abc"} << QString() << "--jobs: 'many'" << true;
    QTest::newRow("jobs missing") << QStringList{"abc", "--jobs"} << QString() << "Option --jobs braucht einen Wert."
                                  << true;
    QTest::newRow("rate zero") << QStringList{"--rate", "0", "abc"} << QString() << "--rate: '0'" << true;
    QTest::newRow("rate not a number") << QStringList{"--rate=fast", "abc"} << QString() << "--rate: 'fast'" << true;
    QTest::newRow("format") << QStringList{"--format=xml", "abc"} << QString() << "--format: 'xml'" << true;
    QTest::newRow("only: an unknown word") << QStringList{"--only", "free,maybe", "abc"} << QString()
                                           << "--only: 'maybe' ist keines von free, taken, invalid, unanswered, "
                                              "unconfirmed."
                                           << true;
    QTest::newRow("only: an empty word") << QStringList{"--only=free,", "abc"} << QString() << "--only: ''" << true;
    QTest::newRow("domain with a character no domain holds")
        << QStringList{"--tld", "de,c_m", "abc"} << QString() << "--tld: 'c_m' ist keine Top-Level-Domain" << true;
    QTest::newRow("domain with an empty label")
        << QStringList{"--tld", "co..uk", "abc"} << QString() << "--tld: 'co..uk'" << true;
    QTest::newRow("domain with a question mark")
        << QStringList{"--tld", "d?", "abc"} << QString() << "--tld: 'd?'" << true;
    QTest::newRow("full domain, pattern too short")
        << QStringList{"www.a?.de"} << QString() << Expected::kTooShort << false;
    QTest::newRow("full domain, '?' in the domain of a short name")
        << QStringList{"a.b?c"} << QString() << Expected::forbidden("?") << false;
    QTest::newRow("full domain without a name")
        << QStringList{"www..de"} << QString() << "'www..de' ist kein gültiger Domainname." << false;
    QTest::newRow("full domain, '?' in the domain")
        << QStringList{"kqab.d?"} << QString() << Expected::forbidden("?") << false;
    QTest::newRow("full domain, forbidden character in the domain")
        << QStringList{"kqab.d_e"} << QString() << Expected::forbidden("_") << false;
    QTest::newRow("full domain without a domain")
        << QStringList{"kqab."} << QString() << "'kqab.' ist kein gültiger Domainname." << false;
    QTest::newRow("full domain with an empty label")
        << QStringList{"kqab..de"} << QString() << "'kqab..de' ist kein gültiger Domainname." << false;
    QTest::newRow("--tld: a domain name, not an ending")
        << QStringList{"--tld", "de,example.com", "abc"} << QString()
        << "--tld: 'example.com' ist keine Endung, unter der Domains vergeben werden" << true;
    QTest::newRow("--tld: a private suffix")
        << QStringList{"--tld", "blogspot.com", "abc"} << QString() << "--tld: 'blogspot.com' ist keine Endung" << true;
    QTest::newRow("full domain that is a public suffix")
        << QStringList{"co.uk"} << QString() << "'co.uk' ist eine Endung, kein Domainname." << false;
    QTest::newRow("empty server") << QStringList{"--server=", "abc"} << QString() << "--server: leere Angabe." << true;
    QTest::newRow("malformed server") << QStringList{"--server", "dns.example", "abc"} << QString()
                                      << "Ungültige DNS-Server-Angabe 'dns.example':" << false;
    QTest::newRow("malformed server in the environment")
        << QStringList{"abc"} << "127.0.0.1:99999"
        << "Ungültige DNS-Server-Angabe '127.0.0.1:99999' in DOMFALKE_DNS_SERVER:" << false;
}

void TestCliOptions::refused()
{
    QFETCH(QStringList, args);
    QFETCH(QString, variable);
    QFETCH(QString, message);
    QFETCH(bool, usageHint);
    const CliParseResult parsed = parseCliArguments(args, variable);
    QVERIFY(!parsed.ok());
    QCOMPARE(parsed.exitCode, int(ExitRefused));
    QVERIFY2(parsed.error.startsWith(message), qPrintable(parsed.error));
    QCOMPARE(parsed.error.contains(QLatin1String("\nAufruf: domfalke-cli")), usageHint);
}

// The manual page is made from --help: every option the parser takes, every verdict word and every exit status must
// be there, in plain ASCII (help2man turns anything else into "?").
void TestCliOptions::helpNamesEveryOption()
{
    const QString help = cliUsage();
    for (const QChar ch : help)
        QVERIFY2(ch.unicode() < 0x80, qPrintable(QString(ch)));
    for (const char *option :
         {"--tld", "--names", "--letters", "--digits", "--hyphen", "--umlauts", "--jobs", "--rate", "--server",
          "--confirm", "--format", "--only", "--quiet", "--help", "--version", "--count", "--list"})
        QVERIFY2(help.contains(QLatin1String(option)), option);
    for (const QString &word : verdictWords())
        QVERIFY2(help.contains(word), qPrintable(word));
    for (const int status : {0, 1, 2, 3, 130})
        QVERIFY(help.contains(QString::number(status) + ' '));
}

QTEST_GUILESS_MAIN(TestCliOptions)
#include "tst_clioptions.moc"

#include "clioptions.h"
#include "expectedtexts.h"

#include <QTest>

class TestCliOptions final : public QObject
{
    Q_OBJECT

private slots:
    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
};

void TestCliOptions::accepted_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("variable"); // DOMFALKE_DNS_SERVER
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("tlds");
    QTest::addColumn<int>("classes"); // bit 0 letters, 1 digits, 2 hyphen
    QTest::addColumn<int>("jobs");
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("servers"); // c-ares' form

    const QStringList standard{".com", ".de", ".net", ".org"};
    QTest::newRow("pattern alone: letters, the four domains")
        << QStringList{"ab?"} << QString() << "ab?" << standard << 1 << 256 << 0.0 << int(CliOptions::Format::Text)
        << QString();
    QTest::newRow("normalised like the window's field") << QStringList{"  WEB "} << QString() << "web" << standard << 1
                                                        << 256 << 0.0 << int(CliOptions::Format::Text) << QString();
    QTest::newRow("classes replace the default")
        << QStringList{"--digits", "--hyphen", "a?c"} << QString() << "a?c" << standard << 6 << 256 << 0.0
        << int(CliOptions::Format::Text) << QString();
    QTest::newRow("every option, values after '='")
        << QStringList{"--tld=.test,.CO.UK", "--jobs=128", "--rate=50", "--format=csv", "--server=192.0.2.53", "abc"}
        << QString() << "abc" << QStringList{".test", ".co.uk"} << 1 << 128 << 50.0 << int(CliOptions::Format::Csv)
        << "192.0.2.53:53";
    QTest::newRow("values as the next argument")
        << QStringList{"--tld", ".de", "--jobs", "1", "--rate", "2.5", "--format", "text", "abc"} << QString() << "abc"
        << QStringList{".de"} << 1 << 1 << 2.5 << int(CliOptions::Format::Text) << QString();
    QTest::newRow("servers from the environment")
        << QStringList{"abc"} << "[::1]:5353,127.0.0.1"
        << "abc" << standard << 1 << 256 << 0.0 << int(CliOptions::Format::Text) << "[::1]:5353,127.0.0.1:53";
    QTest::newRow("--server wins over the environment")
        << QStringList{"--server", "127.0.0.2:5300", "abc"} << "not a server"
        << "abc" << standard << 1 << 256 << 0.0 << int(CliOptions::Format::Text) << "127.0.0.2:5300";
    QTest::newRow("after --, a dash is the pattern") << QStringList{"--", "-ab"} << QString() << "-ab" << standard << 1
                                                     << 256 << 0.0 << int(CliOptions::Format::Text) << QString();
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
    QTEST(int(options.request.useLetters) | int(options.request.useDigits) << 1 | int(options.request.useHyphen) << 2,
          "classes");
    QTEST(options.jobs, "jobs");
    QTEST(options.rate, "rate");
    QTEST(int(options.format), "format");
    QTEST(options.caresServers, "servers");
}

void TestCliOptions::refused_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("message"); // the start of the error
    QTest::addColumn<bool>("usageHint");  // wrong options get the one-line usage after the message

    QTest::newRow("too short") << QStringList{"  ab  "} << QString() << Expected::kTooShort << false;
    QTest::newRow("no top-level domain") << QStringList{"--tld", "", "abc"} << QString() << Expected::kNoTld << false;
    QTest::newRow("forbidden character") << QStringList{"ab_cd"} << QString() << Expected::forbidden("_") << false;
    QTest::newRow("no pattern") << QStringList{"--digits"} << QString() << "Kein Namensmuster angegeben." << true;
    QTest::newRow("two patterns") << QStringList{"abc", "def"} << QString() << "Nur ein Namensmuster erlaubt" << true;
    QTest::newRow("unknown option") << QStringList{"--fast", "abc"} << QString() << "Unbekannte Option '--fast'."
                                    << true;
    QTest::newRow("jobs zero") << QStringList{"--jobs", "0", "abc"} << QString() << "--jobs: '0'" << true;
    QTest::newRow("jobs not a number") << QStringList{"--jobs=many", "abc"} << QString() << "--jobs: 'many'" << true;
    QTest::newRow("jobs missing") << QStringList{"abc", "--jobs"} << QString() << "Option --jobs braucht einen Wert."
                                  << true;
    QTest::newRow("rate zero") << QStringList{"--rate", "0", "abc"} << QString() << "--rate: '0'" << true;
    QTest::newRow("rate not a number") << QStringList{"--rate=fast", "abc"} << QString() << "--rate: 'fast'" << true;
    QTest::newRow("format") << QStringList{"--format=xml", "abc"} << QString() << "--format: 'xml'" << true;
    QTest::newRow("domain without dot") << QStringList{"--tld", "de", "abc"} << QString() << "--tld: 'de'" << true;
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

QTEST_GUILESS_MAIN(TestCliOptions)
#include "tst_clioptions.moc"

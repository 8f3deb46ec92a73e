#include "clirun.h"
#include "dnsmasqprocess.h"
#include "dnsresponder.h"
#include "lyingdnsproxy.h"
#include "ownloopback.h"

#include <QProcess>
#include <QTest>

#include <csignal>

namespace {

const QStringList kRecords{
    "--host-record=www.ab0.test,192.0.2.1",
    "--host-record=www.ab1.test,2001:db8::1",
    "--txt-record=www.ab2.test,kein A",
    "--host-record=www.ab3.test,198.51.100.3,2001:db8::3",
    // Registered without "www", and a registered name for control.
    "--host-record=abc.test,192.0.2.20",
    "--host-record=www.abd.test,192.0.2.21",
    // A domain that answers every name, and one name in it with its own address.
    "--address=/xy/198.51.100.77",
    "--address=/www.own.xy/198.51.100.5",
};
// Unknown names under these are NXDOMAIN; ".example" stays refused (no upstream). ".com" and ".invalid" answer the
// search's probes.
const QStringList kLocalZones{"--local=/test/", "--local=/xy/", "--local=/com/", "--local=/invalid/"};
const QString kRedirectionWarning = QStringLiteral("Ihr DNS-Server beantwortet auch Namen, die es nicht gibt "
                                                   "(DNS-Umleitung). Namen, die dorthin zeigen, werden nicht als "
                                                   "belegt gewertet.\n");

} // namespace

class TestCli final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void csvRows();
    void textRowsFromEnvironment();
    void bareDomainsWildcardsAndLies_data();
    void bareDomainsWildcardsAndLies();
    void unanswered_data();
    void unanswered();
    void refusals_data();
    void refusals();
    void interrupt();

private:
    DnsmasqProcess m_dns{kOwnLoopback};
};

void TestCli::initTestCase()
{
    if (DnsmasqProcess::program().isEmpty())
        QSKIP("dnsmasq is not installed");
    QString error;
    QVERIFY2(m_dns.start(kLocalZones + kRecords, &error), qPrintable(error));
}

void TestCli::csvRows()
{
    // Every verdict in one run, in check order: candidates ab0 ... ab9, ab- ; per candidate .test then .example
    // (which the server refuses: it has no upstream).
    // One try per question (resolv.conf's "attempts:1"): the refusals need not wait for the patience of a search.
    QProcessEnvironment env = cleanCliEnvironment();
    env.insert("RES_OPTIONS", "attempts:1");
    const CliResult result = runCli({"--format", "csv", "--server", m_dns.server(), "--tld", ".test,.EXAMPLE",
                                     "--digits", "--hyphen", "--jobs", "3", "AB?"},
                                    env);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.err, QString());
    QStringList expected{
        "host,verdict,address",           "www.ab0.test,taken,192.0.2.1",    "www.ab0.example,unanswered,",
        "www.ab1.test,taken,2001:db8::1", "www.ab1.example,unanswered,",     "www.ab2.test,taken,",
        "www.ab2.example,unanswered,",    "www.ab3.test,taken,198.51.100.3", "www.ab3.example,unanswered,"};
    for (int digit = 4; digit <= 9; ++digit)
        expected << QString("www.ab%1.test,free,").arg(digit) << QString("www.ab%1.example,unanswered,").arg(digit);
    expected << "www.ab-.test,invalid,"
             << "www.ab-.example,invalid,";
    QCOMPARE(result.out.split('\n'), expected + QStringList{""});
}

void TestCli::textRowsFromEnvironment()
{
    QProcessEnvironment env = cleanCliEnvironment();
    env.insert("DOMFALKE_DNS_SERVER", m_dns.server());
    const CliResult result = runCli({"--tld", ".test", " Ab0 "}, env);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, "www.ab0.test\ttaken\t192.0.2.1\n");
    // No progress line: stderr is no terminal here.
    QCOMPARE(result.err, QString());
}

void TestCli::bareDomainsWildcardsAndLies_data()
{
    QTest::addColumn<bool>("lying"); // through a proxy that turns "no such name" into 203.0.113.66
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("tlds");
    QTest::addColumn<QString>("rows");

    QTest::newRow("registered without www") << false << "abc"
                                            << ".test"
                                            << "www.abc.test,taken,\n";
    QTest::newRow("free") << false << "xyz"
                          << ".test"
                          << "www.xyz.test,free,\n";
    QTest::newRow("wildcard domain, normal domain beside it") << false << "xyz"
                                                              << ".xy,.test"
                                                              << "www.xyz.xy,unanswered,\nwww.xyz.test,free,\n";
    QTest::newRow("wildcard domain, a name with its own address") << false << "own"
                                                                  << ".xy"
                                                                  << "www.own.xy,taken,198.51.100.5\n";
    QTest::newRow("lying resolver") << true << "xyz"
                                    << ".test"
                                    << "www.xyz.test,unanswered,\n";
    QTest::newRow("lying resolver, taken name") << true << "abd"
                                                << ".test"
                                                << "www.abd.test,taken,192.0.2.21\n";
    QTest::newRow("lying resolver, registered without www") << true << "abc"
                                                            << ".test"
                                                            << "www.abc.test,taken,\n";
    QTest::newRow("lying resolver and a wildcard domain")
        << true << "own"
        << ".xy,.test"
        << "www.own.xy,taken,198.51.100.5\nwww.own.test,unanswered,\n";
}

void TestCli::bareDomainsWildcardsAndLies()
{
    QFETCH(bool, lying);
    QFETCH(QString, pattern);
    QFETCH(QString, tlds);
    QFETCH(QString, rows);

    LyingDnsProxy proxy(kOwnLoopback, m_dns.port(), "203.0.113.66");
    QVERIFY(proxy.isListening());
    const QString server = lying ? proxy.server() : m_dns.server();
    const CliResult result =
        runCli({"--format", "csv", "--server", server, "--tld", tlds, "--jobs", "2", pattern}, cleanCliEnvironment());
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, "host,verdict,address\n" + rows);
    QCOMPARE(result.err, lying ? kRedirectionWarning : QString());
    if (lying)
        QVERIFY(proxy.invented() > 0);
}

void TestCli::unanswered_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("refused") << int(DnsResponder::Behaviour::Refused);
    QTest::newRow("server failure") << int(DnsResponder::Behaviour::ServerFailure);
    QTest::newRow("silent") << int(DnsResponder::Behaviour::Silent);
}

void TestCli::unanswered()
{
    // A lookup that got no usable answer is never reported as free. resolv.conf's options, given here through
    // RES_OPTIONS, shorten the wait for the silent server.
    QFETCH(int, mode);
    DnsResponder fake{kOwnLoopback, DnsResponder::Behaviour(mode)};
    QVERIFY(fake.isListening());
    QProcessEnvironment env = cleanCliEnvironment();
    env.insert("RES_OPTIONS", "timeout:1 attempts:1");
    const CliResult result = runCli({"--format", "csv", "--server", fake.server(), "--tld", ".test", "abc"}, env);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, "host,verdict,address\nwww.abc.test,unanswered,\n");
    QVERIFY(fake.queries() >= 1);
}

void TestCli::refusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message"); // the start of stderr

    QTest::newRow("too short") << QStringList{"  ab  "}
                               << "Bitte geben Sie mindestens 3 Zeichen für den Namen bzw. das Namensmuster an.\n";
    QTest::newRow("no top-level domain")
        << QStringList{"--tld", "", "abc"}
        << "Bitte wählen Sie zumindest eine Top-Level-Domain (zum Beispiel '.DE') aus.\n";
    QTest::newRow("forbidden character") << QStringList{"ab.cd"}
                                         << "Das Zeichen '.' ist in Domainnamen nicht erlaubt.\n";
    QTest::newRow("no pattern") << QStringList{"--digits"} << "Kein Namensmuster angegeben.";
    QTest::newRow("two patterns") << QStringList{"abc", "def"} << "Nur ein Namensmuster erlaubt";
    QTest::newRow("unknown option") << QStringList{"--fast", "abc"} << "Unbekannte Option '--fast'.";
    QTest::newRow("jobs zero") << QStringList{"--jobs", "0", "abc"} << "--jobs: '0'";
    QTest::newRow("jobs missing") << QStringList{"abc", "--jobs"} << "Option --jobs braucht einen Wert.";
    QTest::newRow("format") << QStringList{"--format=xml", "abc"} << "--format: 'xml'";
    QTest::newRow("domain without dot") << QStringList{"--tld", "de", "abc"} << "--tld: 'de'";
    QTest::newRow("server") << QStringList{"--server", "dns.example", "abc"}
                            << "Ungültige DNS-Server-Angabe 'dns.example'";
}

void TestCli::refusals()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    const CliResult result = runCli(args, cleanCliEnvironment());
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(result.err.startsWith(message), qPrintable(result.err));
    QCOMPARE(result.out, QString());
}

void TestCli::interrupt()
{
    // Ctrl-C in the middle of a long search: exit status 130, and the rows filed so far are all printed, in check
    // order, each complete.
    QProcess process;
    process.setProcessEnvironment(cleanCliEnvironment());
    process.start(DOMFALKE_CLI, {"--server", m_dns.server(), "--tld", ".test", "--jobs", "1", "ab???"});
    QVERIFY(process.waitForStarted(5000));
    QByteArray out;
    while (out.count('\n') < 3 && process.waitForReadyRead(5000))
        out += process.readAllStandardOutput();
    QVERIFY(out.count('\n') >= 3);
    ::kill(pid_t(process.processId()), SIGINT);
    QVERIFY(process.waitForFinished(5000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 130);
    out += process.readAllStandardOutput();

    QVERIFY(out.endsWith('\n'));
    const QStringList rows = QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts);
    QVERIFY(rows.size() < 26 * 26 * 26);
    const QString letters = "abcdefghijklmnopqrstuvwxyz";
    for (int i = 0; i < rows.size(); ++i) {
        const QString host =
            QString("www.ab%1%2%3.test").arg(letters.at(i % 26), letters.at(i / 26 % 26), letters.at(i / 676));
        QCOMPARE(rows.at(i), host + "\tfree\t");
    }
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"

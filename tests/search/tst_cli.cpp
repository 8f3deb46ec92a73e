#include "clirun.h"
#include "dnsmasqprocess.h"
#include "dnsresponder.h"
#include "expectedtexts.h"
#include "loopbackudpsocket.h"
#include "lyingdnsproxy.h"
#include "ownloopback.h"
#include "rdaptestserver.h"
#include "whoistestserver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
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
    // Names lists, full domains and names with umlauts (as DNS knows them: in their ASCII form).
    "--host-record=www.kqab.net,192.0.2.30",
    "--host-record=www.kqcd.de,192.0.2.31",
    "--host-record=www.xy.de,192.0.2.32",
    "--host-record=www.xn--mller-kva.de,203.0.113.40",
    "--host-record=www.xn--strae-oqa.de,203.0.113.41",
    // .at, whose registry answers over WHOIS.
    "--host-record=www.kq2.at,192.0.2.50",
};
// Unknown names under these are NXDOMAIN; ".example" stays refused (no upstream). ".com" and ".invalid" answer the
// search's probes.
const QStringList kLocalZones{"--local=/test/", "--local=/xy/", "--local=/com/", "--local=/invalid/",
                              "--local=/net/",  "--local=/de/", "--local=/uk/",  "--local=/at/"};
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
    void serverNotAnswering_data();
    void serverNotAnswering();
    void refusals_data();
    void refusals();
    void namesAndDomains_data();
    void namesAndDomains();
    void jsonArray();
    void umlauts_data();
    void umlauts();
    void umlautsWithoutQuestion();
    void umlautClass();
    void confirm();
    void confirmInterrupted();
    void confirmWithARefusedLine();
    void confirmOverWhois_data();
    void confirmOverWhois();
    void confirmAgainstABaseThatDeniesEverything();
    void interrupt_data();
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
    QStringList expected{"host,verdict,address,registry",         "www.ab0.test,taken,192.0.2.1,unchecked",
                         "www.ab0.example,unanswered,,unchecked", "www.ab1.test,taken,2001:db8::1,unchecked",
                         "www.ab1.example,unanswered,,unchecked", "www.ab2.test,taken,,unchecked",
                         "www.ab2.example,unanswered,,unchecked", "www.ab3.test,taken,198.51.100.3,unchecked",
                         "www.ab3.example,unanswered,,unchecked"};
    for (int digit = 4; digit <= 9; ++digit)
        expected << QString("www.ab%1.test,free,,unchecked").arg(digit)
                 << QString("www.ab%1.example,unanswered,,unchecked").arg(digit);
    expected << "www.ab-.test,invalid,,unchecked"
             << "www.ab-.example,invalid,,unchecked";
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
                                            << "www.abc.test,taken,,unchecked\n";
    QTest::newRow("free") << false << "xyz"
                          << ".test"
                          << "www.xyz.test,free,,unchecked\n";
    QTest::newRow("wildcard domain, normal domain beside it")
        << false << "xyz"
        << ".xy,.test"
        << "www.xyz.xy,unanswered,,unchecked\nwww.xyz.test,free,,unchecked\n";
    QTest::newRow("wildcard domain, a name with its own address") << false << "own"
                                                                  << ".xy"
                                                                  << "www.own.xy,taken,198.51.100.5,unchecked\n";
    QTest::newRow("lying resolver") << true << "xyz"
                                    << ".test"
                                    << "www.xyz.test,unanswered,,unchecked\n";
    QTest::newRow("lying resolver, taken name") << true << "abd"
                                                << ".test"
                                                << "www.abd.test,taken,192.0.2.21,unchecked\n";
    QTest::newRow("lying resolver, registered without www") << true << "abc"
                                                            << ".test"
                                                            << "www.abc.test,taken,,unchecked\n";
    QTest::newRow("lying resolver and a wildcard domain")
        << true << "own"
        << ".xy,.test"
        << "www.own.xy,taken,198.51.100.5,unchecked\nwww.own.test,unanswered,,unchecked\n";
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
    QCOMPARE(result.out, "host,verdict,address,registry\n" + rows);
    QCOMPARE(result.err, lying ? kRedirectionWarning : QString());
    if (lying)
        QVERIFY(proxy.invented() > 0);
}

void TestCli::serverNotAnswering_data()
{
    // The server (a closed port, or a responder that drops or refuses every question), and the arguments: 1, 4 and
    // 100 host names.
    QTest::addColumn<QString>("server");
    QTest::addColumn<QStringList>("args");
    const QStringList one{"--tld", ".test", "abc"};
    const QStringList four{"--tld", ".test,.com,.net,.org", "abc"};
    const QStringList hundred{"--tld", ".test", "--digits", "ab??"};
    for (const char *server : {"closed", "silent"}) {
        QTest::addRow("%s, 1 name", server) << server << one;
        QTest::addRow("%s, 4 names", server) << server << four;
        QTest::addRow("%s, 100 names", server) << server << hundred;
    }
    QTest::newRow("refused, 1 name") << "refused" << one;
    QTest::newRow("server failure, 4 names") << "servfail" << four;
}

void TestCli::serverNotAnswering()
{
    // A search without a single usable answer from its server says so and ends with exit status 3, whatever the
    // number of names; a name without a usable answer is never free. resolv.conf's options, given here through
    // RES_OPTIONS, shorten the wait.
    QFETCH(QString, server);
    QFETCH(QStringList, args);
    std::unique_ptr<DnsResponder> responder;
    QString address = closedServer(kOwnLoopback);
    if (server != "closed") {
        const DnsResponder::Behaviour behaviour = server == "silent"    ? DnsResponder::Behaviour::Silent
                                                  : server == "refused" ? DnsResponder::Behaviour::Refused
                                                                        : DnsResponder::Behaviour::ServerFailure;
        responder = std::make_unique<DnsResponder>(kOwnLoopback, behaviour);
        QVERIFY(responder->isListening());
        address = responder->server();
    }
    QProcessEnvironment env = cleanCliEnvironment();
    env.insert("RES_OPTIONS", "timeout:1 attempts:1");
    const CliResult result = runCli(QStringList{"--format", "csv", "--server", address} + args, env);
    const QString problem = notAnsweredProblem(result, Expected::kServerNotAnswering);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    if (responder)
        QVERIFY(responder->queries() >= 1);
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
    QTest::newRow("forbidden character") << QStringList{"ab_cd"}
                                         << "Das Zeichen '_' ist in Domainnamen nicht erlaubt.\n";
    QTest::newRow("full domain, pattern too short")
        << QStringList{"www.a?.de"} << "Bitte geben Sie mindestens 3 Zeichen für den Namen bzw. das Namensmuster an.\n";
    QTest::newRow("full domain, '?' in its domain") << QStringList{"a.b?c"}
                                                    << "Das Zeichen '?' ist in Domainnamen nicht erlaubt.\n";
    QTest::newRow("pattern and names list")
        << QStringList{"--names", "-", "abc"} << "Namensmuster 'abc' und --names schließen sich aus.";
    QTest::newRow("names list missing") << QStringList{"--names", "/nonexistent/names"}
                                        << "--names: '/nonexistent/names' kann nicht gelesen werden: Datei nicht "
                                           "gefunden.\n";
    QTest::newRow("no pattern") << QStringList{"--digits"} << "Kein Namensmuster angegeben.";
    QTest::newRow("two patterns") << QStringList{"abc", "def"} << "Nur ein Namensmuster erlaubt";
    QTest::newRow("unknown option") << QStringList{"--fast", "abc"} << "Unbekannte Option '--fast'.";
    QTest::newRow("jobs zero") << QStringList{"--jobs", "0", "abc"} << "--jobs: '0'";
    QTest::newRow("jobs missing") << QStringList{"abc", "--jobs"} << "Option --jobs braucht einen Wert.";
    QTest::newRow("format") << QStringList{"--format=xml", "abc"} << "--format: 'xml'";
    QTest::newRow("not a domain") << QStringList{"--tld", "d_e", "abc"} << "--tld: 'd_e'";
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

void TestCli::namesAndDomains_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input"); // standard input
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("names from standard input, ndjson")
        << QStringList{"--names", "-", "--tld", "com,net", "--format", "ndjson"} << QByteArray("kqab\n# c\n\nkqcd.de\n")
        << "{\"host\":\"www.kqab.com\",\"verdict\":\"free\",\"address\":\"\",\"registry\":\"unchecked\"}\n"
           "{\"host\":\"www.kqab.net\",\"verdict\":\"taken\",\"address\":\"192.0.2.30\",\"registry\":\"unchecked\"}\n"
           "{\"host\":\"www.kqcd.de\",\"verdict\":\"taken\",\"address\":\"192.0.2.31\",\"registry\":\"unchecked\"}\n"
        << QString() << 0;
    QTest::newRow("bad lines: reported with their numbers, the rest checked, exit status 2")
        << QStringList{"--names", "-", "--tld", "net", "--format", "csv"} << QByteArray("ab\nKQAB\nkq_b\nwww.KQCD.de.")
        << "host,verdict,address,registry\nwww.kqab.net,taken,192.0.2.30,unchecked\nwww.kqcd.de,taken,192.0.2.31,"
           "unchecked\n"
        << "Zeile 1: Bitte geben Sie mindestens 3 Zeichen für den Namen bzw. das Namensmuster an.\n"
           "Zeile 3: Das Zeichen '_' ist in Domainnamen nicht erlaubt.\n"
        << 2;
    QTest::newRow("nothing but bad lines") << QStringList{"--names", "-"} << QByteArray("ab\n") << QString()
                                           << "Zeile 1: Bitte geben Sie mindestens 3 Zeichen für den Namen bzw. das "
                                              "Namensmuster an.\n"
                                           << 2;
    QTest::newRow("short real domains are checked; a short pattern is not")
        << QStringList{"--names", "-", "--format", "csv"} << QByteArray("xy.de\nwww.a.de\na?.de\n")
        << "host,verdict,address,registry\nwww.xy.de,taken,192.0.2.32,unchecked\nwww.a.de,free,,unchecked\n"
        << "Zeile 3: Bitte geben Sie mindestens 3 Zeichen für den Namen bzw. das Namensmuster an.\n" << 2;
    QTest::newRow("a two-letter domain as the argument")
        << QStringList{"www.xy.de"} << QByteArray() << "www.xy.de\ttaken\t192.0.2.32\n" << QString() << 0;
    QTest::newRow("a full domain as the argument, whatever --tld says")
        << QStringList{"--tld", "com", "www.KQCD.de"} << QByteArray() << "www.kqcd.de\ttaken\t192.0.2.31\n"
        << QString() << 0;
    QTest::newRow("--only") << QStringList{"--tld", "com,net", "--only", "taken", "kqab"} << QByteArray()
                            << "www.kqab.net\ttaken\t192.0.2.30\n"
                            << QString() << 0;
}

void TestCli::namesAndDomains()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    const CliResult result = runCli(args + QStringList{"--server", m_dns.server()}, cleanCliEnvironment(), input);
    QTEST(result.out, "out");
    QTEST(result.err, "err");
    QTEST(result.exitCode, "exitCode");
}

void TestCli::jsonArray()
{
    const CliResult result =
        runCli({"--tld", "de", "--format", "json", "--server", m_dns.server(), "kq??"}, cleanCliEnvironment());
    QCOMPARE(result.exitCode, 0);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(result.out.toUtf8(), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonArray rows = document.array();
    QCOMPARE(rows.size(), 676);
    QCOMPARE(rows.first().toObject(),
             QJsonObject({{"host", "www.kqaa.de"}, {"verdict", "free"}, {"address", ""}, {"registry", "unchecked"}}));
    QCOMPARE(
        rows.at(2 + 3 * 26).toObject(),
        QJsonObject(
            {{"host", "www.kqcd.de"}, {"verdict", "taken"}, {"address", "192.0.2.31"}, {"registry", "unchecked"}}));
    QCOMPARE(rows.last().toObject().value("host"), "www.kqzz.de");
}

void TestCli::umlauts_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("out");

    QTest::newRow("text shows the name as written")
        << QStringList{"--tld", "de", "MÜLLER"} << "www.müller.de\ttaken\t203.0.113.40\n";
    QTest::newRow("csv: the ASCII form")
        << QStringList{"--tld", "de", "--format", "csv", "straße"}
        << "host,verdict,address,registry\nwww.xn--strae-oqa.de,taken,203.0.113.41,unchecked\n";
    QTest::newRow("ndjson: the ASCII form and the name as written")
        << QStringList{"--tld", "de,co.uk", "--format", "ndjson", "müller"}
        << "{\"host\":\"www.xn--mller-kva.de\",\"verdict\":\"taken\",\"address\":\"203.0.113.40\",\"registry\":"
           "\"unchecked\","
           "\"unicode\":\"www.müller.de\"}\n"
           "{\"host\":\"www.xn--mller-kva.co.uk\",\"verdict\":\"invalid\",\"address\":\"\",\"registry\":\"unchecked\","
           "\"note\":\"ungültig\","
           "\"unicode\":\"www.müller.co.uk\"}\n";
    QTest::newRow("a full domain with umlauts") << QStringList{"straße.de"} << "www.straße.de\ttaken\t203.0.113.41\n";
}

void TestCli::umlauts()
{
    QFETCH(QStringList, args);
    const CliResult result = runCli(args + QStringList{"--server", m_dns.server()}, cleanCliEnvironment());
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.err, QString());
    QTEST(result.out, "out");
}

// A name whose letters its domain's registry does not accept is invalid before anything is asked: not even the
// probes go out.
void TestCli::umlautsWithoutQuestion()
{
    DnsResponder counting{kOwnLoopback, DnsResponder::Behaviour::NoSuchName};
    QVERIFY(counting.isListening());
    const CliResult result = runCli({"--tld", "co.uk", "--server", counting.server(), "müller"}, cleanCliEnvironment());
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, "www.müller.co.uk\tinvalid\t\tungültig\n");
    QCOMPARE(counting.queries(), 0);
}

void TestCli::umlautClass()
{
    const CliResult result = runCli(
        {"--tld", "de", "--umlauts", "--format", "csv", "--server", m_dns.server(), "m?ller"}, cleanCliEnvironment());
    QCOMPARE(result.exitCode, 0);
    const QStringList rows = result.out.split('\n', Qt::SkipEmptyParts).mid(1);
    QCOMPARE(rows.size(), 30);
    QCOMPARE(rows.first(), "www.maller.de,free,,unchecked");
    QCOMPARE(rows.filter(",taken,"), QStringList{"www.xn--mller-kva.de,taken,203.0.113.40,unchecked"});
    QCOMPARE(rows.last(), "www.xn--mller-lqa.de,free,,unchecked"); // mßller
}

namespace {

// The registry check's environment: the bootstrap names only the server for ".test" (nothing reaches the Internet),
// or for the suffixes given.
QProcessEnvironment confirmEnvironment(const QTemporaryDir &folder, const RdapTestServer &registry,
                                       const QStringList &suffixes = {"test"})
{
    QProcessEnvironment env = cleanCliEnvironment();
    env.insert("DOMFALKE_RDAP_BOOTSTRAP", registry.writeBootstrap(folder.path(), suffixes));
    env.insert("XDG_CACHE_HOME", folder.filePath("cache"));
    return env;
}

} // namespace

void TestCli::confirm()
{
    RdapTestServer registry{QHostAddress(QString(kOwnLoopback))};
    QVERIFY(registry.isListening());
    registry.script("/domain/kqheld.test", {RdapTestServer::Answer::domain("kqheld.test", {"client hold"})});
    registry.script("/domain/kqfail.test", {RdapTestServer::Answer::withStatus(500)});
    QTemporaryDir folder;
    QVERIFY(folder.isValid());

    // Check order: free and unknown to the registry; free in DNS but registered; taken in DNS (never asked); free,
    // but the registry fails; a wildcard domain without a registry service; registered without "www" (never asked).
    const CliResult result = runCli({"--names", "-", "--confirm", "--format", "ndjson", "--server", m_dns.server()},
                                    confirmEnvironment(folder, registry),
                                    "kqfree.test\nkqheld.test\nab0.test\nkqfail.test\nkqab.xy\nabc.test\n");
    QCOMPARE(result.err, QString());
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(
        result.out.split('\n'),
        QStringList(
            {R"({"host":"www.kqfree.test","verdict":"free","address":"","registry":"free"})",
             R"({"host":"www.kqheld.test","verdict":"taken","address":"","registry":"registered",)"
             R"("note":"registriert, nicht im DNS"})",
             R"({"host":"www.ab0.test","verdict":"taken","address":"192.0.2.1","registry":"unchecked"})",
             R"({"host":"www.kqfail.test","verdict":"unconfirmed","address":"","registry":"failed"})",
             R"({"host":"www.kqab.xy","verdict":"unanswered","address":"","registry":"failed",)"
             R"("note":"keine Aussage: Platzhalter-Domain"})",
             R"({"host":"www.abc.test","verdict":"taken","address":"","registry":"unchecked","note":"registriert"})",
             ""}));
    QCOMPARE(registry.requests("/domain/kqfree.test"), 1);
    QCOMPARE(registry.requests("/domain/kqheld.test"), 1);
    QCOMPARE(registry.requests("/domain/kqfail.test"), 2); // one retry after a 5xx
    QCOMPARE(registry.requests("/domain/nic.test"), 1);    // the canary, once
    QCOMPARE(registry.requests(), 5);
}

// Ctrl-C while a registry is still silent: the program ends at once, and every row filed until then is printed; a
// name whose registry answered already (behind the silent one) with that answer, those still waiting as unconfirmed.
void TestCli::confirmWithARefusedLine()
{
    // The registry answers after DNS is through (and the names list gone with the search): a refused line still
    // makes the exit status 2.
    RdapTestServer registry{QHostAddress(QString(kOwnLoopback))};
    QVERIFY(registry.isListening());
    RdapTestServer::Answer slow = RdapTestServer::Answer::notFound();
    slow.delayMs = 500;
    registry.script("/domain/kqfree.test", {slow});
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const CliResult result = runCli({"--names", "-", "--confirm", "--format", "csv", "--server", m_dns.server()},
                                    confirmEnvironment(folder, registry), "kqfree.test\nk_q.test\n");
    QCOMPARE(result.err, "Zeile 2: " + Expected::forbidden("_") + "\n");
    QCOMPARE(result.out, "host,verdict,address,registry\nwww.kqfree.test,free,,free\n");
    QCOMPARE(result.exitCode, 2);
}

void TestCli::confirmInterrupted()
{
    RdapTestServer registry{QHostAddress(QString(kOwnLoopback))};
    QVERIFY(registry.isListening());
    RdapTestServer::Answer silent;
    silent.silent = true;
    registry.script("/domain/kqslow.test", {silent});
    registry.script("/domain/kqwait.test", {silent});
    registry.script("/domain/kqheld.test", {RdapTestServer::Answer::domain("kqheld.test", {"client hold"})});
    QTemporaryDir folder;
    QVERIFY(folder.isValid());

    QProcess process;
    process.setProcessEnvironment(confirmEnvironment(folder, registry));
    process.start(DOMFALKE_CLI, {"--names", "-", "--confirm", "--format", "csv", "--server", m_dns.server()});
    QVERIFY(process.waitForStarted(5000));
    process.write("kqfree.test\nkqslow.test\nkqheld.test\nkqwait.test\nab0.test\n");
    process.closeWriteChannel();
    // Two requests in flight per registry at most, one of them the silent kqslow: kqwait goes out only once the
    // answer about kqheld is in.
    QTRY_COMPARE_WITH_TIMEOUT(registry.requests("/domain/kqwait.test"), 1, 10000);
    QTRY_VERIFY(process.bytesAvailable() > 0);
    ::kill(pid_t(process.processId()), SIGINT);
    QSignalSpy finished(&process, &QProcess::finished);
    QVERIFY(finished.wait(2000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 130);
    QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()), "host,verdict,address,registry\n"
                                                                 "www.kqfree.test,free,,free\n"
                                                                 "www.kqslow.test,unconfirmed,,failed\n"
                                                                 "www.kqheld.test,taken,,registered\n"
                                                                 "www.kqwait.test,unconfirmed,,failed\n"
                                                                 "www.ab0.test,taken,192.0.2.1,unchecked\n");
}

void TestCli::confirmOverWhois_data()
{
    QTest::addColumn<QByteArray>("table"); // the row for .at, "%1" the server
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("err");
    QTest::addColumn<int>("queries");

    // Check order kq0 ... kq9: registered, not in DNS; an answer without either text; taken in DNS (never asked);
    // every other name unknown to the registry.
    const auto row = [](int digit, const QString &verdict, const QString &registry) {
        return QString(R"({"host":"www.kq%1.at","verdict":"%2","address":"","registry":"%3"})")
            .arg(digit)
            .arg(verdict, registry);
    };
    const QString taken = R"({"host":"www.kq2.at","verdict":"taken","address":"192.0.2.50","registry":"unchecked"})";
    QStringList confirmed{
        R"({"host":"www.kq0.at","verdict":"taken","address":"","registry":"registered","note":"registriert, nicht im DNS"})",
        row(1, "unconfirmed", "failed"), taken};
    QStringList unconfirmed{row(0, "unconfirmed", "failed"), row(1, "unconfirmed", "failed"), taken};
    for (int digit = 3; digit <= 9; ++digit) {
        confirmed << row(digit, "free", "free");
        unconfirmed << row(digit, "unconfirmed", "failed");
    }
    QTest::newRow("table") << QByteArray("# the registry of .at\nat\twhois\t%1\t% nothing found\tdomain:\tnic.at\t10\n")
                           << confirmed << QString() << 10;
    // A malformed table is refused as a whole: nothing is asked, every name stays unconfirmed.
    QTest::newRow("malformed table") << QByteArray("at\twhois\t%1\t% nothing found\tdomain:\tnic.at\n") << unconfirmed
                                     << QString("WHOIS-Tabelle %1 nicht verwendbar: Zeile 1: 6 Spalten statt 7\n") << 0;
}

void TestCli::confirmOverWhois()
{
    // domfalke-cli --confirm asks the registry of .at over WHOIS, as DOMFALKE_WHOIS_TABLE names it: the registry's own
    // domain first, then each name DNS could not see, as its ACE form and CRLF; the rows are those of an RDAP check.
    QFETCH(QByteArray, table);
    QFETCH(QStringList, rows);
    QFETCH(QString, err);
    QFETCH(int, queries);
    using Answer = WhoisTestServer::Answer;
    WhoisTestServer whois{QHostAddress(QString(kOwnLoopback))};
    QVERIFY(whois.isListening());
    whois.setFallback(Answer::withText("%\r\n% nothing found\r\n"));
    whois.script("nic.at", Answer::withText("domain:         nic.at\r\n"));
    whois.script("kq0.at", Answer::withText("domain:         kq0.at\r\n"));
    whois.script("kq1.at", Answer::withText("% something else\r\n"));
    RdapTestServer registry{QHostAddress(QString(kOwnLoopback))};
    QVERIFY(registry.isListening());
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString tableFile = folder.filePath("whois.tsv");
    QFile file(tableFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QString::fromUtf8(table).arg(whois.server()).toUtf8());
    file.close();
    QProcessEnvironment env = confirmEnvironment(folder, registry);
    env.insert("DOMFALKE_WHOIS_TABLE", tableFile);

    const CliResult result =
        runCli({"--confirm", "--tld", "at", "--digits", "--format", "ndjson", "--server", m_dns.server(), "kq?"}, env);
    QCOMPARE(result.err, err.isEmpty() ? err : err.arg(tableFile));
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out.split('\n'), rows + QStringList{""});
    QCOMPARE(whois.queries(), queries);
    if (queries > 0) {
        QCOMPARE(whois.received().first(), QByteArray("nic.at\r\n"));
        QCOMPARE(whois.queries("kq2.at"), 0);
        QVERIFY(whois.received().contains("kq9.at\r\n"));
    }
    QCOMPARE(registry.requests(), 0);
}

// A registry base that answers 404 to everything (a lost path segment, a proxy) denies its canary: no name is free,
// neither the held one DNS cannot see nor one DNS could not settle. A subdomain is checked as its registrable domain.
void TestCli::confirmAgainstABaseThatDeniesEverything()
{
    RdapTestServer registry{QHostAddress(QString(kOwnLoopback))};
    QVERIFY(registry.isListening());
    registry.setKnowsCanaries(false);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QProcessEnvironment env = confirmEnvironment(folder, registry, {"test", "example"});
    env.insert("RES_OPTIONS", "attempts:1 timeout:1");

    const CliResult result = runCli({"--names", "-", "--confirm", "--format", "csv", "--server", m_dns.server()}, env,
                                    "kqfree.test\nkqheld.test\nab0.test\nkqlame.example\nshop.kqsub.test\n", 60000);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.err, "Zeile 5: shop.kqsub.test wird als kqsub.test geprüft\n");
    QCOMPARE(result.out.split('\n'),
             QStringList({"host,verdict,address,registry", "www.kqfree.test,unconfirmed,,failed",
                          "www.kqheld.test,unconfirmed,,failed", "www.ab0.test,taken,192.0.2.1,unchecked",
                          "www.kqlame.example,unanswered,,failed", "www.kqsub.test,unconfirmed,,failed", ""}));
    QCOMPARE(registry.requests("/domain/kqsub.test"), 1);
    QCOMPARE(registry.requests("/domain/shop.kqsub.test"), 0);
    QCOMPARE(registry.requests("/domain/kqlame.example"), 1);
    QCOMPARE(registry.canaryRequests(), 1);
}

void TestCli::interrupt_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("text") << "text";
    QTest::newRow("json: the array is closed") << "json";
}

void TestCli::interrupt()
{
    // Ctrl-C in the middle of a long search: exit status 130, and the rows filed so far are all printed, in check
    // order, each complete.
    QFETCH(QString, format);
    QProcess process;
    process.setProcessEnvironment(cleanCliEnvironment());
    process.start(DOMFALKE_CLI,
                  {"--server", m_dns.server(), "--tld", ".test", "--jobs", "1", "--format", format, "ab???"});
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
    QStringList hosts;
    if (format == "json") {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(out, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        for (const QJsonValue &row : document.array()) {
            QCOMPARE(row.toObject().value("verdict"), "free");
            hosts << row.toObject().value("host").toString();
        }
    } else {
        for (const QString &row : QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts)) {
            QVERIFY2(row.endsWith("\tfree\t"), qPrintable(row));
            hosts << row.section('\t', 0, 0);
        }
    }
    QVERIFY(hosts.size() >= 3);
    QVERIFY(hosts.size() < 26 * 26 * 26);
    const QString letters = "abcdefghijklmnopqrstuvwxyz";
    for (int i = 0; i < hosts.size(); ++i) {
        const QString host =
            QString("www.ab%1%2%3.test").arg(letters.at(i % 26), letters.at(i / 26 % 26), letters.at(i / 676));
        QCOMPARE(hosts.at(i), host);
    }
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"

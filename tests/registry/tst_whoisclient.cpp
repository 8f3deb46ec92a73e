// The registry check over WHOIS and DAS against a scripted server on loopback: the table and its file format, the
// verdict per answer, the canary, the budget per server, stopping, and the way through RegistryClient and the loader.
#include "bootstraploader.h"
#include "registryclient.h"
#include "scopedenvironment.h"
#include "whoisclient.h"
#include "whoistestserver.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Answer = WhoisTestServer::Answer;

const QHostAddress kLoopback{QStringLiteral(DOMFALKE_OWN_LOOPBACK)};

const QByteArray kHeader = "% Copyright (c)2026 by a registry\r\n%\r\n% Restricted rights.\r\n%\r\n";
const QByteArray kNothingFound = kHeader + "% nothing found\r\n";
const QByteArray kDomainObject = kHeader + "domain:         nic.at\r\nregistrar:      kept out of sight\r\n";

// A table of one row for "at" at the server, pace per second as given.
WhoisTable tableFor(const WhoisTestServer &server, double pace = 10, const QByteArray &domain = "at",
                    const QByteArray &protocol = "whois")
{
    const QByteArray canary = domain == "be" ? "dns.be" : "nic." + domain;
    const QByteArray texts =
        protocol == "das" ? "Status: AVAILABLE\tStatus: NOT AVAILABLE" : "% nothing found\tdomain:";
    const QByteArray row = domain + '\t' + protocol + '\t' + server.server().toUtf8() + '\t' + texts + '\t' + canary +
                           '\t' + QByteArray::number(pace) + '\n';
    return WhoisTable::fromText("# domain\tprotocol\tserver\tfree\tregistered\tcanary\tpace\n" + row)
        .value_or(WhoisTable());
}

WhoisClient::Options fastOptions()
{
    WhoisClient::Options options;
    options.timeoutMs = 400;
    options.backoffMs = 50;
    options.maxBackoffMs = 200;
    return options;
}

// Checks one name and waits for its answer.
template <typename Client> RegistryAnswer checkOne(Client &client, const QString &name = QStringLiteral("kqab.at"))
{
    QSignalSpy checked(&client, &Client::checked);
    client.check(7, name);
    if (!checked.wait(10000) || checked.count() != 1 || checked.first().at(0).toULongLong() != 7) {
        RegistryAnswer none;
        none.reason = RegistryAnswer::NoReason;
        none.detail = QStringLiteral("no answer");
        return none;
    }
    return checked.first().at(1).value<RegistryAnswer>();
}

} // namespace

Q_DECLARE_METATYPE(WhoisTestServer::Answer)

class TestWhoisClient final : public QObject
{
    Q_OBJECT

private slots:
    void table_data();
    void table();
    void builtInTable();
    void verdict_data();
    void verdict();
    void canary_data();
    void canary();
    void budget();
    void limitNoticePausesTheServer();
    void cancelAll();
    void stopFromAnAnswer();
    void throughRegistryClient();
    void loaderTable_data();
    void loaderTable();
};

void TestWhoisClient::table_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("error"); // empty: the table is read

    const QByteArray good = "at\twhois\t127.0.0.1:4343\t% nothing found\tdomain:\tnic.at\t0.25\n";
    QTest::newRow("example row") << good << QString();
    QTest::newRow("comments, blank lines, CRLF, two rows")
        << "# our servers\r\n\r\n" + good +
               "be\tdas\tdas.example:4343\tStatus: AVAILABLE\tStatus: NOT AVAILABLE\t"
               "dns.be\t0.5\r\n"
        << QString();
    QTest::newRow("six columns") << QByteArray("at\twhois\t127.0.0.1:43\t% nothing found\tdomain:\tnic.at\n")
                                 << "Zeile 1: 6 Spalten statt 7";
    QTest::newRow("spaces, not tabs") << QByteArray("at whois 127.0.0.1:43 free domain: nic.at 0.25\n")
                                      << "Zeile 1: 1 Spalten statt 7";
    QTest::newRow("protocol") << QByteArray("at\thttp\t127.0.0.1:43\tfree\tdomain:\tnic.at\t1\n")
                              << "Zeile 1: Protokoll weder whois noch das";
    QTest::newRow("no port") << QByteArray("at\twhois\t127.0.0.1\tfree\tdomain:\tnic.at\t1\n")
                             << "Zeile 1: Server nicht in der Form host:port";
    QTest::newRow("port 0") << QByteArray("at\twhois\t127.0.0.1:0\tfree\tdomain:\tnic.at\t1\n")
                            << "Zeile 1: Server nicht in der Form host:port";
    QTest::newRow("one text begins the other")
        << QByteArray("be\tdas\t127.0.0.1:43\tStatus: AVAILABLE\tStatus: AVAILABLE\tdns.be\t1\n")
        << "Zeile 1: die Texte für frei und registriert fehlen oder beginnen gleich";
    QTest::newRow("empty text") << QByteArray("at\twhois\t127.0.0.1:43\t \tdomain:\tnic.at\t1\n")
                                << "Zeile 1: die Texte für frei und registriert fehlen oder beginnen gleich";
    QTest::newRow("canary elsewhere") << QByteArray("at\twhois\t127.0.0.1:43\tfree\tdomain:\tdenic.de\t1\n")
                                      << "Zeile 1: Kontrollname nicht unter der Endung";
    QTest::newRow("pace 0") << QByteArray("at\twhois\t127.0.0.1:43\tfree\tdomain:\tnic.at\t0\n")
                            << "Zeile 1: Takt nicht zwischen 0 und 10 pro Sekunde";
    QTest::newRow("pace beyond any budget") << QByteArray("at\twhois\t127.0.0.1:43\tfree\tdomain:\tnic.at\t50\n")
                                            << "Zeile 1: Takt nicht zwischen 0 und 10 pro Sekunde";
    QTest::newRow("a bad row after a good one")
        << good + "# next\nws\twhois\t127.0.0.1:43\tfree\tDomain Name:\tnic.ws\n"
        << "Zeile 3: 6 Spalten statt 7";
    QTest::newRow("a domain twice") << good + good << "Zeile 2: Endung „at“ doppelt";
    QTest::newRow("nothing but comments") << QByteArray("# empty\n\n") << "keine Zeile";
}

void TestWhoisClient::table()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, error);
    QString problem;
    const std::optional<WhoisTable> table = WhoisTable::fromText(text, &problem);
    QCOMPARE(problem, error);
    QCOMPARE(table.has_value(), error.isEmpty());
    if (!table)
        return;
    const WhoisRow *row = table->rowFor(QStringLiteral("kqab.at"));
    QVERIFY(row);
    QCOMPARE(row->protocol, WhoisRow::Whois);
    QCOMPARE(row->serverKey(), QStringLiteral("127.0.0.1:4343"));
    QCOMPARE(row->notRegisteredText, QStringLiteral("% nothing found"));
    QCOMPARE(row->canary, QStringLiteral("nic.at"));
    QCOMPARE(row->pace, 0.25);
    QVERIFY(!table->rowFor(QStringLiteral("at")));
    QVERIFY(!table->rowFor(QStringLiteral("kqab.cat")));
}

void TestWhoisClient::builtInTable()
{
    // The four built-in domains without RDAP, each with its canary under it, at most at the pace its registry allows
    // (one every 4 s where none is documented; DNS Belgium's DAS: 50 a minute); longest suffix first.
    const WhoisTable table = WhoisTable::builtIn();
    QStringList domains;
    for (const WhoisRow &row : table.rows()) {
        domains << row.domain;
        QVERIFY(row.canary.endsWith(QLatin1Char('.') + row.domain));
        QVERIFY(row.pace <= (row.protocol == WhoisRow::Das ? 50.0 / 60 : 0.25));
        QCOMPARE(table.rowFor(QStringLiteral("kqab.co.") + row.domain), &row);
    }
    QCOMPARE(domains, (QStringList{"at", "be", "ag", "ws"}));
    QCOMPARE(table.rowFor(QStringLiteral("kqab.be"))->protocol, WhoisRow::Das);
    QCOMPARE(table.rowFor(QStringLiteral("kqab.be"))->port, 4343);
    QVERIFY(!table.rowFor(QStringLiteral("kqab.de")));
}

void TestWhoisClient::verdict_data()
{
    QTest::addColumn<QByteArray>("protocol");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("reason");

    const int registered = RegistryAnswer::Registered;
    const int free = RegistryAnswer::NotRegistered;
    const int none = RegistryAnswer::NotConfirmable;
    const int ok = RegistryAnswer::NoReason;
    const QByteArray whois = "whois";
    const QByteArray das = "das";

    QTest::newRow("not registered") << whois << Answer::withText(kNothingFound) << free << ok;
    QTest::newRow("not registered, bare LF and spaces")
        << whois << Answer::withText("%  nothing   found  \n") << free << ok;
    QTest::newRow("registered") << whois << Answer::withText(kDomainObject) << registered << ok;
    QTest::newRow("the text only inside a line")
        << whois << Answer::withText(kHeader + "% note: % nothing found here\r\n") << none
        << int(RegistryAnswer::Unexpected);
    QTest::newRow("letter case differs") << whois << Answer::withText("% Nothing Found\r\n") << none
                                         << int(RegistryAnswer::Unexpected);
    QTest::newRow("both texts") << whois << Answer::withText(kDomainObject + "% nothing found\r\n") << none
                                << int(RegistryAnswer::Unexpected);
    QTest::newRow("limit notice") << whois << Answer::withText("% Query rate limit exceeded. Try again later.\r\n")
                                  << none << int(RegistryAnswer::Busy);
    QTest::newRow("garbage") << whois << Answer::withText("\x01\xff\xfe garbage\r\n") << none
                             << int(RegistryAnswer::Unexpected);
    QTest::newRow("huge, the text at its end")
        << whois << Answer::huge(70 * 1024, kNothingFound) << none << int(RegistryAnswer::Unexpected);
    QTest::newRow("just under the bound") << whois << Answer::huge(60 * 1024, kNothingFound) << free << ok;
    QTest::newRow("silence") << whois << Answer::silent() << none << int(RegistryAnswer::Unreachable);
    QTest::newRow("closed without a word") << whois << Answer::closed() << none << int(RegistryAnswer::Unreachable);
    QTest::newRow("DAS available") << das
                                   << Answer::withText("% .be DAS\r\n\r\nRC:\t0\r\nDomain:\tkqab.be\r\n"
                                                       "Status:\tAVAILABLE\r\n")
                                   << free << ok;
    QTest::newRow("DAS not available") << das << Answer::withText("RC: 0\nDomain: kqab.be\nStatus: NOT AVAILABLE\n")
                                       << registered << ok;
    QTest::newRow("DAS not allowed") << das << Answer::withText("RC: 0\nDomain: kqab.be\nStatus: NOT ALLOWED\n") << none
                                     << int(RegistryAnswer::Unexpected);
    QTest::newRow("DAS excessive querying") << das << Answer::withText("RC: -2\n") << none << int(RegistryAnswer::Busy);
    QTest::newRow("DAS address blocked") << das << Answer::withText("RC:   -3\n") << none << int(RegistryAnswer::Busy);
    QTest::newRow("DAS internal error") << das << Answer::withText("RC: -1\n") << none
                                        << int(RegistryAnswer::Unexpected);
}

void TestWhoisClient::verdict()
{
    // Only the row's exact not-registered text beginning a line makes a name free; the query is the ACE name and CRLF,
    // after the canary; nothing of the answer reaches the detail.
    QFETCH(QByteArray, protocol);
    QFETCH(Answer, answer);
    QFETCH(int, kind);
    QFETCH(int, reason);
    const QString domain = protocol == "das" ? QStringLiteral("be") : QStringLiteral("at");
    const QString name = QStringLiteral("xn--kqb-sna.") + domain;

    WhoisTestServer server(kLoopback);
    QVERIFY(server.isListening());
    server.script("nic.at", Answer::withText(kDomainObject));
    server.script("dns.be", Answer::withText("RC: 0\nDomain: dns.be\nStatus: NOT AVAILABLE\n"));
    server.script(name, answer);
    WhoisClient client(fastOptions());
    client.setTable(tableFor(server, 10, domain.toLatin1(), protocol));

    const RegistryAnswer result = checkOne(client, name);
    QCOMPARE(int(result.kind), kind);
    QCOMPARE(int(result.reason), reason);
    QVERIFY(result.checkedAt.isValid());
    QVERIFY(!result.detail.contains(QLatin1String("found")) && !result.detail.contains(QLatin1String("rate")));
    QCOMPARE(server.received(), (QList<QByteArray>{(domain == "be" ? "dns.be" : "nic.at") + QByteArray("\r\n"),
                                                   name.toLatin1() + "\r\n"}));
    QCOMPARE(client.pending(), 0);
    QTRY_COMPARE(client.inFlight(), 0);
}

void TestWhoisClient::canary_data()
{
    QTest::addColumn<Answer>("canary");
    QTest::addColumn<int>("reason"); // of both names
    QTest::addColumn<int>("canaryQueries");
    QTest::addColumn<int>("nameQueries");

    // Registered: the names are asked and answered as the server says (see verdict()).
    QTest::newRow("registered") << Answer::withText(kDomainObject) << int(RegistryAnswer::NoReason) << 1 << 2;
    // Denied: neither name is asked, both are contradictory, a "registered" as much as a "not registered".
    QTest::newRow("denies") << Answer::withText(kNothingFound) << int(RegistryAnswer::Contradictory) << 1 << 0;
    // Silent: asked again before the next name would go out, until the server has failed three times in a row.
    QTest::newRow("silent") << Answer::silent() << int(RegistryAnswer::Unreachable) << 3 << 0;
    QTest::newRow("garbage") << Answer::withText("?\r\n") << int(RegistryAnswer::Unexpected) << 3 << 0;
}

void TestWhoisClient::canary()
{
    QFETCH(Answer, canary);
    QFETCH(int, reason);
    QFETCH(int, canaryQueries);
    QFETCH(int, nameQueries);

    WhoisTestServer server(kLoopback);
    QVERIFY(server.isListening());
    server.script("nic.at", canary);
    server.script("kqfree.at", Answer::withText(kNothingFound));
    server.script("kqtaken.at", Answer::withText(kDomainObject));
    WhoisClient client(fastOptions());
    client.setTable(tableFor(server));
    QSignalSpy checked(&client, &WhoisClient::checked);
    client.check(1, QStringLiteral("kqfree.at"));
    client.check(2, QStringLiteral("kqtaken.at"));
    QTRY_COMPARE_WITH_TIMEOUT(checked.count(), 2, 10000);

    for (const QList<QVariant> &arguments : checked)
        QCOMPARE(int(arguments.at(1).value<RegistryAnswer>().reason), reason);
    if (reason == RegistryAnswer::NoReason) {
        QCOMPARE(checked.at(0).at(1).value<RegistryAnswer>().kind, RegistryAnswer::NotRegistered);
        QCOMPARE(checked.at(1).at(1).value<RegistryAnswer>().kind, RegistryAnswer::Registered);
    }
    QCOMPARE(server.queries("nic.at"), canaryQueries);
    QCOMPARE(server.queries() - server.queries("nic.at"), nameQueries);

    // Later names of this run get the same answer without a query; after a stop the canary is asked again.
    const int queries = server.queries();
    const RegistryAnswer later = checkOne(client, QStringLiteral("kqlater.at"));
    if (reason != RegistryAnswer::NoReason) {
        QCOMPARE(int(later.reason), reason);
        QCOMPARE(server.queries(), queries);
    }
    client.cancelAll();
    server.script("nic.at", Answer::withText(kDomainObject));
    QCOMPARE(checkOne(client, QStringLiteral("kqfree.at")).kind, RegistryAnswer::NotRegistered);
}

void TestWhoisClient::budget()
{
    // At a pace of 4 per second: one query at a time, starts at least 250 ms apart, the canary first.
    WhoisTestServer server(kLoopback);
    QVERIFY(server.isListening());
    server.setFallback(Answer::withText(kNothingFound));
    server.script("nic.at", Answer::withText(kDomainObject));
    WhoisClient client(fastOptions());
    client.setTable(tableFor(server, 4));
    QSignalSpy checked(&client, &WhoisClient::checked);
    for (int i = 0; i < 6; ++i)
        client.check(i, QStringLiteral("kq%1.at").arg(i));
    QTRY_COMPARE_WITH_TIMEOUT(checked.count(), 6, 10000);

    QCOMPARE(server.received().first(), QByteArray("nic.at\r\n"));
    QCOMPARE(server.queries(), 7);
    QCOMPARE(server.maxOpen(), 1);
    const QList<qint64> &arrivals = server.arrivals();
    for (qsizetype i = 1; i < arrivals.size(); ++i)
        QVERIFY2(arrivals.at(i) - arrivals.at(i - 1) >= 240,
                 qPrintable(QStringLiteral("%1 ms after the one before").arg(arrivals.at(i) - arrivals.at(i - 1))));
    for (int i = 0; i < 6; ++i)
        QCOMPARE(checked.at(i).at(0).toULongLong(), quint64(i)); // in the order asked
}

void TestWhoisClient::limitNoticePausesTheServer()
{
    // A limit notice answers that name Busy and holds the next query back for the back-off; an answer after it resets
    // the count of failures, so that one notice does not give the server up.
    WhoisTestServer server(kLoopback);
    QVERIFY(server.isListening());
    server.setFallback(Answer::withText(kNothingFound));
    server.script("nic.at", Answer::withText(kDomainObject));
    server.script("kqlimit.at", Answer::withText("% Quota exceeded\r\n"));
    WhoisClient::Options options = fastOptions();
    options.backoffMs = 700;
    options.maxBackoffMs = 5000;
    WhoisClient client(options);
    client.setTable(tableFor(server));
    QSignalSpy checked(&client, &WhoisClient::checked);
    client.check(1, QStringLiteral("kqlimit.at"));
    client.check(2, QStringLiteral("kqnext.at"));
    QTRY_COMPARE_WITH_TIMEOUT(checked.count(), 2, 10000);
    QCOMPARE(checked.at(0).at(1).value<RegistryAnswer>().reason, RegistryAnswer::Busy);
    QCOMPARE(checked.at(1).at(1).value<RegistryAnswer>().kind, RegistryAnswer::NotRegistered);
    const QList<qint64> &arrivals = server.arrivals();
    QCOMPARE(arrivals.size(), 3);
    QVERIFY2(arrivals.at(2) - arrivals.at(1) >= 690, qPrintable(QString::number(arrivals.at(2) - arrivals.at(1))));
}

void TestWhoisClient::cancelAll()
{
    WhoisTestServer server(kLoopback);
    QVERIFY(server.isListening());
    server.script("nic.at", Answer::withText(kDomainObject));
    server.setFallback(Answer::silent());
    WhoisClient::Options options = fastOptions();
    options.timeoutMs = 5000;
    WhoisClient client(options);
    client.setTable(tableFor(server));
    QSignalSpy checked(&client, &WhoisClient::checked);
    for (int i = 0; i < 5; ++i)
        client.check(i, QStringLiteral("kq%1.at").arg(i));
    QTRY_COMPARE(server.queries(), 2);
    QTRY_COMPARE(server.open(), 1);
    client.check(5, QStringLiteral("kqab.de")); // to be answered later, without a server

    client.cancelAll();
    QCOMPARE(client.pending(), 0);
    QCOMPARE(client.inFlight(), 0);
    QTRY_COMPARE(server.open(), 0); // the connection was closed, not left waiting
    QTest::qWait(400);
    QCOMPARE(checked.count(), 0);
    QCOMPARE(server.queries(), 2);
}

void TestWhoisClient::stopFromAnAnswer()
{
    // A receiver that stops everything on the first answer hears no other, also when the server's names are answered
    // all at once (its canary denied); the next run starts afresh.
    WhoisTestServer server(kLoopback);
    QVERIFY(server.isListening());
    server.script("nic.at", Answer::withText(kNothingFound));
    WhoisClient client(fastOptions());
    client.setTable(tableFor(server));
    int answers = 0;
    connect(&client, &WhoisClient::checked, this, [&] {
        ++answers;
        client.cancelAll();
    });
    for (int i = 0; i < 4; ++i)
        client.check(i, QStringLiteral("kq%1.at").arg(i));
    QTRY_COMPARE(answers, 1);
    QTest::qWait(300);
    QCOMPARE(answers, 1);
    QCOMPARE(client.pending(), 0);
    QCOMPARE(server.queries(), 1);
}

void TestWhoisClient::throughRegistryClient()
{
    // RegistryClient hands names of table domains without RDAP to its WHOIS client and relays the answers; without a
    // table row either, the answer stays "no service".
    WhoisTestServer server(kLoopback);
    QVERIFY(server.isListening());
    server.script("nic.at", Answer::withText(kDomainObject));
    server.script("kqab.at", Answer::withText(kNothingFound));
    RegistryClient client;
    client.setBootstrap(RdapBootstrap());
    QCOMPARE(checkOne(client, QStringLiteral("kqab.at")).reason, RegistryAnswer::NoService);
    QCOMPARE(server.queries(), 0);

    client.setWhoisTable(tableFor(server));
    const RegistryAnswer answer = checkOne(client, QStringLiteral("kqab.at"));
    QCOMPARE(answer.kind, RegistryAnswer::NotRegistered);
    QCOMPARE(client.pending(), 0);
    QCOMPARE(checkOne(client, QStringLiteral("kqab.de")).reason, RegistryAnswer::NoService);
    QCOMPARE(server.queries(), 2);
}

void TestWhoisClient::loaderTable_data()
{
    QTest::addColumn<QByteArray>("file"); // empty: no DOMFALKE_WHOIS_TABLE
    QTest::addColumn<QStringList>("domains");
    QTest::addColumn<QString>("warning");

    QTest::newRow("built in") << QByteArray() << QStringList{"at", "be", "ag", "ws"} << QString();
    QTest::newRow("replaced") << QByteArray("at\twhois\t127.0.0.1:4343\t% nothing found\tdomain:\tnic.at\t0.25\n")
                              << QStringList{"at"} << QString();
    QTest::newRow("malformed: nothing asked")
        << QByteArray("at\twhois\t127.0.0.1:4343\t% nothing found\tdomain:\tnic.at\n") << QStringList()
        << "WHOIS-Tabelle %1 nicht verwendbar: Zeile 1: 6 Spalten statt 7";
    QTest::newRow("missing file") << QByteArray("-") << QStringList()
                                  << "WHOIS-Tabelle %1 nicht verwendbar: No such file or directory";
}

void TestWhoisClient::loaderTable()
{
    // The programs' loader takes DOMFALKE_WHOIS_TABLE in place of the built-in table, before the first bootstrap; a
    // table it cannot use leaves every WHOIS domain unasked and says why.
    QFETCH(QByteArray, file);
    QFETCH(QStringList, domains);
    QFETCH(QString, warning);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString bootstrapFile = dir.filePath("dns.json");
    QFile bootstrap(bootstrapFile);
    QVERIFY(bootstrap.open(QIODevice::WriteOnly));
    bootstrap.write(R"({"services":[[["test"],["https://rdap.example/"]]]})");
    bootstrap.close();
    const QString tableFile = dir.filePath(file == "-" ? "missing.tsv" : "whois.tsv");
    if (!file.isEmpty() && file != "-") {
        QFile table(tableFile);
        QVERIFY(table.open(QIODevice::WriteOnly));
        table.write(file);
    }
    ScopedEnvironment replacement("DOMFALKE_RDAP_BOOTSTRAP", bootstrapFile.toUtf8());
    ScopedEnvironment whois("DOMFALKE_WHOIS_TABLE", file.isEmpty() ? QByteArray() : tableFile.toUtf8());

    BootstrapLoader loader(BootstrapLoader::programOptions());
    QStringList order;
    QStringList loaded;
    connect(&loader, &BootstrapLoader::whoisTableReady, this, [&](const WhoisTable &table) {
        order << "whois";
        for (const WhoisRow &row : table.rows())
            loaded << row.domain;
    });
    connect(&loader, &BootstrapLoader::ready, this, [&] { order << "bootstrap"; });
    QSignalSpy warned(&loader, &BootstrapLoader::warning);
    loader.start();
    QTRY_COMPARE(order, (QStringList{"whois", "bootstrap"}));
    QCOMPARE(loaded, domains);
    QCOMPARE(warned.count(), warning.isEmpty() ? 0 : 1);
    if (!warning.isEmpty())
        QCOMPARE(warned.first().first().toString(), warning.arg(tableFile));
}

QTEST_GUILESS_MAIN(TestWhoisClient)
#include "tst_whoisclient.moc"

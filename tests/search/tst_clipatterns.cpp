#include "clirun.h"
#include "dnsmasqprocess.h"
#include "ownloopback.h"

#include <QTest>

namespace {

const QStringList kRecords{
    "--host-record=www.kaba.test,192.0.2.50",
    "--host-record=www.blaufalke.test,192.0.2.51",
    "--host-record=www.xn--mller-kva.de,203.0.113.40",
};
const QStringList kLocalZones{"--local=/test/", "--local=/com/", "--local=/invalid/", "--local=/de/", "--local=/uk/"};

} // namespace

// domfalke-cli with letter sets and words: counting, listing without DNS, and a search against dnsmasq on loopback.
class TestCliPatterns final : public QObject
{
    Q_OBJECT

private slots:
    void countAndList_data();
    void countAndList();
    void refused_data();
    void refused();
    void searchWithSets();

private:
    DnsmasqProcess m_dns{kOwnLoopback};
};

void TestCliPatterns::countAndList_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input"); // standard input, for --names -
    QTest::addColumn<QString>("out");

    QTest::newRow("count of a set pattern")
        << QStringList{"--count", "--tld", "de,com,net,org", "k[aeiou][^aeiou][aeiou]"} << QByteArray() << "2100\n";
    QTest::newRow("count beyond 64 bits")
        << QStringList{"--count", "a???????????????????"} << QByteArray() << "3065869060801447561898491904\n";
    QTest::newRow("count of a full domain") << QStringList{"--count", "kqab.co.uk"} << QByteArray() << "1\n";
    QTest::newRow("list in check order") << QStringList{"--list", "--tld", "de,at", "{blau,rot}falk[eä]"}
                                         << QByteArray()
                                         << "www.blaufalke.de\nwww.blaufalke.at\nwww.blaufalkä.de\nwww.blaufalkä.at\n"
                                            "www.rotfalke.de\nwww.rotfalke.at\nwww.rotfalkä.de\nwww.rotfalkä.at\n";
    QTest::newRow("list with the umlaut class") << QStringList{"--list", "--umlauts", "--tld", "de", "M[ÄÖ]ller"}
                                                << QByteArray() << "www.mäller.de\nwww.möller.de\n";
    QTest::newRow("list of a names list")
        << QStringList{"--list", "--tld", "de", "--names", "-"} << QByteArray("kq[ab]c\n# comment\nabcd.co.uk\n")
        << "www.kqac.de\nwww.kqbc.de\nwww.abcd.co.uk\n";
    QTest::newRow("count of a names list") << QStringList{"--count", "--tld", "de,at", "--names", "-"}
                                           << QByteArray("kq[a-c]\n{x,y}zz\nabcd.ch\n") << "11\n";
}

void TestCliPatterns::countAndList()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(QString, out);
    // No DNS server at all: neither option asks one.
    QProcessEnvironment env = cleanCliEnvironment();
    env.insert("DOMFALKE_DNS_SERVER", QStringLiteral("%1:9").arg(kOwnLoopback));
    const CliResult result = runCli(args, env, input);
    QCOMPARE(result.err, QString());
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, out);
}

void TestCliPatterns::refused_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("err");

    QTest::newRow("range high to low")
        << QStringList{"--count", "kqab[k-a]"}
        << "Der Bereich 'k-a' an Stelle 6 läuft rückwärts; bitte vom kleineren zum größeren Zeichen angeben.\n";
    QTest::newRow("braces in braces") << QStringList{"--list", "{a,{b}}cd"}
                                      << "Geschweifte Klammern dürfen nicht ineinander stehen (an Stelle 4).\n";
    QTest::newRow("a set in the domain") << QStringList{"kqab.d[ae]"}
                                         << "Das Zeichen '[' ist in Domainnamen nicht erlaubt.\n";
    QTest::newRow("both at once") << QStringList{"--count", "--list", "abc"}
                                  << "--count und --list schließen sich aus.\nAufruf: domfalke-cli [Optionen] "
                                     "MUSTER|DOMAIN | --names DATEI (mehr mit --help)\n";
}

void TestCliPatterns::refused()
{
    QFETCH(QStringList, args);
    QFETCH(QString, err);
    const CliResult result = runCli(args, cleanCliEnvironment());
    QCOMPARE(result.exitCode, 2);
    QCOMPARE(result.out, QString());
    QCOMPARE(result.err, err);
}

void TestCliPatterns::searchWithSets()
{
    if (DnsmasqProcess::program().isEmpty())
        QSKIP("dnsmasq is not installed");
    QString error;
    QVERIFY2(m_dns.start(kLocalZones + kRecords, &error), qPrintable(error));

    const CliResult result =
        runCli({"--format", "csv", "--server", m_dns.server(), "--tld", "test", "--jobs", "4", "k[ae]b[ae]"},
               cleanCliEnvironment());
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.err, QString());
    QCOMPARE(result.out,
             QStringLiteral("host,verdict,address,registry\nwww.kaba.test,taken,192.0.2.50,unchecked\n"
                            "www.keba.test,free,,unchecked\nwww.kabe.test,free,,unchecked\nwww.kebe.test,free,,unchecked\n"));

    // Words, and umlauts in a set under a domain that takes them and one that does not.
    const CliResult words =
        runCli({"--format", "csv", "--server", m_dns.server(), "--tld", "test,de,co.uk", "{blau,m[uü]ll}e{r,rfalke}"},
               cleanCliEnvironment());
    QCOMPARE(words.exitCode, 0);
    const QStringList rows = words.out.split('\n');
    QCOMPARE(rows.size(), 1 + 3 * 6 + 1);
    QVERIFY(rows.contains("www.xn--mller-kva.de,taken,203.0.113.40,unchecked"));
    QVERIFY(rows.contains("www.xn--mller-kva.co.uk,invalid,,unchecked"));
    QCOMPARE(rows.at(1), "www.blauer.test,free,,unchecked");
    QCOMPARE(rows.at(rows.size() - 2), "www.xn--mllerfalke-9db.co.uk,invalid,,unchecked");
}

QTEST_GUILESS_MAIN(TestCliPatterns)
#include "tst_clipatterns.moc"

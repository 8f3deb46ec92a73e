// domfalke-cli against servers that cannot keep up: one that serves only so many questions per second and fails or
// drops the rest, and one that answers nothing at all.
#include "clirun.h"
#include "dnsmasqprocess.h"
#include "dnsresponder.h"
#include "expectedtexts.h"
#include "ownloopback.h"
#include "ratelimitingdnsproxy.h"

#include <QTest>

namespace {

// "q??" over letters under ".test": 676 host names. Those whose second letter is a to e exist (130, a fifth, spread
// over the whole search), every other one is free.
QStringList takenRecords()
{
    QStringList records;
    for (char second = 'a'; second <= 'e'; ++second) {
        for (char third = 'a'; third <= 'z'; ++third) {
            records << QStringLiteral("--host-record=www.q%1%2.test,192.0.2.%3")
                           .arg(QLatin1Char(second))
                           .arg(QLatin1Char(third))
                           .arg(second - 'a' + 1);
        }
    }
    return records;
}

// The rows dnsmasq's answers give, in check order (the first "?" turns fastest).
QString expectedRows()
{
    QString rows = QStringLiteral("host,verdict,address,registry\n");
    for (char third = 'a'; third <= 'z'; ++third) {
        for (char second = 'a'; second <= 'z'; ++second) {
            const QString host = QStringLiteral("www.q%1%2.test").arg(QLatin1Char(second)).arg(QLatin1Char(third));
            rows += second <= 'e' ? QStringLiteral("%1,taken,192.0.2.%2,unchecked\n").arg(host).arg(second - 'a' + 1)
                                  : host + QStringLiteral(",free,,unchecked\n");
        }
    }
    return rows;
}

} // namespace

class TestBusyServer final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rateLimitedServer_data();
    void rateLimitedServer();
    void silentServer();

private:
    DnsmasqProcess m_dns{kOwnLoopback};
};

void TestBusyServer::initTestCase()
{
    if (DnsmasqProcess::program().isEmpty())
        QSKIP("dnsmasq is not installed");
    QString error;
    QVERIFY2(m_dns.start(QStringList{"--local=/test/", "--local=/com/", "--local=/invalid/"} + takenRecords(), &error),
             qPrintable(error));
}

void TestBusyServer::rateLimitedServer_data()
{
    QTest::addColumn<RateLimitingDnsProxy::OverLimit>("overLimit");
    QTest::newRow("server failure above the limit") << RateLimitingDnsProxy::OverLimit::ServerFailure;
    QTest::newRow("dropped above the limit") << RateLimitingDnsProxy::OverLimit::Drop;
}

void TestBusyServer::rateLimitedServer()
{
    // The search slows down to what the server serves, asks the failed questions again, and every name gets the
    // verdict the server's records give: none is left unanswered.
    QFETCH(RateLimitingDnsProxy::OverLimit, overLimit);
    RateLimitingDnsProxy proxy(kOwnLoopback, m_dns.port(), 250, overLimit);
    QVERIFY(proxy.isListening());
    const CliResult result = runCli({"--format", "csv", "--server", proxy.server(), "--tld", ".test", "q??"},
                                    cleanCliEnvironment(), {}, 60000);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.err, QString());
    // Row by row: a difference shows where it is.
    QCOMPARE(result.out.split('\n'), expectedRows().split('\n'));
    // The limit did bite.
    QVERIFY2(proxy.limited() > 0, qPrintable(QString::number(proxy.forwarded())));
}

void TestBusyServer::silentServer()
{
    // A server that answers nothing ends the search once the first name has used up its tries, or after 20 s of
    // questions without a reply, whichever comes first, whatever is left to ask: exit status 3 and the message. Only
    // names whose patience ran out are filed, as unanswered.
    DnsResponder silent{kOwnLoopback, DnsResponder::Behaviour::Silent};
    QVERIFY(silent.isListening());
    const CliResult result = runCli({"--format", "csv", "--server", silent.server(), "--tld", ".test,.com", "ab??"},
                                    cleanCliEnvironment(), {}, 60000);
    const QString problem = notAnsweredProblem(result, Expected::kServerNotAnswering);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(silent.queries() >= 3);
}

QTEST_GUILESS_MAIN(TestBusyServer)
#include "tst_busyserver.moc"

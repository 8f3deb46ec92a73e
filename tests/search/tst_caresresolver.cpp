#include "caresresolver.h"
#include "dnsmasqprocess.h"
#include "dnsresponder.h"
#include "loopbackudpsocket.h"
#include "makeresolver.h"
#include "ownloopback.h"
#include "scopedenvironment.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// The records every test here resolves against.
const QStringList kRecords{
    "--host-record=www.taken4.test,192.0.2.1",
    "--host-record=www.v6only.test,2001:db8::1",
    "--host-record=www.both.test,192.0.2.7,2001:db8::7",
    "--txt-record=www.noaddr.test,kein A",
    "--cname=www.alias.test,www.taken4.test",
};

struct Results
{
    explicit Results(Resolver &resolver)
    {
        QObject::connect(&resolver, &Resolver::lookupFinished,
                         [this](Resolver::LookupId id, const LookupResult &result) { byId.insert(id, result); });
    }
    QHash<Resolver::LookupId, LookupResult> byId;
};

} // namespace

class TestCaresResolver final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void addressToText_data();
    void addressToText();
    void parseServers_data();
    void parseServers();
    void outcomes_data();
    void outcomes();
    void unusableServers_data();
    void unusableServers();
    void manyInFlight();
    void cancelAll();
    void destroyWhileInFlight();
    void systemResolverFromEnvironment();

private:
    DnsmasqProcess m_dns{kOwnLoopback};
    bool m_haveDns = false;
};

void TestCaresResolver::initTestCase()
{
    QString error;
    m_haveDns = !DnsmasqProcess::program().isEmpty();
    if (m_haveDns)
        QVERIFY2(m_dns.start(QStringList{"--local=/test/"} + kRecords, &error), qPrintable(error));
}

void TestCaresResolver::addressToText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero bytes without leading zeros") << QByteArray("\x0a\x00\x00\x01", 4) << "10.0.0.1";
    QTest::newRow("high bytes") << QByteArray("\xff\xfe\x80\x07", 4) << "255.254.128.7";
    QTest::newRow("IPv6") << QByteArray::fromHex("20010db8000000000000000000000001") << "2001:db8::1";
    QTest::newRow("wrong length") << QByteArray("\x01\x02\x03", 3) << "";
}

void TestCaresResolver::addressToText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(AddressToText(bytes), text);
}

void TestCaresResolver::parseServers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("cares");
    QTest::newRow("address") << "127.0.0.1" << true << "127.0.0.1:53";
    QTest::newRow("address and port") << "127.0.0.1:5353" << true << "127.0.0.1:5353";
    QTest::newRow("several, spaces") << "127.0.0.1:5353, 127.0.0.2" << true << "127.0.0.1:5353,127.0.0.2:53";
    QTest::newRow("IPv6 bare") << "::1" << true << "[::1]:53";
    QTest::newRow("IPv6 with port") << "[::1]:5353" << true << "[::1]:5353";
    QTest::newRow("host name") << "dns.example" << false << "";
    QTest::newRow("port too big") << "127.0.0.1:65536" << false << "";
    QTest::newRow("port not a number") << "127.0.0.1:dns" << false << "";
    QTest::newRow("empty port") << "127.0.0.1:" << false << "";
    QTest::newRow("empty item") << "127.0.0.1,,127.0.0.2" << false << "";
    QTest::newRow("unclosed bracket") << "[::1:53" << false << "";
    QTest::newRow("short address") << "127.1" << false << "";
}

void TestCaresResolver::parseServers()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, cares);
    QString result;
    QString error;
    QCOMPARE(parseDnsServers(text, &result, &error), ok);
    if (ok)
        QCOMPARE(result, cares);
    else
        QVERIFY(error.contains(text.split(',').first().trimmed()) || error.contains("''"));
}

void TestCaresResolver::outcomes_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("ipv6"); // the AAAA question instead of the A question
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("address");
    QTest::newRow("IPv4") << "www.taken4.test" << false << int(LookupResult::Address) << "192.0.2.1";
    QTest::newRow("IPv4 question of an IPv6-only name")
        << "www.v6only.test" << false << int(LookupResult::NoAddress) << "";
    QTest::newRow("IPv6 question") << "www.v6only.test" << true << int(LookupResult::Address) << "2001:db8::1";
    QTest::newRow("IPv6 question of an IPv4-only name")
        << "www.taken4.test" << true << int(LookupResult::NoAddress) << "";
    QTest::newRow("both: the IPv4 question") << "www.both.test" << false << int(LookupResult::Address) << "192.0.2.7";
    QTest::newRow("through a CNAME") << "www.alias.test" << false << int(LookupResult::Address) << "192.0.2.1";
    QTest::newRow("exists without address") << "www.noaddr.test" << false << int(LookupResult::NoAddress) << "";
    QTest::newRow("no such name") << "www.missing.test" << false << int(LookupResult::NoSuchName) << "";
    QTest::newRow("no such name, IPv6 question") << "www.missing.test" << true << int(LookupResult::NoSuchName) << "";
    QTest::newRow("already absolute") << "www.taken4.test." << false << int(LookupResult::Address) << "192.0.2.1";
    QTest::newRow("outside the zone: refused") << "www.example.com" << false << int(LookupResult::NoAnswer) << "";
}

void TestCaresResolver::outcomes()
{
    if (!m_haveDns)
        QSKIP("dnsmasq is not installed");
    QFETCH(QString, host);
    QFETCH(bool, ipv6);
    QFETCH(int, kind);
    QFETCH(QString, address);

    auto resolver = makeResolver(m_dns.server(), 300, 1);
    Results results(*resolver);
    QSignalSpy spy(resolver.get(), &Resolver::lookupFinished);
    resolver->resolveHost(7, host, ipv6 ? QueryType::AAAA : QueryType::A);
    QVERIFY(results.byId.isEmpty()); // never from inside resolveHost
    QVERIFY(spy.wait(5000));
    QCOMPARE(spy.size(), 1);
    QCOMPARE(int(results.byId.value(7).kind), kind);
    QCOMPARE(results.byId.value(7).address, address);
    QCOMPARE(resolver->inFlight(), 0);
}

void TestCaresResolver::unusableServers_data()
{
    // A reply without a usable answer, or none at all (a time-out, or a port nobody listens on).
    QTest::addColumn<int>("mode"); // a DnsResponder behaviour, or -1 for a port without a server
    QTest::addColumn<int>("kind");
    QTest::newRow("refused") << int(DnsResponder::Behaviour::Refused) << int(LookupResult::NoAnswer);
    QTest::newRow("server failure") << int(DnsResponder::Behaviour::ServerFailure) << int(LookupResult::NoAnswer);
    QTest::newRow("no answer at all") << int(DnsResponder::Behaviour::Silent) << int(LookupResult::TimedOut);
    QTest::newRow("nothing listening") << -1 << int(LookupResult::TimedOut);
}

void TestCaresResolver::unusableServers()
{
    QFETCH(int, mode);
    QFETCH(int, kind);
    std::unique_ptr<DnsResponder> fake;
    QString server = closedServer(kOwnLoopback);
    if (mode >= 0) {
        fake = std::make_unique<DnsResponder>(kOwnLoopback, DnsResponder::Behaviour(mode));
        QVERIFY(fake->isListening());
        server = fake->server();
    }
    auto resolver = makeResolver(server, 200, 2);
    Results results(*resolver);
    QSignalSpy spy(resolver.get(), &Resolver::lookupFinished);
    resolver->resolveHost(1, "www.taken4.test");
    resolver->resolveHost(2, "www.missing.test");
    QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 2, 5000);
    QCOMPARE(int(results.byId.value(1).kind), kind);
    QCOMPARE(int(results.byId.value(2).kind), kind);
    // Each question once: asking again is the caller's business.
    if (fake)
        QCOMPARE(fake->queries(), 2);
}

void TestCaresResolver::manyInFlight()
{
    if (!m_haveDns)
        QSKIP("dnsmasq is not installed");
    // Many lookups at once over the same sockets; every answer must reach its own id.
    auto resolver = makeResolver(m_dns.server(), 2000, 2);
    Results results(*resolver);
    const QStringList hosts{"www.taken4.test", "www.v6only.test", "www.noaddr.test", "www.missing.test"};
    const QList<LookupResult::Kind> kinds{LookupResult::Address, LookupResult::Address, LookupResult::NoAddress,
                                          LookupResult::NoSuchName};
    constexpr int kCount = 128; // what a run with 128 jobs keeps in flight (a burst much larger overflows dnsmasq)
    for (int i = 0; i < kCount; ++i) {
        resolver->resolveHost(Resolver::LookupId(1000 + i), hosts.at(i % 4),
                              i % 4 == 1 ? QueryType::AAAA : QueryType::A);
    }
    QCOMPARE(resolver->inFlight(), kCount);
    QTRY_COMPARE_WITH_TIMEOUT(results.byId.size(), kCount, 10000);
    for (int i = 0; i < kCount; ++i)
        QCOMPARE(results.byId.value(Resolver::LookupId(1000 + i)).kind, kinds.at(i % 4));
    QCOMPARE(results.byId.value(1001).address, "2001:db8::1");
}

void TestCaresResolver::cancelAll()
{
    DnsResponder silent(kOwnLoopback, DnsResponder::Behaviour::Silent);
    auto resolver = makeResolver(silent.server(), 100, 1);
    Results results(*resolver);
    for (int i = 0; i < 10; ++i)
        resolver->resolveHost(Resolver::LookupId(i), "www.taken4.test");
    QTRY_VERIFY(silent.queries() > 0);
    resolver->cancelAll();
    QCOMPARE(resolver->inFlight(), 0);
    QTest::qWait(300); // past the time-out: nothing may come
    QVERIFY(results.byId.isEmpty());

    // The resolver stays usable after a cancel.
    resolver->resolveHost(99, "www.taken4.test");
    QTRY_VERIFY_WITH_TIMEOUT(results.byId.contains(99), 3000);
    QCOMPARE(results.byId.value(99).kind, LookupResult::TimedOut);
}

void TestCaresResolver::destroyWhileInFlight()
{
    // Destroying the channel calls back every outstanding query; nothing may reach a receiver or freed memory.
    DnsResponder silent(kOwnLoopback, DnsResponder::Behaviour::Silent);
    int reported = 0;
    {
        auto resolver = makeResolver(silent.server(), 100, 1);
        connect(resolver.get(), &Resolver::lookupFinished, this, [&] { ++reported; });
        for (int i = 0; i < 50; ++i)
            resolver->resolveHost(Resolver::LookupId(i), QString("www.n%1.test").arg(i));
        QTRY_VERIFY(silent.queries() > 0);
    }
    QTest::qWait(200);
    QCOMPARE(reported, 0);
}

void TestCaresResolver::systemResolverFromEnvironment()
{
    if (!m_haveDns)
        QSKIP("dnsmasq is not installed");
    QString error;
    {
        const ScopedEnvironment servers(kDnsServerVariable, "no-such-server");
        QVERIFY(!createSystemResolver({}, &error));
        QVERIFY2(error.contains("no-such-server"), qPrintable(error));
    }

    std::unique_ptr<Resolver> resolver;
    {
        const ScopedEnvironment servers(kDnsServerVariable, m_dns.server().toLatin1());
        resolver = createSystemResolver({}, &error);
    }
    QVERIFY2(resolver, qPrintable(error));
    Results results(*resolver);
    resolver->resolveHost(1, "www.taken4.test");
    QTRY_VERIFY_WITH_TIMEOUT(results.byId.contains(1), 5000);
    QCOMPARE(results.byId.value(1).address, "192.0.2.1");

    // An explicit server list wins over the environment.
    const ScopedEnvironment closed(kDnsServerVariable, closedServer(kOwnLoopback).toLatin1());
    resolver = createSystemResolver(m_dns.server(), &error);
    QVERIFY2(resolver, qPrintable(error));
    Results again(*resolver);
    resolver->resolveHost(2, "www.missing.test");
    QTRY_VERIFY_WITH_TIMEOUT(again.byId.contains(2), 5000);
    QCOMPARE(again.byId.value(2).kind, LookupResult::NoSuchName);
}

QTEST_GUILESS_MAIN(TestCaresResolver)
#include "tst_caresresolver.moc"

// The registry client against scripted RDAP servers on loopback: the verdict per answer, TLS trust, the politeness
// budget per registry host, 429 and Retry-After, and stopping.
#include "rdaptestserver.h"
#include "registryclient.h"
#include "retryafter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

namespace {

using Answer = RdapTestServer::Answer;
using Script = QList<Answer>;

// Servers of this binary listen on these (see tests/registry/CMakeLists.txt); the second is "another host".
const QHostAddress kLoopback{QStringLiteral(DOMFALKE_OWN_LOOPBACK)};
const QHostAddress kOtherLoopback{QHostAddress(QStringLiteral(DOMFALKE_OWN_LOOPBACK)).toIPv4Address() + 1};
const QString kName = QStringLiteral("kqab.test");
const QString kPath = QStringLiteral("/domain/kqab.test");

// A bootstrap with one service per suffix.
RdapBootstrap bootstrapFor(const QList<std::pair<QString, QUrl>> &services)
{
    QJsonArray list;
    for (const auto &[suffix, base] : services)
        list.append(QJsonArray{QJsonArray{suffix}, QJsonArray{base.toString()}});
    const auto bootstrap = RdapBootstrap::fromJson(QJsonDocument(QJsonObject{{"services", list}}).toJson());
    return bootstrap.value_or(RdapBootstrap());
}

// A port on the loopback address that nothing listens on: taken from the system and let go again.
QUrl closedBase()
{
    QTcpServer probe;
    probe.listen(kLoopback);
    QUrl url(QStringLiteral("http://%1:%2/").arg(kLoopback.toString()).arg(probe.serverPort()));
    return url;
}

RegistryClient::Options fastOptions()
{
    RegistryClient::Options options;
    options.timeoutMs = 400;
    options.requestsPerSecond = 1000;
    options.backoffMs = 50;
    return options;
}

// Checks one name and waits for its answer.
RegistryAnswer checkOne(RegistryClient &client, const QString &name = kName)
{
    QSignalSpy checked(&client, &RegistryClient::checked);
    client.check(7, name);
    if (!checked.wait(15000) || checked.count() != 1 || checked.first().at(0).toULongLong() != 7) {
        RegistryAnswer none;
        none.reason = RegistryAnswer::NoReason;
        none.detail = QStringLiteral("no answer");
        return none;
    }
    return checked.first().at(1).value<RegistryAnswer>();
}

// Largest number of arrivals within any span of the given length.
int mostWithin(const QList<qint64> &arrivals, qint64 spanMs)
{
    int most = 0;
    for (qsizetype first = 0; first < arrivals.size(); ++first) {
        qsizetype last = first;
        while (last < arrivals.size() && arrivals.at(last) - arrivals.at(first) < spanMs)
            ++last;
        most = std::max(most, int(last - first));
    }
    return most;
}

} // namespace

class TestRegistryClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void verdict_data();
    void verdict();
    void request();
    void answeredWithoutAsking_data();
    void answeredWithoutAsking();
    void unreachable_data();
    void unreachable();
    void checksWaitForTheBootstrap();
    void atMostTwoInFlightPerHost();
    void rateRespected();
    void tooManyRequestsPausesTheHost();
    void overLimitBacksOff_data();
    void overLimitBacksOff();
    void canary_data();
    void canary();
    void canaryOncePerBase();
    void retryAfterCappedOrAbsent_data();
    void retryAfterCappedOrAbsent();
    void retryAfter_data();
    void retryAfter();
    void cancelAll();
    void reasonTexts();

private:
    std::optional<TestTlsIdentity> m_identity;
    std::optional<TestTlsIdentity> m_stranger;
};

void TestRegistryClient::initTestCase()
{
    QString error;
    const QStringList addresses{kLoopback.toString(), kOtherLoopback.toString()};
    m_identity = TestTlsIdentity::make(addresses, &error);
    if (m_identity)
        m_stranger = TestTlsIdentity::make(addresses, &error);
    if (!m_stranger)
        QSKIP(qPrintable("no test certificate (is the openssl tool installed?): " + error));
}

void TestRegistryClient::verdict_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("reason");
    QTest::addColumn<QStringList>("statuses");
    QTest::addColumn<int>("requests");

    const int registered = RegistryAnswer::Registered;
    const int free = RegistryAnswer::NotRegistered;
    const int none = RegistryAnswer::NotConfirmable;
    const int ok = RegistryAnswer::NoReason;
    const int busy = RegistryAnswer::Busy;
    const int unexpected = RegistryAnswer::Unexpected;
    const int unreachable = RegistryAnswer::Unreachable;
    const QStringList noStatus;
    Answer slow = Answer::notFound();
    slow.delayMs = 1500; // beyond the client's time-out of 400 ms
    Answer silent = Answer::notFound();
    silent.silent = true;
    Answer hugeWithoutLength = Answer::huge(300 * 1024);
    hugeWithoutLength.withoutLength = true;
    Answer nearLimit = Answer::huge(200 * 1024);

    QTest::newRow("200 active") << Script{Answer::domain(kName, {"active"})} << registered << ok
                                << QStringList{"active"} << 1;
    QTest::newRow("200 client hold") << Script{Answer::domain(kName, {"client hold"})} << registered << ok
                                     << QStringList{"client hold"} << 1;
    QTest::newRow("200 server hold, pending delete")
        << Script{Answer::domain(kName, {"server hold", "pending delete"})} << registered << ok
        << QStringList{"server hold", "pending delete"} << 1;
    QTest::newRow("200 without status") << Script{Answer::domain(kName, {})} << registered << ok << noStatus << 1;
    QTest::newRow("200 below the body limit") << Script{nearLimit} << registered << ok << QStringList{"active"} << 1;
    QTest::newRow("404") << Script{Answer::notFound()} << free << ok << noStatus << 1;
    QTest::newRow("429, then 404") << Script{Answer::tooMany("0"), Answer::notFound()} << free << ok << noStatus << 2;
    QTest::newRow("429 beyond patience") << Script{Answer::tooMany("0")} << none << busy << noStatus << 4;
    QTest::newRow("500, then 200") << Script{Answer::withStatus(500), Answer::domain(kName, {"active"})} << registered
                                   << ok << QStringList{"active"} << 2;
    QTest::newRow("500 twice") << Script{Answer::withStatus(500)} << none << unexpected << noStatus << 2;
    QTest::newRow("503, then 404") << Script{Answer::withStatus(503), Answer::notFound()} << free << ok << noStatus
                                   << 2;
    QTest::newRow("slow, then 404") << Script{slow, Answer::notFound()} << free << ok << noStatus << 2;
    QTest::newRow("slow twice") << Script{slow} << none << unreachable << noStatus << 2;
    QTest::newRow("silent twice") << Script{silent} << none << unreachable << noStatus << 2;
    QTest::newRow("500, then slow: one retry in all")
        << Script{Answer::withStatus(500), slow} << none << unreachable << noStatus << 2;
    QTest::newRow("malformed JSON") << Script{Answer::withStatus(200, R"({"objectClassName": "domain", "status": [)")}
                                    << none << unexpected << noStatus << 1;
    QTest::newRow("empty 200") << Script{Answer::withStatus(200)} << none << unexpected << noStatus << 1;
    QTest::newRow("JSON list") << Script{Answer::withStatus(200, "[]")} << none << unexpected << noStatus << 1;
    // A 200 whose object is no domain is a notice, such as a quota's: over the limit, never free or registered.
    QTest::newRow("entity, not domain") << Script{Answer::withStatus(
                                               200, R"({"objectClassName": "entity", "status": ["active"]})")}
                                        << none << busy << noStatus << 4;
    QTest::newRow("error object with 200")
        << Script{Answer::withStatus(200, R"({"errorCode": 404, "title": "Not Found"})")} << none << busy << noStatus
        << 4;
    QTest::newRow("quota notice with 200, then 404")
        << Script{Answer::withStatus(200, R"({"notices": [{"title": "Quota exceeded"}]})"), Answer::notFound()} << free
        << ok << noStatus << 2;
    QTest::newRow("huge body") << Script{Answer::huge(300 * 1024)} << none << unexpected << noStatus << 1;
    QTest::newRow("huge body without length") << Script{hugeWithoutLength} << none << unexpected << noStatus << 1;
    QTest::newRow("400") << Script{Answer::withStatus(400)} << none << unexpected << noStatus << 1;
    // Over the limit in other words than 429.
    QTest::newRow("403 beyond patience") << Script{Answer::withStatus(403, R"({"title": "Number of allowed queries "
                                                                          R"(exceeded"})")}
                                         << none << busy << noStatus << 4;
    QTest::newRow("403, then 404") << Script{Answer::withStatus(403), Answer::notFound()} << free << ok << noStatus
                                   << 2;
    QTest::newRow("422 beyond patience") << Script{Answer::withStatus(422)} << none << busy << noStatus << 4;
    QTest::newRow("422, then 200") << Script{Answer::withStatus(422), Answer::domain(kName, {"active"})} << registered
                                   << ok << QStringList{"active"} << 2;
    QTest::newRow("503 beyond patience") << Script{Answer::withStatus(503)} << none << busy << noStatus << 4;
    QTest::newRow("410") << Script{Answer::withStatus(410)} << none << unexpected << noStatus << 1;
    QTest::newRow("304") << Script{Answer::withStatus(304)} << none << unexpected << noStatus << 1;
    // Redirects: "MOVED" stands for the server's own https base, "HTTP" for the same host and port over plain http,
    // "OTHER" for the base of a server on another loopback address.
    QTest::newRow("redirect to https, same host")
        << Script{Answer::redirect("MOVED/domain/moved.test")} << registered << ok << QStringList{"active"} << 1;
    QTest::newRow("redirect to http, same host")
        << Script{Answer::redirect("HTTP/domain/moved.test")} << none << unexpected << noStatus << 1;
    QTest::newRow("redirect to another host")
        << Script{Answer::redirect("OTHER/domain/kqab.test")} << none << unexpected << noStatus << 1;
    QTest::newRow("redirect in a circle")
        << Script{Answer::redirect("MOVED/domain/loop.test", 302)} << none << unexpected << noStatus << 2;
    QTest::newRow("relative redirect") << Script{Answer::redirect("/domain/moved.test", 307)} << registered << ok
                                       << QStringList{"active"} << 1;
    QTest::newRow("3xx without a target") << Script{Answer::withStatus(302)} << none << unexpected << noStatus << 1;
}

void TestRegistryClient::verdict()
{
    QFETCH(Script, script);
    QFETCH(int, kind);
    QFETCH(int, reason);
    QFETCH(QStringList, statuses);
    QFETCH(int, requests);

    RdapTestServer server(kLoopback, &*m_identity);
    RdapTestServer other(kOtherLoopback, &*m_identity);
    QVERIFY(server.isListening() && other.isListening());
    QUrl plain = server.baseUrl();
    plain.setScheme(QStringLiteral("http"));
    for (Answer &answer : script) {
        for (auto &[name, value] : answer.headers) {
            if (name == "Location")
                value = value.replace("MOVED/", server.baseUrl().toEncoded())
                            .replace("HTTP/", plain.toEncoded())
                            .replace("OTHER/", other.baseUrl().toEncoded());
        }
    }
    server.script(kPath, script);
    server.script(QStringLiteral("/domain/moved.test"), {Answer::domain(QStringLiteral("moved.test"), {"active"})});
    server.script(QStringLiteral("/domain/loop.test"), {Answer::redirect(server.baseUrl().toString() + kPath.mid(1))});
    other.setFallback(Answer::domain(kName, {"active"}));

    RegistryClient::Options options = fastOptions();
    options.extraCaCertificates = {m_identity->certificate};
    RegistryClient client(options);
    client.setBootstrap(bootstrapFor({{"test", server.baseUrl()}}));
    const RegistryAnswer answer = checkOne(client);

    QCOMPARE(answer.kind, RegistryAnswer::Kind(kind));
    QCOMPARE(answer.reason, RegistryAnswer::Reason(reason));
    QCOMPARE(answer.statuses, statuses);
    QVERIFY(answer.checkedAt.isValid());
    QCOMPARE(server.requests(kPath), requests);
    QCOMPARE(other.requests(), 0);
    QCOMPARE(client.pending(), 0);
    // A registered name needs no canary: its answer may come first.
    QTRY_COMPARE(client.inFlight(), 0);
    QCOMPARE(server.canaryRequests(), 1);
}

void TestRegistryClient::request()
{
    RdapTestServer server(kLoopback);
    QVERIFY(server.isListening());
    const QString path = QStringLiteral("/rdap/domain/xn--mller-kva.test");
    server.script(path, {Answer::domain(QStringLiteral("xn--mller-kva.test"), {"active"})});
    RegistryClient client(fastOptions());
    client.setBootstrap(bootstrapFor({{"test", server.baseUrl().resolved(QUrl(QStringLiteral("rdap/")))}}));

    QCOMPARE(checkOne(client, QStringLiteral("xn--mller-kva.test")).kind, RegistryAnswer::Registered);
    const QByteArray head = server.lastHead(path);
    QVERIFY2(head.startsWith("GET " + path.toLatin1() + " HTTP/1.1\r\n"), head.constData());
    QVERIFY2(head.contains("\r\nAccept: application/rdap+json"), head.constData());
    QVERIFY2(head.contains("\r\nUser-Agent: Domfalke/"), head.constData());
}

void TestRegistryClient::answeredWithoutAsking_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("reason");

    QTest::newRow("domain without service") << "kqab.example" << int(RegistryAnswer::NoService);
    // A registry knows registrable domains only.
    QTest::newRow("subdomain") << "shop.kqab.test" << int(RegistryAnswer::NoService);
    QTest::newRow("public suffix") << "test" << int(RegistryAnswer::NoService);
    QTest::newRow("not in ACE form") << "müller.test" << int(RegistryAnswer::Unexpected);
    QTest::newRow("upper case") << "KQAB.test" << int(RegistryAnswer::Unexpected);
    QTest::newRow("a path in the name") << "../help/kqab.test" << int(RegistryAnswer::Unexpected);
    QTest::newRow("a query in the name") << "kqab.test?x=1" << int(RegistryAnswer::Unexpected);
    QTest::newRow("empty") << "" << int(RegistryAnswer::Unexpected);
}

void TestRegistryClient::answeredWithoutAsking()
{
    QFETCH(QString, name);
    QFETCH(int, reason);

    RdapTestServer server(kLoopback);
    QVERIFY(server.isListening());
    server.setFallback(Answer::domain(kName, {"active"}));
    RegistryClient client(fastOptions());
    client.setBootstrap(bootstrapFor({{"test", server.baseUrl()}}));
    QSignalSpy checked(&client, &RegistryClient::checked);
    client.check(1, name);
    QCOMPARE(checked.count(), 0); // never from inside check()
    QVERIFY(checked.wait(5000));
    const auto answer = checked.first().at(1).value<RegistryAnswer>();
    QCOMPARE(answer.kind, RegistryAnswer::NotConfirmable);
    QCOMPARE(answer.reason, RegistryAnswer::Reason(reason));
    QCOMPARE(server.requests(), 0);
}

void TestRegistryClient::unreachable_data()
{
    QTest::addColumn<QString>("server"); // "closed", "stranger" (a certificate not trusted), "mismatch" (a trusted
                                         // certificate for another address)
    QTest::addColumn<QString>("detail");

    QTest::newRow("closed port") << "closed"
                                 << "";
    QTest::newRow("certificate not trusted") << "stranger"
                                             << "TLS: ";
    QTest::newRow("certificate for another host") << "mismatch"
                                                  << "TLS: ";
}

void TestRegistryClient::unreachable()
{
    QFETCH(QString, server);
    QFETCH(QString, detail);

    RegistryClient::Options options = fastOptions();
    options.extraCaCertificates = {m_identity->certificate};
    std::optional<TestTlsIdentity> elsewhere;
    std::unique_ptr<RdapTestServer> registry;
    if (server == QLatin1String("stranger")) {
        registry = std::make_unique<RdapTestServer>(kLoopback, &*m_stranger);
    } else if (server == QLatin1String("mismatch")) {
        QString error;
        elsewhere = TestTlsIdentity::make({QStringLiteral("127.0.0.99")}, &error);
        QVERIFY2(elsewhere, qPrintable(error));
        options.extraCaCertificates.append(elsewhere->certificate);
        registry = std::make_unique<RdapTestServer>(kLoopback, &*elsewhere);
    }
    if (registry)
        registry->setFallback(Answer::domain(kName, {"active"}));

    RegistryClient client(options);
    client.setBootstrap(bootstrapFor({{"test", registry ? registry->baseUrl() : closedBase()}}));
    const RegistryAnswer answer = checkOne(client);

    QCOMPARE(answer.kind, RegistryAnswer::NotConfirmable);
    QCOMPARE(answer.reason, RegistryAnswer::Unreachable);
    QVERIFY2(answer.detail.startsWith(detail), qPrintable(answer.detail));
    if (registry) {
        QCOMPARE(registry->requests(), 0);
        QTRY_VERIFY(registry->failedHandshakes() > 0);
    }
}

void TestRegistryClient::checksWaitForTheBootstrap()
{
    RdapTestServer server(kLoopback);
    QVERIFY(server.isListening());
    server.script(kPath, {Answer::domain(kName, {"active"})});
    RegistryClient client(fastOptions());
    QSignalSpy checked(&client, &RegistryClient::checked);
    client.check(1, kName);
    client.check(2, QStringLiteral("kqab.example"));
    QTest::qWait(50);
    QCOMPARE(checked.count(), 0);
    QCOMPARE(client.pending(), 2);

    client.setBootstrap(bootstrapFor({{"test", server.baseUrl()}}));
    QTRY_COMPARE(checked.count(), 2);
    QCOMPARE(server.requests(kPath), 1);
}

// Many names at two registries whose answers take a while: never more than two requests at a time at either.
void TestRegistryClient::atMostTwoInFlightPerHost()
{
    RdapTestServer first(kLoopback);
    RdapTestServer second(kOtherLoopback);
    QVERIFY(first.isListening() && second.isListening());
    for (RdapTestServer *server : {&first, &second}) {
        Answer answer = Answer::notFound();
        answer.delayMs = 50;
        server->setFallback(answer);
    }
    RegistryClient client(fastOptions());
    client.setBootstrap(bootstrapFor({{"one", first.baseUrl()}, {"two", second.baseUrl()}}));
    QSignalSpy checked(&client, &RegistryClient::checked);
    constexpr int kNames = 20;
    int mostInFlight = 0;
    connect(&client, &RegistryClient::checked, this, [&] { mostInFlight = std::max(mostInFlight, client.inFlight()); });
    for (int i = 0; i < kNames; ++i) {
        client.check(2 * i, QStringLiteral("name%1.one").arg(i));
        client.check(2 * i + 1, QStringLiteral("name%1.two").arg(i));
    }
    QTRY_COMPARE_WITH_TIMEOUT(checked.count(), 2 * kNames, 15000);
    // Each registry's canary besides.
    QCOMPARE(first.requests(), kNames + 1);
    QCOMPARE(second.requests(), kNames + 1);
    QCOMPARE(first.maxInFlight(), 2);
    QCOMPARE(second.maxInFlight(), 2);
    QVERIFY(mostInFlight <= 4);
}

// At 10 requests per second no span of a second sees more than 10 requests (one more for a start that falls on the
// span's edge).
void TestRegistryClient::rateRespected()
{
    RdapTestServer server(kLoopback);
    QVERIFY(server.isListening());
    RegistryClient::Options options = fastOptions();
    options.hostRates.insert(QStringLiteral("%1:%2").arg(kLoopback.toString()).arg(server.port()), 10);
    RegistryClient client(options);
    client.setBootstrap(bootstrapFor({{"test", server.baseUrl()}}));
    QSignalSpy checked(&client, &RegistryClient::checked);
    constexpr int kNames = 16;
    for (int i = 0; i < kNames; ++i)
        client.check(i, QStringLiteral("name%1.test").arg(i));
    QTRY_COMPARE_WITH_TIMEOUT(checked.count(), kNames, 15000);
    QCOMPARE(server.requests(), kNames + 1); // and the canary, within the rate
    QVERIFY2(mostWithin(server.arrivals(), 1000) <= 11,
             qPrintable(QString::number(mostWithin(server.arrivals(), 1000))));
}

// A 429 with "Retry-After: 1" holds back every name of that host for a second, and lowers the host's rate.
void TestRegistryClient::tooManyRequestsPausesTheHost()
{
    RdapTestServer server(kLoopback);
    QVERIFY(server.isListening());
    server.script(kPath, {Answer::tooMany("1"), Answer::notFound()});
    RegistryClient::Options options = fastOptions();
    options.requestsPerSecond = 8;
    RegistryClient client(options);
    client.setBootstrap(bootstrapFor({{"test", server.baseUrl()}}));
    QSignalSpy checked(&client, &RegistryClient::checked);
    client.check(1, kName);
    QTRY_COMPARE(server.requests(kPath), 1);
    client.check(2, QStringLiteral("other.test"));
    client.check(3, QStringLiteral("third.test"));
    QTRY_COMPARE_WITH_TIMEOUT(checked.count(), 3, 10000);

    // The canary, the 429, then the rest a second later.
    const QList<qint64> arrivals = server.arrivals();
    QCOMPARE(arrivals.size(), 5);
    QCOMPARE(server.canaryRequests(), 1);
    QVERIFY2(arrivals.at(2) - arrivals.at(1) >= 995, qPrintable(QString::number(arrivals.at(2) - arrivals.at(1))));
    QCOMPARE(client.hostRate(QStringLiteral("%1:%2").arg(kLoopback.toString()).arg(server.port())), 6.0);
    for (const QList<QVariant> &arguments : checked)
        QCOMPARE(arguments.at(1).value<RegistryAnswer>().kind, RegistryAnswer::NotRegistered);
}

void TestRegistryClient::overLimitBacksOff_data()
{
    QTest::addColumn<Answer>("over");

    QTest::newRow("403") << Answer::withStatus(403, R"({"title": "Number of allowed queries exceeded"})");
    QTest::newRow("422") << Answer::withStatus(422);
    QTest::newRow("503") << Answer::withStatus(503);
    QTest::newRow("200 with a quota notice") << Answer::withStatus(
        200, R"({"notices": [{"title": "Quota exceeded"}], "rdapConformance": ["rdap_level_0"]})");
}

// Over the limit in other words than 429: the host pauses 200 ms, then 400 ms (the back-off, doubling), its rate goes
// down a quarter per pause, and the name is answered by the answer after.
void TestRegistryClient::overLimitBacksOff()
{
    QFETCH(Answer, over);

    RdapTestServer server(kLoopback);
    QVERIFY(server.isListening());
    server.script(kPath, {over, over, Answer::notFound()});
    RegistryClient::Options options = fastOptions();
    options.requestsPerSecond = 8;
    options.backoffMs = 200;
    RegistryClient client(options);
    client.setBootstrap(bootstrapFor({{"test", server.baseUrl()}}));
    QCOMPARE(checkOne(client).kind, RegistryAnswer::NotRegistered);

    // The canary first, then the name's three requests.
    const QList<qint64> arrivals = server.arrivals();
    QCOMPARE(arrivals.size(), 4);
    QCOMPARE(server.requests(kPath), 3);
    QVERIFY2(arrivals.at(2) - arrivals.at(1) >= 195, qPrintable(QString::number(arrivals.at(2) - arrivals.at(1))));
    QVERIFY2(arrivals.at(3) - arrivals.at(2) >= 395, qPrintable(QString::number(arrivals.at(3) - arrivals.at(2))));
    QCOMPARE(client.hostRate(QStringLiteral("%1:%2").arg(kLoopback.toString()).arg(server.port())), 4.5);
}

void TestRegistryClient::canary_data()
{
    QTest::addColumn<Script>("canary"); // the answers for /domain/nic.test
    QTest::addColumn<int>("kind");      // of a name the service answers 404
    QTest::addColumn<int>("reason");
    QTest::addColumn<int>("canaryRequests");

    const int free = RegistryAnswer::NotRegistered;
    const int none = RegistryAnswer::NotConfirmable;
    Answer slow = Answer::domain(QStringLiteral("nic.test"), {"active"});
    slow.delayMs = 1500; // beyond the client's time-out of 400 ms

    QTest::newRow("known: 404s count") << Script{Answer::domain(QStringLiteral("nic.test"), {"active"})} << free
                                       << int(RegistryAnswer::NoReason) << 1;
    QTest::newRow("busy at first, then known")
        << Script{Answer::tooMany("0"), Answer::domain(QStringLiteral("nic.test"), {"active"})} << free
        << int(RegistryAnswer::NoReason) << 2;
    // A base that answers 404 to everything (a lost path segment, a proxy): nothing of it is free.
    QTest::newRow("denied: nothing free")
        << Script{Answer::notFound()} << none << int(RegistryAnswer::Contradictory) << 1;
    QTest::newRow("times out") << Script{slow} << none << int(RegistryAnswer::Unreachable) << 2;
    QTest::newRow("busy beyond patience") << Script{Answer::withStatus(403)} << none << int(RegistryAnswer::Busy) << 4;
}

// The canary decides what the base's 404s are worth; a registered name is registered whatever the canary says.
void TestRegistryClient::canary()
{
    QFETCH(Script, canary);
    QFETCH(int, kind);
    QFETCH(int, reason);
    QFETCH(int, canaryRequests);

    RdapTestServer server(kLoopback);
    QVERIFY(server.isListening());
    server.script(QStringLiteral("/domain/nic.test"), canary);
    server.script(QStringLiteral("/domain/taken.test"), {Answer::domain(QStringLiteral("taken.test"), {"active"})});
    RegistryClient client(fastOptions());
    client.setBootstrap(bootstrapFor({{"test", server.baseUrl()}}));
    QSignalSpy checked(&client, &RegistryClient::checked);
    client.check(1, QStringLiteral("free.test"));
    client.check(2, QStringLiteral("taken.test"));
    QTRY_COMPARE_WITH_TIMEOUT(checked.count(), 2, 10000);
    QTRY_COMPARE(client.inFlight(), 0);
    QCOMPARE(server.canaryRequests(), canaryRequests);
    QCOMPARE(server.requests(QStringLiteral("/domain/free.test")), 1);

    QHash<quint64, RegistryAnswer> answers;
    for (const QList<QVariant> &arguments : checked)
        answers.insert(arguments.at(0).toULongLong(), arguments.at(1).value<RegistryAnswer>());
    QCOMPARE(answers.value(1).kind, RegistryAnswer::Kind(kind));
    QCOMPARE(answers.value(1).reason, RegistryAnswer::Reason(reason));
    QCOMPARE(answers.value(2).kind, RegistryAnswer::Registered);

    // Later names of the base: the same, without asking a canary that answered again.
    client.check(3, QStringLiteral("later.test"));
    QTRY_COMPARE_WITH_TIMEOUT(checked.count(), 3, 10000);
    const auto later = checked.last().at(1).value<RegistryAnswer>();
    QCOMPARE(later.kind, RegistryAnswer::Kind(kind));
    QCOMPARE(later.reason, RegistryAnswer::Reason(reason));
    if (kind == RegistryAnswer::NotRegistered || reason == RegistryAnswer::Contradictory)
        QCOMPARE(server.canaryRequests(), canaryRequests);
}

// One canary per base URL, two bases on one host included, however many names.
void TestRegistryClient::canaryOncePerBase()
{
    RdapTestServer server(kLoopback);
    QVERIFY(server.isListening());
    RegistryClient client(fastOptions());
    client.setBootstrap(bootstrapFor({{"one", server.baseUrl().resolved(QUrl(QStringLiteral("a/")))},
                                      {"two", server.baseUrl().resolved(QUrl(QStringLiteral("b/")))}}));
    QSignalSpy checked(&client, &RegistryClient::checked);
    for (int i = 0; i < 10; ++i) {
        client.check(2 * i, QStringLiteral("name%1.one").arg(i));
        client.check(2 * i + 1, QStringLiteral("name%1.two").arg(i));
    }
    QTRY_COMPARE_WITH_TIMEOUT(checked.count(), 20, 10000);
    for (int i = 0; i < 5; ++i)
        client.check(100 + i, QStringLiteral("late%1.two").arg(i));
    QTRY_COMPARE_WITH_TIMEOUT(checked.count(), 25, 10000);

    QCOMPARE(server.requests(QStringLiteral("/a/domain/nic.one")), 1);
    QCOMPARE(server.requests(QStringLiteral("/b/domain/nic.two")), 1);
    QCOMPARE(server.canaryRequests(), 2);
    for (const QList<QVariant> &arguments : checked)
        QCOMPARE(arguments.at(1).value<RegistryAnswer>().kind, RegistryAnswer::NotRegistered);
}

void TestRegistryClient::retryAfterCappedOrAbsent_data()
{
    QTest::addColumn<QByteArray>("retryAfter");

    QTest::newRow("an hour, capped") << QByteArray("3600");
    QTest::newRow("a date next year, capped") << QDateTime::currentDateTimeUtc()
                                                     .addYears(1)
                                                     .toString(QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"))
                                                     .toLatin1();
    QTest::newRow("absent: back-off") << QByteArray();
    QTest::newRow("unreadable: back-off") << QByteArray("soon");
}

// The cap of the test client is 300 ms, its back-off 50 ms: the name is answered well within the patience of the
// check, which an uncapped wait would exceed.
void TestRegistryClient::retryAfterCappedOrAbsent()
{
    QFETCH(QByteArray, retryAfter);

    RdapTestServer server(kLoopback);
    QVERIFY(server.isListening());
    server.script(kPath, {Answer::tooMany(retryAfter), Answer::domain(kName, {"active"})});
    RegistryClient::Options options = fastOptions();
    options.maxRetryAfterMs = 300;
    RegistryClient client(options);
    client.setBootstrap(bootstrapFor({{"test", server.baseUrl()}}));
    QCOMPARE(checkOne(client).kind, RegistryAnswer::Registered);
    QCOMPARE(server.requests(kPath), 2);
}

void TestRegistryClient::retryAfter_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<qint64>("ms");

    QTest::newRow("seconds") << QByteArray("120") << qint64(120000);
    QTest::newRow("zero") << QByteArray("0") << qint64(0);
    QTest::newRow("spaces") << QByteArray(" 5 ") << qint64(5000);
    QTest::newRow("IMF-fixdate") << QByteArray("Sun, 06 Nov 1994 08:50:07 GMT") << qint64(30000);
    QTest::newRow("RFC 850 date") << QByteArray("Sunday, 06-Nov-94 08:50:07 GMT") << qint64(30000);
    QTest::newRow("asctime date") << QByteArray("Sun Nov  6 08:50:07 1994") << qint64(30000);
    QTest::newRow("date in the past") << QByteArray("Sun, 06 Nov 1994 08:00:00 GMT") << qint64(0);
    QTest::newRow("absent") << QByteArray() << qint64(-1);
    QTest::newRow("word") << QByteArray("soon") << qint64(-1);
    QTest::newRow("negative") << QByteArray("-5") << qint64(-1);
    QTest::newRow("fraction") << QByteArray("1.5") << qint64(-1);
    QTest::newRow("date in another zone") << QByteArray("Sun, 06 Nov 1994 08:50:07 CET") << qint64(-1);
    QTest::newRow("too many digits") << QByteArray("99999999999999999999999") << qint64(9223372036854775000LL);
}

void TestRegistryClient::retryAfter()
{
    QFETCH(QByteArray, value);
    QFETCH(qint64, ms);

    const QDateTime now = QDateTime::fromString(QStringLiteral("1994-11-06T08:49:37Z"), Qt::ISODate);
    const qint64 result = retryAfterMs(value, now);
    if (ms > 9000000000000000000LL)
        QVERIFY(result > 9000000000000000000LL);
    else
        QCOMPARE(result, ms);
}

// A stop ends everything at once: requests in flight, names waiting for their turn, answers already queued.
void TestRegistryClient::cancelAll()
{
    RdapTestServer server(kLoopback);
    QVERIFY(server.isListening());
    Answer slow = Answer::notFound();
    slow.delayMs = 300;
    server.setFallback(slow);
    RegistryClient client(fastOptions());
    client.setBootstrap(bootstrapFor({{"test", server.baseUrl()}}));
    QSignalSpy checked(&client, &RegistryClient::checked);
    for (int i = 0; i < 10; ++i)
        client.check(i, QStringLiteral("name%1.test").arg(i));
    QTRY_COMPARE(server.inFlight(), 2);
    client.check(10, QStringLiteral("kqab.example"));

    client.cancelAll();
    QCOMPARE(client.pending(), 0);
    QCOMPARE(client.inFlight(), 0);
    QTRY_COMPARE(server.inFlight(), 0); // the connections were closed, not left to answer
    QTest::qWait(400);
    QCOMPARE(checked.count(), 0);
    QCOMPARE(server.requests(), 3); // the canary, answered at once, and two names

    server.setFallback(Answer::notFound());
    QCOMPARE(checkOne(client).kind, RegistryAnswer::NotRegistered);
}

void TestRegistryClient::reasonTexts()
{
    QCOMPARE(reasonText(RegistryAnswer::NoReason), QString());
    QCOMPARE(reasonText(RegistryAnswer::NoService), QStringLiteral("keine Registry-Abfrage für diese Endung"));
    QCOMPARE(reasonText(RegistryAnswer::Unreachable), QStringLiteral("Registry nicht erreichbar"));
    QCOMPARE(reasonText(RegistryAnswer::Busy), QStringLiteral("Registry ausgelastet"));
    QCOMPARE(reasonText(RegistryAnswer::Unexpected), QStringLiteral("unerwartete Antwort der Registry"));
    QCOMPARE(reasonText(RegistryAnswer::Contradictory), QStringLiteral("Registry antwortet widersprüchlich"));
}

QTEST_GUILESS_MAIN(TestRegistryClient)
#include "tst_registryclient.moc"

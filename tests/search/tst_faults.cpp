// Verdicts when the network misbehaves: real DNS servers on loopback that stop, come back, refuse, fail, stay
// silent, answer only over TCP or answer something that was never asked.
#include "caresresolver.h"
#include "clirun.h"
#include "dnsmasqprocess.h"
#include "dnsresponder.h"
#include "loopbackudpsocket.h"
#include "makeresolver.h"
#include "ownloopback.h"
#include "scopedenvironment.h"
#include "searchrun.h"
#include "wording.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>

namespace {

using Behaviour = DnsResponder::Behaviour;

// One name with so many addresses that its answer does not fit into a UDP datagram of 512 bytes.
constexpr int kManyAddresses = 60;
const QString kManyHost = QStringLiteral("www.ab4.test");

// What dnsmasq knows under ".test" (besides kManyHost) and how each name is to be filed when it answers, for the
// searches "ab?" and "ab??" (digits). Every other name is free.
const QStringList kRecords{
    "--local=/test/",
    "--host-record=www.ab0.test,192.0.2.1",
    "--host-record=www.ab1.test,2001:db8::1",
    "--txt-record=www.ab2.test,kein A",
    "--host-record=www.ab05.test,192.0.2.5",
    "--host-record=www.ab25.test,192.0.2.25",
    "--host-record=www.ab55.test,2001:db8::55",
    "--txt-record=www.ab77.test,kein A",
    "--host-record=www.ab90.test,203.0.113.90",
};
const QHash<QString, QString> kTaken{
    {"www.ab0.test", "www.ab0.test [192.0.2.1]"},      {"www.ab1.test", "www.ab1.test [2001:db8::1]"},
    {"www.ab2.test", "www.ab2.test [ohne Adresse]"},   {"www.ab05.test", "www.ab05.test [192.0.2.5]"},
    {"www.ab25.test", "www.ab25.test [192.0.2.25]"},   {"www.ab55.test", "www.ab55.test [2001:db8::55]"},
    {"www.ab77.test", "www.ab77.test [ohne Adresse]"}, {"www.ab90.test", "www.ab90.test [203.0.113.90]"},
};

// The entry a name gets from an answering dnsmasq. kManyHost's comes first in the answer, which dnsmasq orders as it
// likes.
bool isTrueEntry(const QString &host, const QString &entry)
{
    if (host == kManyHost) {
        static const QRegularExpression many(QStringLiteral(R"(www\.ab4\.test \[198\.51\.100\.([1-9]|[1-5]\d|60)\])"));
        return many.match(entry).hasMatch();
    }
    return entry == kTaken.value(host, host);
}

QString unansweredEntry(const QString &host)
{
    return host + " [keine Antwort]";
}

SearchRequest makeRequest(const QString &pattern)
{
    SearchRequest request;
    request.pattern = pattern;
    request.useDigits = true;
    request.tlds = {".test"};
    return request;
}

// The hosts file that gives kManyHost its addresses, 198.51.100.1 first.
bool writeManyAddresses(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    for (int i = 1; i <= kManyAddresses; ++i)
        file.write(QStringLiteral("198.51.100.%1 %2\n").arg(i).arg(kManyHost).toLatin1());
    return true;
}

// Passes every lookup on to a real resolver and notes the phases of the test in which it started and ended.
class PhaseResolver final : public Resolver
{
public:
    struct Lookup
    {
        int started = 0;
        int ended = -1;
        LookupResult::Kind result = LookupResult::NoAnswer;
    };

    explicit PhaseResolver(Resolver *inner) : m_inner(inner)
    {
        connect(inner, &Resolver::lookupFinished, this, [this](LookupId id, const LookupResult &result) {
            if (m_lookups.contains(id)) {
                Lookup &lookup = lookups[m_lookups.take(id)].last();
                lookup.ended = phase;
                lookup.result = result.kind;
            }
            emit lookupFinished(id, result);
        });
    }

    int tries() const override { return m_inner->tries(); }
    void resolveHost(LookupId id, const QString &host, QueryType type) override
    {
        // The bare domain's lookup counts for its "www" host name.
        const QString www = host.startsWith(QLatin1String("www.")) ? host : QStringLiteral("www.") + host;
        if (!lookups.contains(www) && beforeFirstLookup)
            beforeFirstLookup(www);
        lookups[www].append(Lookup{phase});
        m_lookups.insert(id, www);
        m_inner->resolveHost(id, host, type);
    }
    void cancelAll() override
    {
        m_lookups.clear();
        m_inner->cancelAll();
    }

    int phase = 0;
    QHash<QString, QList<Lookup>> lookups;
    std::function<void(const QString &)> beforeFirstLookup;

private:
    Resolver *m_inner;
    QHash<LookupId, QString> m_lookups;
};

// Runs a search to its end and returns its entries, followed by the end text when it did not complete; onFiled sees
// every verdict as it is filed.
// A failed question is asked again soon, so that the tests need not wait for the patience of a real search.
constexpr SearchRun::Patience kQuickPatience{20, 50, 20000};

QStringList runSearch(const SearchRequest &request, Resolver *resolver, int jobs,
                      const std::function<void(const Verdict &)> &onFiled = {}, int timeoutMs = 30000,
                      const SearchRun::Patience &patience = kQuickPatience)
{
    SearchRun run(request, resolver, jobs);
    run.setPatience(patience);
    QStringList entries;
    QObject::connect(&run, &SearchRun::hostFiled, [&](const Verdict &verdict) {
        entries << entryText(verdict);
        if (onFiled)
            onFiled(verdict);
    });
    QSignalSpy finished(&run, &SearchRun::finished);
    run.start();
    if (!finished.wait(timeoutMs))
        return entries << QStringLiteral("(the search did not end)");
    const auto outcome = finished.first().first().value<SearchOutcome>();
    return outcome == SearchOutcome::Completed ? entries : entries << endText(outcome);
}

// The environment without the variables that steer DNS; short time-outs for servers that are not there.
QProcessEnvironment cliEnvironment()
{
    QProcessEnvironment env = cleanCliEnvironment();
    env.insert("RES_OPTIONS", "timeout:1 attempts:1");
    return env;
}

bool resolvConfSetsTiming()
{
    QFile conf(QStringLiteral("/etc/resolv.conf"));
    if (!conf.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const CaresResolver::Timing timing = CaresResolver::systemTiming(QString::fromLocal8Bit(conf.readAll()), {}, 1);
    return timing.timeoutMs != CaresResolver::kDefaultTimeoutMs || timing.tries != CaresResolver::kDefaultTries;
}

} // namespace

class TestFaults final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void serverStopsAndComesBack_data();
    void serverStopsAndComesBack();
    void misbehavingServers_data();
    void misbehavingServers();
    void timeOuts_data();
    void timeOuts();
    void timeOutsReachTheChannel();
    void answersThatDisagree_data();
    void answersThatDisagree();
    void silentServerWithDefaultTimeOuts();
    void stopWhileServerIsSilent();
    void malformedServerList_data();
    void malformedServerList();
    void serverListForms_data();
    void serverListForms();

private:
    bool startDnsmasq(DnsmasqProcess &dns);

    QTemporaryDir m_dir;
    QString m_manyAddresses;
    bool m_haveDnsmasq = false;
};

void TestFaults::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_manyAddresses = m_dir.filePath("many-addresses");
    QVERIFY(writeManyAddresses(m_manyAddresses));
    m_haveDnsmasq = !DnsmasqProcess::program().isEmpty();
}

bool TestFaults::startDnsmasq(DnsmasqProcess &dns)
{
    const QStringList options = kRecords + QStringList{"--addn-hosts=" + m_manyAddresses};
    QString error;
    if (!dns.start(options, &error)) {
        qWarning("dnsmasq did not start: %s", qPrintable(error));
        return false;
    }
    return true;
}

void TestFaults::serverStopsAndComesBack_data()
{
    QTest::addColumn<int>("jobs");
    QTest::newRow("one lookup at a time") << 1;
    QTest::newRow("16 in flight") << 16;
}

void TestFaults::serverStopsAndComesBack()
{
    // The server goes away before the 21st name in check order is first looked up (its first answers are in by then,
    // even with 16 in flight) and is back before the 61st. A name whose lookups all started and ended while it was
    // away is unanswered; one whose lookups all started and ended while it was there gets its true verdict; one in
    // between gets either, and is never free unless it is free. The search ends normally.
    if (!m_haveDnsmasq)
        QSKIP("dnsmasq is not installed");
    QFETCH(int, jobs);
    DnsmasqProcess dns(kOwnLoopback);
    QVERIFY(startDnsmasq(dns));
    auto cares = makeResolver(dns.server(), 250, 2);
    PhaseResolver resolver(cares.get());
    bool restarted = false;
    // "ab??" runs the first "?" fastest: ab00, ab10, ..., ab90, ab01, ...
    resolver.beforeFirstLookup = [&](const QString &host) {
        if (host == "www.ab02.test") {
            dns.stop();
            resolver.phase = 1;
        } else if (host == "www.ab06.test") {
            restarted = startDnsmasq(dns);
            resolver.phase = 2;
        }
    };
    const QStringList entries = runSearch(makeRequest("ab??"), &resolver, jobs);
    QVERIFY(restarted);
    QCOMPARE(entries.size(), 100);

    int whileAway = 0;
    int afterReturn = 0;
    for (const QString &entry : entries) {
        const QString host = entry.section(QLatin1Char(' '), 0, 0);
        const QList<PhaseResolver::Lookup> lookups = resolver.lookups.value(host);
        QVERIFY2(!lookups.isEmpty(), qPrintable(host));
        QSet<int> phases;
        QString trace;
        for (const PhaseResolver::Lookup &lookup : lookups) {
            phases << lookup.started << lookup.ended;
            trace += QStringLiteral(" %1-%2:%3").arg(lookup.started).arg(lookup.ended).arg(int(lookup.result));
        }
        if (phases == QSet<int>{1}) {
            QVERIFY2(entry == unansweredEntry(host), qPrintable(entry + trace));
            ++whileAway;
        } else if (phases.size() == 1) {
            QVERIFY2(isTrueEntry(host, entry), qPrintable(entry + trace));
            afterReturn += phases.contains(2);
        } else {
            QVERIFY2(isTrueEntry(host, entry) || entry == unansweredEntry(host), qPrintable(entry + trace));
        }
    }
    // Everything from the 61st name on started after the return; of the 40 before, many lost every try to the
    // absence (how many depends on how the failed tries and the new names shared the places in flight).
    QCOMPARE(afterReturn, 40);
    QVERIFY2(whileAway > 0, qPrintable(QString::number(whileAway)));
}

void TestFaults::misbehavingServers_data()
{
    // The servers in the order they are asked: dnsmasq, a port on which nothing listens, or a responder that
    // misbehaves. With dnsmasq among them, every name gets its true verdict (the one with many addresses over
    // TCP); without, the search ends as soon as the first name has used up its tries, as one whose server does not
    // answer, and every name filed is unanswered.
    QTest::addColumn<QStringList>("servers");
    const auto row = [](const char *name, const QStringList &servers) { QTest::newRow(name) << servers; };
    row("dnsmasq", {"dnsmasq"});
    row("dnsmasq, then a closed port", {"dnsmasq", "closed"});
    row("closed port, then dnsmasq", {"closed", "dnsmasq"});
    row("refused, then dnsmasq", {"refused", "dnsmasq"});
    row("server failure, then dnsmasq", {"servfail", "dnsmasq"});
    row("not implemented, then dnsmasq", {"notimp", "dnsmasq"});
    row("silent, then dnsmasq", {"silent", "dnsmasq"});
    row("truncated without TCP, then dnsmasq", {"truncated", "dnsmasq"});
    row("closed port", {"closed"});
    row("refused", {"refused"});
    row("server failure", {"servfail"});
    row("not implemented", {"notimp"});
    row("format error", {"formerr"});
    row("unknown response code", {"unknown"});
    row("silent", {"silent"});
    row("truncated without TCP", {"truncated"});
    row("no such name under a foreign id", {"foreignid"});
    row("no such name for a foreign question", {"foreignname"});
    row("closed port, refused, silent", {"closed", "refused", "silent"});
}

void TestFaults::misbehavingServers()
{
    QFETCH(QStringList, servers);
    const bool withDnsmasq = servers.contains("dnsmasq");
    if (withDnsmasq && !m_haveDnsmasq)
        QSKIP("dnsmasq is not installed");
    const QHash<QString, Behaviour> behaviours{
        {"refused", Behaviour::Refused},         {"servfail", Behaviour::ServerFailure},
        {"notimp", Behaviour::NotImplemented},   {"formerr", Behaviour::FormatError},
        {"unknown", Behaviour::UnknownCode},     {"silent", Behaviour::Silent},
        {"truncated", Behaviour::Truncated},     {"foreignid", Behaviour::ForeignId},
        {"foreignname", Behaviour::ForeignName},
    };
    DnsmasqProcess dns(kOwnLoopback);
    std::vector<std::unique_ptr<DnsResponder>> responders;
    QStringList list;
    for (const QString &server : servers) {
        if (server == "dnsmasq") {
            QVERIFY(startDnsmasq(dns));
            list << dns.server();
        } else if (server == "closed") {
            list << closedServer(kOwnLoopback);
        } else {
            responders.push_back(std::make_unique<DnsResponder>(kOwnLoopback, behaviours.value(server)));
            QVERIFY(responders.back()->isListening());
            list << responders.back()->server();
        }
    }
    auto resolver = makeResolver(list.join(','), 150, 2);
    QStringList entries = runSearch(makeRequest("ab?"), resolver.get(), 16);
    if (!withDnsmasq) {
        QCOMPARE(entries.takeLast(), endText(SearchOutcome::ServerNotAnswering));
        QVERIFY2(entries.size() < 10, qPrintable(entries.join(", ")));
    } else {
        QCOMPARE(entries.size(), 10);
    }
    for (int digit = 0; digit < entries.size(); ++digit) {
        const QString host = QStringLiteral("www.ab%1.test").arg(digit);
        const QString &entry = entries.at(digit);
        QVERIFY2(withDnsmasq ? isTrueEntry(host, entry) : entry == unansweredEntry(host), qPrintable(entry));
    }
    for (const auto &responder : responders)
        QVERIFY(responder->queries() > 0);
}

void TestFaults::timeOuts_data()
{
    QTest::addColumn<QString>("resolvConf");
    QTest::addColumn<QString>("resOptions");
    QTest::addColumn<int>("servers");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<int>("tries");
    const QString twoServers = "nameserver 192.0.2.53\nnameserver 198.51.100.53\n";
    QTest::newRow("nothing set, one server") << ""
                                             << "" << 1 << 1000 << 3;
    QTest::newRow("nothing set, two servers share") << twoServers << "" << 2 << 500 << 3;
    QTest::newRow("nothing set, three servers: half a second each") << ""
                                                                    << "" << 3 << 500 << 3;
    QTest::newRow("resolv.conf") << twoServers + "options ndots:2 timeout:3 attempts:4 rotate\n"
                                 << "" << 2 << 3000 << 4;
    QTest::newRow("resolv.conf with a tab") << "options\ttimeout:2\n"
                                            << "" << 1 << 2000 << 3;
    QTest::newRow("later line wins") << "options timeout:3\noptions timeout:4 attempts:1\n"
                                     << "" << 1 << 4000 << 1;
    QTest::newRow("RES_OPTIONS wins") << "options timeout:3 attempts:4\n"
                                      << "  attempts:1 " << 1 << 3000 << 1;
    QTest::newRow("RES_OPTIONS alone") << ""
                                       << "timeout:2 attempts:3" << 2 << 2000 << 3;
    QTest::newRow("capped as the system caps") << "options timeout:99 attempts:9\n"
                                               << "" << 1 << 30000 << 5;
    QTest::newRow("timeout 0 is 1 s, attempts 0 ignored") << "options timeout:0 attempts:0\n"
                                                          << "" << 1 << 1000 << 3;
    QTest::newRow("garbage ignored") << "options timeout:x attempts:-1 timeout:\n"
                                     << "timeout" << 1 << 1000 << 3;
    QTest::newRow("comment") << "# options timeout:5\n;options attempts:5\n"
                             << "" << 1 << 1000 << 3;
}

void TestFaults::timeOuts()
{
    QFETCH(QString, resolvConf);
    QFETCH(QString, resOptions);
    QFETCH(int, servers);
    QFETCH(int, timeoutMs);
    QFETCH(int, tries);
    const CaresResolver::Timing timing = CaresResolver::systemTiming(resolvConf, resOptions, servers);
    QCOMPARE(timing.timeoutMs, timeoutMs);
    QCOMPARE(timing.tries, tries);
}

void TestFaults::timeOutsReachTheChannel()
{
    // RES_OPTIONS sets both, whatever resolv.conf says; a test's own values win over both.
    const ScopedEnvironment resOptions("RES_OPTIONS", "timeout:2 attempts:3");
    CaresResolver::Options options;
    options.servers = "127.0.0.1:53,127.0.0.2:53";
    QString error;
    const auto configured = CaresResolver::create(options, &error);
    options.timeoutMs = 300;
    options.tries = 1;
    const auto given = CaresResolver::create(options, &error);
    QVERIFY2(configured && given, qPrintable(error));
    QCOMPARE(configured->timing().timeoutMs, 2000);
    QCOMPARE(configured->timing().tries, 3);
    QCOMPARE(given->timing().timeoutMs, 300);
    QCOMPARE(given->timing().tries, 1);
}

void TestFaults::answersThatDisagree_data()
{
    // How the answers to the IPv4 and the IPv6 question together decide (the responder answers every name alike, the
    // bare domain too). "No such name" for the IPv4 question decides (servers that never answer IPv6 questions are
    // common), and the IPv6 question is asked only of a name that exists without an IPv4 address; "no such name" for
    // it then contradicts the IPv4 answer and is no usable answer. Where no IPv4 question gets a usable answer, not
    // even the probes', the server counts as not answering.
    QTest::addColumn<int>("forIpv4");
    QTest::addColumn<int>("forIpv6");
    QTest::addColumn<QString>("entry");
    const auto row = [](const char *name, Behaviour ipv4, Behaviour ipv6, const QString &entry) {
        QTest::newRow(name) << int(ipv4) << int(ipv6) << entry;
    };
    row("no such name for both", Behaviour::NoSuchName, Behaviour::NoSuchName, "www.abc.test");
    row("no such name, IPv6 silent", Behaviour::NoSuchName, Behaviour::Silent, "www.abc.test");
    row("no such name, IPv6 server failure", Behaviour::NoSuchName, Behaviour::ServerFailure, "www.abc.test");
    const QString notAnswering = "\n" + endText(SearchOutcome::ServerNotAnswering);
    row("IPv4 silent, no such name for IPv6", Behaviour::Silent, Behaviour::NoSuchName,
        "www.abc.test [keine Antwort]" + notAnswering);
    row("IPv4 server failure, no such name for IPv6", Behaviour::ServerFailure, Behaviour::NoSuchName,
        "www.abc.test [keine Antwort]" + notAnswering);
    row("IPv4 unknown code, no such name for IPv6", Behaviour::UnknownCode, Behaviour::NoSuchName,
        "www.abc.test [keine Antwort]" + notAnswering);
    row("no IPv4 record, no such name for IPv6", Behaviour::NoData, Behaviour::NoSuchName,
        "www.abc.test [keine Antwort]");
    // "No such name" is a definite answer: the IPv6 question is not asked, and cannot contradict it.
    row("no such name, no IPv6 record", Behaviour::NoSuchName, Behaviour::NoData, "www.abc.test");
    row("no record for either", Behaviour::NoData, Behaviour::NoData, "www.abc.test [ohne Adresse]");
    row("no IPv4 record, IPv6 silent", Behaviour::NoData, Behaviour::Silent, "www.abc.test [keine Antwort]");
    row("alias of a name that does not exist", Behaviour::DanglingAlias, Behaviour::DanglingAlias,
        "www.abc.test [ohne Adresse]");
}

void TestFaults::answersThatDisagree()
{
    QFETCH(int, forIpv4);
    QFETCH(int, forIpv6);
    QFETCH(QString, entry);
    DnsResponder responder{kOwnLoopback, Behaviour(forIpv4), Behaviour(forIpv6)};
    QVERIFY(responder.isListening());
    auto resolver = makeResolver(responder.server(), 200, 2);
    QCOMPARE(runSearch(makeRequest("abc"), resolver.get(), 4), entry.split('\n'));
}

void TestFaults::silentServerWithDefaultTimeOuts()
{
    // A server that never answers: with the resolver's own time-outs and the search's own patience (nothing in
    // resolv.conf or RES_OPTIONS), the name is filed as unanswered after three tries spread over more than ten
    // seconds, one question each (the probes' three names likewise), within 15 s; then the search ends, as one whose
    // server does not answer.
    if (resolvConfSetsTiming())
        QSKIP("/etc/resolv.conf sets its own time-outs");
    const auto noResOptions = ScopedEnvironment::unset("RES_OPTIONS");
    DnsResponder silent(kOwnLoopback, Behaviour::Silent);
    QVERIFY(silent.isListening());
    QString error;
    std::unique_ptr<Resolver> resolver = createSystemResolver(silent.server(), &error);
    QVERIFY2(resolver, qPrintable(error));

    QElapsedTimer clock;
    clock.start();
    const QStringList entries =
        runSearch(makeRequest("abc"), resolver.get(), SearchRun::kWindowMaxJobs, {}, 30000, SearchRun::Patience{});
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(entries,
             (QStringList{unansweredEntry("www.abc.test"), endText(SearchOutcome::ServerNotAnswering)}));
    QVERIFY2(elapsed >= 10000 && elapsed < 15000, qPrintable(QString::number(elapsed)));
    // The three probes and the bare domain three times each, then the www name once (its patience is spent).
    QCOMPARE(silent.queries(), 4 * 3 + 1);
}

void TestFaults::stopWhileServerIsSilent()
{
    // Ctrl-C while every lookup waits for a server that never answers: the search ends at once, long before any
    // time-out, with nothing filed.
    DnsResponder silent(kOwnLoopback, Behaviour::Silent);
    QVERIFY(silent.isListening());
    QProcessEnvironment env = cliEnvironment();
    env.remove("RES_OPTIONS");
    env.insert("DOMFALKE_DNS_SERVER", silent.server());
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(DOMFALKE_CLI, {"--format", "csv", "--tld", ".test", "ab??"});
    QVERIFY(process.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(silent.queries() >= 16, 5000);
    QElapsedTimer clock;
    clock.start();
    ::kill(pid_t(process.processId()), SIGINT);
    QSignalSpy finished(&process, &QProcess::finished);
    QVERIFY(finished.wait(5000));
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 130);
    QCOMPARE(process.readAllStandardOutput(), QByteArray("host,verdict,address,registry\n"));
}

void TestFaults::malformedServerList_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("culprit"); // what the message must quote
    const auto row = [](const char *name, const QString &value, const QString &culprit = {}) {
        QTest::newRow(name) << value << (culprit.isNull() ? value : culprit);
    };
    row("trailing comma", "127.0.0.1:5353,");
    row("leading comma", ",127.0.0.1");
    row("empty between commas", "127.0.0.1, ,127.0.0.2");
    row("port 0", "127.0.0.1:0");
    row("port 65536", "127.0.0.1:65536");
    row("port abc", "127.0.0.1:abc");
    row("port with sign", "127.0.0.1:+53");
    row("empty port", "127.0.0.1:");
    row("two ports", "127.0.0.1:53:53");
    row("octet too big", "127.0.0.256");
    row("three octets", "127.0.1");
    row("host name", "localhost");
    row("second item bad", "127.0.0.1,dns.example:53", "dns.example:53");
    row("IPv6 port 0", "[::1]:0");
    row("IPv6 unclosed bracket", "[::1:5353");
    row("IPv6 empty port", "[::1]:");
    row("IPv6 junk after bracket", "[::1]5353");
    row("IPv6 bad address", "[::g]:53");
    row("IPv4 in brackets", "[127.0.0.1]:53");
    row("IPv6 closing bracket only", "::1]:53");
    row("empty brackets", "[]:53");
}

void TestFaults::malformedServerList()
{
    // Refused with a clear message that quotes the culprit: by the factory (the window shows its text), and by
    // domfalke-cli with exit status 2 and nothing on stdout, given as --server or as DOMFALKE_DNS_SERVER.
    QFETCH(QString, value);
    QFETCH(QString, culprit);

    QString error;
    bool created = false;
    QString envError;
    {
        const ScopedEnvironment servers(kDnsServerVariable, value.toUtf8());
        created = createSystemResolver({}, &error) != nullptr;
        envError = error;
    }
    const auto noServers = ScopedEnvironment::unset(kDnsServerVariable);
    const bool createdGiven = createSystemResolver(value, &error) != nullptr;
    QVERIFY(!created);
    QVERIFY(!createdGiven);
    QVERIFY2(error.startsWith("Ungültige DNS-Server-Angabe '" + culprit + "'"), qPrintable(error));
    QVERIFY2(envError.contains("DOMFALKE_DNS_SERVER") && envError.contains("'" + culprit + "'"), qPrintable(envError));

    const CliResult option = runCli({"--server", value, "--tld", ".test", "abc"}, cliEnvironment());
    QCOMPARE(option.exitCode, 2);
    QVERIFY2(option.err.startsWith("Ungültige DNS-Server-Angabe '" + culprit + "'"), qPrintable(option.err));
    QCOMPARE(option.out, QString());

    QProcessEnvironment env = cliEnvironment();
    env.insert("DOMFALKE_DNS_SERVER", value);
    const CliResult fromEnv = runCli({"--tld", ".test", "abc"}, env);
    QCOMPARE(fromEnv.exitCode, 2);
    QVERIFY2(fromEnv.err.contains("DOMFALKE_DNS_SERVER") && fromEnv.err.contains("'" + culprit + "'"),
             qPrintable(fromEnv.err));
    QCOMPARE(fromEnv.out, QString());
}

void TestFaults::serverListForms_data()
{
    // %4 is dnsmasq on an IPv4 loopback address, %6 dnsmasq on ::1.
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("fromEnvironment");
    QTest::newRow("IPv6 with port") << "[%6]" << false;
    QTest::newRow("IPv6 with port, environment") << "[%6]" << true;
    QTest::newRow("spaces around items") << "  [%6] ,  %4  " << false;
    QTest::newRow("IPv4 and IPv6, environment") << "%4,[%6]" << true;
}

void TestFaults::serverListForms()
{
    // Accepted forms reach the server they name.
    if (!m_haveDnsmasq)
        QSKIP("dnsmasq is not installed");
    QFETCH(QString, value);
    QFETCH(bool, fromEnvironment);
    DnsmasqProcess dns4(kOwnLoopback);
    DnsmasqProcess dns6(QStringLiteral("::1"));
    QVERIFY(startDnsmasq(dns4));
    if (!startDnsmasq(dns6))
        QSKIP("no IPv6 on loopback");
    value.replace("[%6]", dns6.server()).replace("%4", dns4.server());

    QProcessEnvironment env = cliEnvironment();
    QStringList args{"--tld", ".test", "--digits", "ab?"};
    if (fromEnvironment)
        env.insert("DOMFALKE_DNS_SERVER", value);
    else
        args = QStringList{"--server", value} + args;
    const CliResult result = runCli(args, env);
    QCOMPARE(result.err, QString());
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.out.startsWith("www.ab0.test\ttaken\t192.0.2.1\nwww.ab1.test\ttaken\t2001:db8::1\n"),
             qPrintable(result.out));
}

QTEST_GUILESS_MAIN(TestFaults)
#include "tst_faults.moc"

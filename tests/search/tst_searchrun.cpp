#include "expectedtexts.h"
#include "hostsource.h"
#include "scriptedresolver.h"
#include "searchrun.h"
#include "wording.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

using Answer = ScriptedResolver::Answer;

SearchRequest makeRequest(const QString &pattern, const QStringList &tlds = {".test"}, bool letters = true,
                          bool digits = false, bool hyphen = false)
{
    SearchRequest request;
    request.pattern = pattern;
    request.tlds = tlds;
    request.useLetters = letters;
    request.useDigits = digits;
    request.useHyphen = hyphen;
    return request;
}

// Everything a run reports, in the order it reports it, worded as the window words it.
struct Recorder
{
    explicit Recorder(SearchRun &run)
    {
        hitTexts << hitCountText(0);
        QObject::connect(&run, &SearchRun::hostFiled, [this, &run](const Verdict &verdict) {
            verdicts << verdict;
            entries << qMakePair(verdict.list(), entryText(verdict));
            if (verdict.list() == FreeList)
                hitTexts << hitCountText(run.hitCount());
        });
        QObject::connect(&run, &SearchRun::lookupStarted,
                         [this](const QString &name, int attempt) { statusTexts << lookupStatusText(name, attempt); });
        QObject::connect(&run, &SearchRun::wildcardDomainFound,
                         [this](const QString &domain) { statusTexts << wildcardNotice(domain); });
        QObject::connect(&run, &SearchRun::inventedAnswersFound, [this] { warnings << redirectionWarning(); });
        QObject::connect(&run, &SearchRun::progressChanged,
                         [this](qint64 done, qint64 total) { progress << qMakePair(done, total); });
        QObject::connect(&run, &SearchRun::finished, [this](SearchOutcome outcome) {
            statusTexts << endText(outcome);
            ends << (outcome == SearchOutcome::Stopped);
        });
    }

    QStringList entryTexts() const
    {
        QStringList texts;
        for (const auto &entry : entries)
            texts << entry.second;
        return texts;
    }
    QStringList hosts() const
    {
        QStringList names;
        for (const Verdict &verdict : verdicts)
            names << verdict.host;
        return names;
    }

    QList<QPair<int, QString>> entries;
    QList<Verdict> verdicts;
    QStringList statusTexts;
    QStringList hitTexts;
    QList<QPair<qint64, qint64>> progress;
    QList<bool> ends;
    QStringList warnings;
};

// One entry of a scripted resolver's table: a host name or pattern, or the default answer when the name is empty.
struct Rule
{
    QString name;
    LookupResult::Kind kind;
    QString address;
};

void Script(ScriptedResolver &resolver, const QList<Rule> &rules)
{
    for (const Rule &rule : rules) {
        if (rule.name.isEmpty())
            resolver.setDefaultAnswer({rule.kind, rule.address, 0});
        else
            resolver.setAnswer(rule.name, rule.kind, rule.address);
    }
}

// The probes' names have a random label of 20 characters or more; the candidates of these tests are shorter.
const QString kLongLabel = QString(20, QLatin1Char('?')) + QLatin1Char('*');

bool isProbe(const QString &name)
{
    static const QRegularExpression probe(QStringLiteral("^(www\\.)?[a-z0-9]{20,}\\."));
    return probe.match(name).hasMatch();
}

// The lookups of host names and bare domains, without the probes.
QStringList hostLookups(const ScriptedResolver &resolver)
{
    QStringList names;
    for (const QString &name : resolver.lookups()) {
        if (!isProbe(name))
            names << name;
    }
    return names;
}

// The patience of the tests: a failed question is asked again after 5 ms, and after 10 ms once more.
constexpr SearchRun::Patience kQuickPatience{5, 10, 20000};

// The first question about each host name (its www name or its bare domain), as its www host name, in order.
QStringList hostsInQuestionOrder(const ScriptedResolver &resolver)
{
    QStringList hosts;
    for (const QString &question : hostLookups(resolver)) {
        const QString name = question.section(' ', 0, 0);
        const QString host = name.startsWith("www.") ? name : "www." + name;
        if (!hosts.contains(host))
            hosts << host;
    }
    return hosts;
}

// Host names from a list, in its order; those from holdAt on come only after release(), as when a slow pipe or a
// registry check holds the search.
class ListSource final : public HostSource
{
public:
    explicit ListSource(QList<HostCandidate> hosts, qsizetype holdAt = -1) : m_hosts(std::move(hosts)), m_holdAt(holdAt)
    {
    }

    bool next(HostCandidate *out) override
    {
        if (m_next == m_hosts.size() || m_next == m_holdAt)
            return false;
        *out = m_hosts.at(m_next++);
        return true;
    }
    bool atEnd() const override { return m_next == m_hosts.size(); }
    qint64 total() const override { return m_hosts.size(); }
    void release()
    {
        m_holdAt = -1;
        emit readyRead();
    }

private:
    QList<HostCandidate> m_hosts;
    qsizetype m_holdAt;
    qsizetype m_next = 0;
};

// Runs a real event loop (QTest::qWaitFor would sleep between its rounds) until the run has finished.
bool runToEnd(SearchRun &run, const Recorder &recorder, int timeoutMs = 10000)
{
    QSignalSpy finished(&run, &SearchRun::finished);
    run.setPatience(kQuickPatience);
    run.start();
    return finished.wait(timeoutMs) && recorder.ends.size() == 1;
}

} // namespace

Q_DECLARE_METATYPE(Rule)
Q_DECLARE_METATYPE(SearchRequest)

class TestSearchRun final : public QObject
{
    Q_OBJECT

private slots:
    void filesInCheckOrder();
    void verdicts_data();
    void verdicts();
    void probes_data();
    void probes();
    void answersBeforeProbes();
    void stopWhileProbing();
    void invalidNamesNotLookedUp();
    void hitCountAndProgress();
    void patternWithoutWildcard();
    void setsFollowDomainRules();
    void jobsOneIsStrict();
    void stopBeforeLookups();
    void stopDuringLookups();
    void stopDuringSecondAttempt();
    void stopAfterEnd();
    void stopInsideLastStatusText();
    void longBacklogStaysResponsive();
    void adaptiveOrder_data();
    void adaptiveOrder();
    void overloadSlowsDown();
    void lameNamesDoNotSlowDown();
    void boundedPatience();
    void stopDuringBackOff();
    void rateCap();
    void calmWhileWaiting_data();
    void calmWhileWaiting();
    void probePatience_data();
    void probePatience();
    void manyDomains();
    void serverNotAnswering_data();
    void serverNotAnswering();
    void heldSearchIsNotSilent();
};

void TestSearchRun::filesInCheckOrder()
{
    // Answers arrive in reverse: the first host names answer last. Filing must still follow the check order,
    // candidate by candidate and, within each, the domains in the order given.
    ScriptedResolver resolver;
    QStringList expected;
    int delay = 120;
    for (int digit = 0; digit <= 9; ++digit) {
        for (const QString tld : {".test", ".example"}) {
            const QString host = QString("www.a%1c%2").arg(digit).arg(tld);
            expected << host;
            resolver.setAnswer(host, digit % 3 ? LookupResult::Address : LookupResult::NoSuchName, "192.0.2.7", delay);
            delay -= 5;
        }
    }
    SearchRun run(makeRequest("a?c", {".test", ".example"}, false, true), &resolver, 4);
    Recorder recorder(run);
    QVERIFY(runToEnd(run, recorder));

    QCOMPARE(recorder.hosts(), expected);
    QCOMPARE(recorder.entries.first(), qMakePair(int(FreeList), QString("www.a0c.test")));
    QCOMPARE(recorder.entries.at(2), qMakePair(int(TakenList), QString("www.a1c.test [192.0.2.7]")));
    // Questions start in check order too, whichever name of a host comes first.
    QCOMPARE(hostsInQuestionOrder(resolver), expected);
    QCOMPARE(resolver.maxInFlight(), 4);
    QCOMPARE(recorder.ends, QList<bool>{false});
    QCOMPARE(recorder.statusTexts.last(), "Fertig.");
}

void TestSearchRun::verdicts_data()
{
    // What a zone holds for the www name and for the bare domain (one answer per try, the last one repeats), the
    // verdict, and the questions asked in either order. A question is "name", or "name AAAA"; the letter after it is
    // the try the status panel shows, always with the www host name the verdict is for (no letter for the IPv6
    // question that follows a definite IPv4 one).
    QTest::addColumn<QList<Answer>>("www");
    QTest::addColumn<QList<Answer>>("bare");
    QTest::addColumn<int>("list");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QStringList>("wwwFirst");
    QTest::addColumn<QStringList>("bareFirst");

    const QString host = "www.abc.test";
    const auto one = [](LookupResult::Kind kind, const QString &address = {}) {
        return QList<Answer>{{kind, address, 0}};
    };
    const QList<Answer> noSuchName = one(LookupResult::NoSuchName);
    const QList<Answer> exists = one(LookupResult::NoAddress);
    const QList<Answer> failing = one(LookupResult::NoAnswer);
    const QString w = "www.abc.test";
    const QString b = "abc.test";

    QTest::newRow("IPv4 address") << one(LookupResult::Address, "192.0.2.1") << one(LookupResult::Address, "192.0.2.10")
                                  << 0 << host + " [192.0.2.1]"
                                  << "taken"
                                  << "192.0.2.1" << QStringList{w + " a"} << QStringList{b + " a", w + " a"};
    QTest::newRow("IPv6 address only") << one(LookupResult::Address, "2001:db8::1") << exists << 0
                                       << host + " [2001:db8::1]"
                                       << "taken"
                                       << "2001:db8::1" << QStringList{w + " a", w + " AAAA"}
                                       << QStringList{b + " a", w + " a", w + " AAAA"};
    QTest::newRow("exists without address")
        << exists << exists << 0 << host + " [ohne Adresse]"
        << "taken"
        << "" << QStringList{w + " a", w + " AAAA"} << QStringList{b + " a", w + " a", w + " AAAA"};
    QTest::newRow("registered without www")
        << noSuchName << one(LookupResult::Address, "192.0.2.9") << 0 << host + " [registriert]"
        << "taken"
        << "" << QStringList{w + " a", b + " a"} << QStringList{b + " a", w + " a"};
    QTest::newRow("registered without www or address")
        << noSuchName << exists << 0 << host + " [registriert]"
        << "taken"
        << "" << QStringList{w + " a", b + " a"} << QStringList{b + " a", w + " a"};
    QTest::newRow("no such name") << noSuchName << noSuchName << 1 << host << "free"
                                  << "" << QStringList{w + " a", b + " a"} << QStringList{b + " a"};
    QTest::newRow("a definite answer is final")
        << QList<Answer>{{LookupResult::NoSuchName, {}, 0}, {LookupResult::Address, "192.0.2.3", 0}} << noSuchName << 1
        << host << "free"
        << "" << QStringList{w + " a", b + " a"} << QStringList{b + " a"};
    // Two tries per name here; the second try of the bare domain spends it, so the www name gets one.
    QTest::newRow("server failure is not free")
        << failing << failing << 0 << host + " [keine Antwort]"
        << "unanswered"
        << "" << QStringList{w + " a", w + " b"} << QStringList{b + " a", b + " b", w + " a"};
    QTest::newRow("time-out is not free")
        << one(LookupResult::TimedOut) << one(LookupResult::TimedOut) << 0 << host + " [keine Antwort]"
        << "unanswered"
        << "" << QStringList{w + " a", w + " b"} << QStringList{b + " a", b + " b", w + " a"};
    QTest::newRow("second try finds the address")
        << QList<Answer>{{LookupResult::NoAnswer, {}, 0}, {LookupResult::Address, "198.51.100.4", 0}} << exists << 0
        << host + " [198.51.100.4]"
        << "taken"
        << "198.51.100.4" << QStringList{w + " a", w + " b"} << QStringList{b + " a", w + " a", w + " b"};
    QTest::newRow("free only when the second try says so")
        << QList<Answer>{{LookupResult::NoAnswer, {}, 0}, {LookupResult::NoSuchName, {}, 0}} << noSuchName << 1 << host
        << "free"
        << "" << QStringList{w + " a", w + " b", b + " a"} << QStringList{b + " a"};
    QTest::newRow("bare domain unanswered is not free")
        << noSuchName << failing << 0 << host + " [keine Antwort]"
        << "unanswered"
        << "" << QStringList{w + " a", b + " a", b + " b"} << QStringList{b + " a", b + " b", w + " a"};
    QTest::newRow("failing bare domain, the www name settles it")
        << one(LookupResult::Address, "192.0.2.2") << failing << 0 << host + " [192.0.2.2]"
        << "taken"
        << "192.0.2.2" << QStringList{w + " a"} << QStringList{b + " a", b + " b", w + " a"};
}

void TestSearchRun::verdicts()
{
    QFETCH(QList<Answer>, www);
    QFETCH(QList<Answer>, bare);
    QFETCH(int, list);
    QFETCH(QString, entry);
    QFETCH(QString, word);
    QFETCH(QString, address);
    QFETCH(QStringList, wwwFirst);
    QFETCH(QStringList, bareFirst);

    for (const SearchRun::Order order : {SearchRun::Order::WwwFirst, SearchRun::Order::BareFirst}) {
        const bool firstWww = order == SearchRun::Order::WwwFirst;
        const QStringList questions = firstWww ? wwwFirst : bareFirst;
        ScriptedResolver resolver;
        resolver.setTries(2);
        resolver.setAnswers("www.abc.test", www);
        resolver.setAnswers("abc.test", bare);
        SearchRun run(makeRequest("abc"), &resolver, 16);
        run.setOrder(order);
        Recorder recorder(run);
        QVERIFY(runToEnd(run, recorder));

        const QString context = firstWww ? "www name first" : "bare domain first";
        QVERIFY2(recorder.entries == (QList<QPair<int, QString>>{{list, entry}}), qPrintable(context));
        QCOMPARE(verdictWord(recorder.verdicts.first()), word);
        QCOMPARE(recorder.verdicts.first().kind == VerdictKind::TakenAddress ? recorder.verdicts.first().address
                                                                             : QString(),
                 address);
        QStringList asked;
        QStringList status;
        for (const QString &question : questions) {
            const QStringList parts = question.split(' ');
            const bool lettered = parts.last().size() == 1;
            asked << (lettered ? parts.mid(0, parts.size() - 1) : parts).join(' ');
            if (lettered)
                status << lookupStatusText("www.abc.test", parts.last().at(0).unicode() - 'a' + 1);
        }
        QVERIFY2(hostLookups(resolver) == asked,
                 qPrintable(context + ": " + hostLookups(resolver).join(", ") + " instead of " + asked.join(", ")));
        QVERIFY2(recorder.statusTexts == status + QStringList{"Fertig."},
                 qPrintable(context + ": " + recorder.statusTexts.join(" | ")));
        QCOMPARE(recorder.hitTexts,
                 list == FreeList ? QStringList({"Keine Treffer", "1 Treffer"}) : QStringList{"Keine Treffer"});
        QVERIFY(recorder.warnings.isEmpty());
    }
}

void TestSearchRun::probes_data()
{
    QTest::addColumn<QList<Rule>>("rules");
    QTest::addColumn<QStringList>("tlds");
    QTest::addColumn<QStringList>("entries"); // of the candidate "abc", in the order of tlds
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<bool>("warned");
    QTest::addColumn<QStringList>("wildcards"); // domains with a notice in the status panel

    const Rule wildcardXy{"*.xy", LookupResult::Address, "198.51.100.77"};
    const Rule liar{"", LookupResult::Address, "203.0.113.66"};
    const QString wildcardEntry = " [keine Aussage: Platzhalter-Domain]";
    const QString redirectEntry = " [keine Aussage: DNS-Umleitung]";

    QTest::newRow("wildcard domain, normal domain beside it")
        << QList<Rule>{wildcardXy} << QStringList{".xy", ".test"}
        << QStringList{"www.abc.xy" + wildcardEntry, "www.abc.test"} << QStringList{"unanswered", "free"} << false
        << QStringList{".xy"};
    QTest::newRow("wildcard domain, a name with its own address")
        << QList<Rule>{{"www.abc.xy", LookupResult::Address, "198.51.100.5"}, wildcardXy} << QStringList{".xy"}
        << QStringList{"www.abc.xy [198.51.100.5]"} << QStringList{"taken"} << false << QStringList{".xy"};
    // Below a name that exists the wildcard does not apply: "www" of it does not exist.
    QTest::newRow("wildcard domain, registered without www")
        << QList<Rule>{{"www.abc.xy", LookupResult::NoSuchName, {}},
                       {"abc.xy", LookupResult::Address, "198.51.100.6"},
                       wildcardXy}
        << QStringList{".xy"} << QStringList{"www.abc.xy [registriert]"} << QStringList{"taken"} << false
        << QStringList{".xy"};
    QTest::newRow("lying resolver") << QList<Rule>{liar} << QStringList{".test"}
                                    << QStringList{"www.abc.test" + redirectEntry} << QStringList{"unanswered"} << true
                                    << QStringList{};
    QTest::newRow("lying resolver, taken name")
        << QList<Rule>{liar, {"www.abc.test", LookupResult::Address, "192.0.2.1"}} << QStringList{".test"}
        << QStringList{"www.abc.test [192.0.2.1]"} << QStringList{"taken"} << true << QStringList{};
    QTest::newRow("lying resolver, registered without www")
        << QList<Rule>{liar, {"abc.test", LookupResult::Address, "192.0.2.8"}} << QStringList{".test"}
        << QStringList{"www.abc.test [registriert]"} << QStringList{"taken"} << true << QStringList{};
    QTest::newRow("lying resolver, the bare domain does not exist")
        << QList<Rule>{liar, {"abc.test", LookupResult::NoSuchName, {}}} << QStringList{".test"}
        << QStringList{"www.abc.test"} << QStringList{"free"} << true << QStringList{};
    QTest::newRow("lying resolver and a wildcard domain")
        << QList<Rule>{liar, wildcardXy} << QStringList{".test", ".xy"}
        << QStringList{"www.abc.test" + redirectEntry, "www.abc.xy" + wildcardEntry}
        << QStringList{"unanswered", "unanswered"} << true << QStringList{".xy"};
    QTest::newRow("two invented addresses")
        << QList<Rule>{{"*.com", LookupResult::Address, "203.0.113.1"},
                       {"*.invalid", LookupResult::Address, "203.0.113.2"},
                       {"*abc.test", LookupResult::Address, "203.0.113.2"},
                       {"*abc.example", LookupResult::Address, "203.0.113.1"},
                       {"www.abc.de", LookupResult::Address, "192.0.2.4"}}
        << QStringList{".test", ".example", ".de"}
        << QStringList{"www.abc.test" + redirectEntry, "www.abc.example" + redirectEntry, "www.abc.de [192.0.2.4]"}
        << QStringList{"unanswered", "unanswered", "taken"} << true << QStringList{};
    QTest::newRow("probes without usable answer")
        << QList<Rule>{{"", LookupResult::NoAnswer, {}},
                       {"*abc.test", LookupResult::NoSuchName, {}},
                       {"www.abc.example", LookupResult::Address, "192.0.2.5"}}
        << QStringList{".test", ".example"} << QStringList{"www.abc.test", "www.abc.example [192.0.2.5]"}
        << QStringList{"free", "taken"} << false << QStringList{};
}

void TestSearchRun::probes()
{
    QFETCH(QList<Rule>, rules);
    QFETCH(QStringList, tlds);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, words);
    QFETCH(bool, warned);
    QFETCH(QStringList, wildcards);

    // The probes and their rules apply to whichever question comes first.
    for (const SearchRun::Order order : {SearchRun::Order::WwwFirst, SearchRun::Order::BareFirst}) {
        ScriptedResolver resolver;
        Script(resolver, rules);
        SearchRun run(makeRequest("abc", tlds), &resolver, 16);
        run.setOrder(order);
        Recorder recorder(run);
        QVERIFY(runToEnd(run, recorder));

        QCOMPARE(recorder.entryTexts(), entries);
        QStringList filedWords;
        for (const Verdict &verdict : recorder.verdicts)
            filedWords << verdictWord(verdict);
        QCOMPARE(filedWords, words);
        QCOMPARE(recorder.warnings, warned ? QStringList{Expected::kRedirectionWarning} : QStringList{});
        QStringList notices;
        for (const QString &tld : tlds) {
            if (recorder.statusTexts.contains(wildcardNotice(tld)))
                notices << tld;
        }
        QCOMPARE(notices, wildcards);
        QCOMPARE(recorder.statusTexts.count(wildcardNotice(".xy")), int(wildcards.size()));

        // The probes: one name under .com, one under .invalid, "www." + a name under each domain; each asked once,
        // before every host name.
        const QStringList lookups = resolver.lookups();
        const QStringList probes = lookups.mid(0, tlds.size() + 2);
        QCOMPARE(QSet<QString>(probes.begin(), probes.end()).size(), probes.size());
        for (const QString &name : lookups.filter(QRegularExpression("[a-z0-9]{20}")))
            QVERIFY2(probes.contains(name), qPrintable(name)); // asked again only after a failure
        QVERIFY2(QRegularExpression("^[a-z0-9]{20,}\\.com$").match(probes.at(0)).hasMatch(), qPrintable(probes.at(0)));
        QVERIFY2(QRegularExpression("^[a-z0-9]{20,}\\.invalid$").match(probes.at(1)).hasMatch(),
                 qPrintable(probes.at(1)));
        for (int i = 0; i < tlds.size(); ++i) {
            QVERIFY2(QRegularExpression("^www\\.[a-z0-9]{20,}" + QRegularExpression::escape(tlds.at(i)) + "$")
                         .match(probes.at(i + 2))
                         .hasMatch(),
                     qPrintable(probes.at(i + 2)));
        }
    }
}

void TestSearchRun::answersBeforeProbes()
{
    // The host names answer at once, the probes late: nothing is filed before the probes are in, and a name whose
    // answer turns out to be an invented one asks for its bare domain only then.
    ScriptedResolver resolver;
    resolver.setAnswer(kLongLabel + ".com", LookupResult::Address, "203.0.113.66", -1);
    resolver.setAnswer(kLongLabel + ".invalid", LookupResult::NoSuchName, {}, -1);
    resolver.setAnswer("www." + kLongLabel + ".test", LookupResult::Address, "203.0.113.66", -1);
    resolver.setAnswer("www.abb.test", LookupResult::Address, "203.0.113.66");
    resolver.setAnswer("abb.test", LookupResult::Address, "192.0.2.8");
    resolver.setAnswer("www.abc.test", LookupResult::Address, "192.0.2.1");
    resolver.setAnswer("www.abd.test", LookupResult::Address, "203.0.113.66");
    resolver.setAnswer("abd.test", LookupResult::Address, "203.0.113.66");
    SearchRun run(makeRequest("ab?"), &resolver, 8);
    run.setOrder(SearchRun::Order::WwwFirst);
    Recorder recorder(run);
    run.start();
    // 23 free names with the www name and the bare domain, three with the www name alone, so far.
    QTRY_COMPARE(resolver.lookupCount(), 3 + 23 * 2 + 3);
    QCOMPARE(resolver.inFlight(), 3);
    QVERIFY(recorder.entries.isEmpty());
    QVERIFY(!hostLookups(resolver).contains("abb.test"));
    QVERIFY(!hostLookups(resolver).contains("abd.test"));

    QCOMPARE(resolver.release(), 3);
    QTRY_COMPARE(recorder.ends, QList<bool>{false});
    QCOMPARE(recorder.warnings, QStringList{Expected::kRedirectionWarning});
    QCOMPARE(recorder.entryTexts().mid(0, 4),
             (QStringList{"www.aba.test", "www.abb.test [registriert]", "www.abc.test [192.0.2.1]",
                          "www.abd.test [keine Aussage: DNS-Umleitung]"}));
    QCOMPARE(recorder.entries.size(), 26);
    const QStringList lookups = hostLookups(resolver);
    QCOMPARE(lookups.count("abb.test"), 1);
    QVERIFY(lookups.indexOf("abb.test") > lookups.indexOf("abz.test"));
    QVERIFY(!lookups.contains("abc.test"));
}

void TestSearchRun::stopWhileProbing()
{
    // A probe never answers: the host names' verdicts are known, but none is filed, also not at the stop.
    ScriptedResolver resolver;
    resolver.setAnswer(kLongLabel + ".invalid", LookupResult::NoSuchName, {}, -1);
    resolver.setAnswer("www.a??.test", LookupResult::Address, "192.0.2.1");
    SearchRun run(makeRequest("a?c"), &resolver, 4);
    Recorder recorder(run);
    run.start();
    QTRY_COMPARE(resolver.inFlight(), 1);
    QCOMPARE(resolver.maxInFlight(), 4);
    QVERIFY(hostLookups(resolver).size() > 0);
    QVERIFY(recorder.entries.isEmpty());

    run.requestStop();
    QCOMPARE(recorder.ends, QList<bool>{true});
    QCOMPARE(resolver.cancelCount(), 1);
    QVERIFY(recorder.entries.isEmpty());
    QVERIFY(recorder.warnings.isEmpty());
    QCOMPARE(recorder.statusTexts.last(), "Abbruch durch Anwender.");
}

void TestSearchRun::invalidNamesNotLookedUp()
{
    // "?ab" with digits and the hyphen: "-ab" is no valid host name and is filed without a lookup, in its place.
    // "ab--c" style names and overlong labels are invalid as well.
    ScriptedResolver resolver;
    SearchRun run(makeRequest("?ab", {".test", ".example"}, false, true, true), &resolver, 16);
    Recorder recorder(run);
    QVERIFY(runToEnd(run, recorder));

    QCOMPARE(recorder.entries.size(), 22);
    QCOMPARE(recorder.entries.at(20), qMakePair(int(TakenList), QString("www.-ab.test [ungültig]")));
    QCOMPARE(recorder.entries.at(21), qMakePair(int(TakenList), QString("www.-ab.example [ungültig]")));
    QCOMPARE(recorder.verdicts.at(20).kind, VerdictKind::Invalid);
    QVERIFY(!resolver.lookups().contains("www.-ab.test"));
    QVERIFY(!resolver.lookups().contains("-ab.test"));
    // Four probes; ten valid candidates, two domains, free: one question for the bare domain each.
    QCOMPARE(resolver.lookupCount(), 4 + 20);

    // A word of 64 letters makes a label one too long (a pattern whose names are all that long is refused).
    ScriptedResolver resolver2;
    SearchRun run2(makeRequest("{" + QString(64, 'a') + ",bcd}"), &resolver2, 16);
    Recorder recorder2(run2);
    QVERIFY(runToEnd(run2, recorder2));
    QCOMPARE(recorder2.entryTexts().first(), "www." + QString(64, 'a') + ".test [ungültig]");
    QCOMPARE(recorder2.entryTexts().size(), 2);
    QVERIFY(!resolver2.lookups().join(' ').contains(QString(64, 'a')));
    QCOMPARE(recorder2.statusTexts.last(), QStringLiteral("Fertig."));
}

void TestSearchRun::hitCountAndProgress()
{
    // Two wheels over the digits: the slowest wheel (the right "?") moves once per ten candidates.
    ScriptedResolver resolver;
    resolver.setAnswer("www.??c.test", LookupResult::Address, "203.0.113.5");
    resolver.setAnswer("www.10c.test", LookupResult::NoSuchName);
    resolver.setAnswer("www.99c.test", LookupResult::NoSuchName);
    SearchRun run(makeRequest("??c", {".test"}, false, true), &resolver, 8);
    Recorder recorder(run);
    QVERIFY(runToEnd(run, recorder));

    QCOMPARE(recorder.entries.size(), 100);
    // As each candidate starts, the host names started before it, of all 100.
    QCOMPARE(run.charSetSize(), 10);
    QCOMPARE(run.totalHosts(), 100);
    QCOMPARE(recorder.progress.size(), 100);
    QCOMPARE(recorder.progress.first(), (QPair<qint64, qint64>(0, 100)));
    QCOMPARE(recorder.progress.last(), (QPair<qint64, qint64>(99, 100)));
    QCOMPARE(recorder.hitTexts, (QStringList{"Keine Treffer", "1 Treffer", "2 Treffer"}));
    QCOMPARE(run.hitCount(), 2);
    QCOMPARE(recorder.entries.at(1), qMakePair(int(FreeList), QString("www.10c.test")));

    // A pattern no search could finish: the total saturates instead of wrapping around.
    ScriptedResolver idle;
    const SearchRun endless(makeRequest(QString(63, '?'), {".test", ".example"}, true, true, true), &idle);
    QCOMPARE(endless.totalHosts(), std::numeric_limits<qint64>::max());
    QCOMPARE(endless.charSetSize(), 37);
}

void TestSearchRun::setsFollowDomainRules()
{
    // Umlauts of a set fold as names fold; a name with a letter its domain does not accept is invalid, unasked.
    ScriptedResolver resolver;
    SearchRequest request = makeRequest(normalizePattern("M[AÄ]LLER"), {".co.uk", ".de"}, false);
    SearchRun run(request, &resolver, 16);
    Recorder recorder(run);
    QVERIFY(runToEnd(run, recorder));
    QCOMPARE(recorder.entryTexts(),
             (QStringList{"www.maller.co.uk", "www.maller.de", "www.mäller.co.uk [ungültig]", "www.mäller.de"}));
    QVERIFY(!resolver.lookups().join(' ').contains("xn--mller-gra.co.uk"));
    QVERIFY(resolver.lookups().contains("xn--mller-gra.de"));
}

void TestSearchRun::patternWithoutWildcard()
{
    // No "?": one candidate, the progress bar untouched but for the final 0.
    ScriptedResolver resolver;
    resolver.setAnswer("www.web.*", LookupResult::Address, "192.0.2.1");
    SearchRun run(makeRequest("web", {".de", ".com"}, false), &resolver, 16);
    Recorder recorder(run);
    QVERIFY(runToEnd(run, recorder));
    QCOMPARE(recorder.entryTexts(), (QStringList{"www.web.de [192.0.2.1]", "www.web.com [192.0.2.1]"}));
    QCOMPARE(run.charSetSize(), 0);
    QCOMPARE(recorder.progress, (QList<QPair<qint64, qint64>>{{0, 2}}));
}

void TestSearchRun::jobsOneIsStrict()
{
    ScriptedResolver resolver;
    resolver.setAnswers("www.a?c.*", {{LookupResult::Address, "192.0.2.1", 2}});
    resolver.setAnswers("www.abc.test", {{LookupResult::NoAnswer, {}, 5}, {LookupResult::NoSuchName, {}, 1}});
    resolver.setAnswer("www.acc.test", LookupResult::NoAddress, {}, 0);
    SearchRun run(makeRequest("a?c", {".test", ".example"}), &resolver, 1);
    run.setOrder(SearchRun::Order::WwwFirst);
    Recorder recorder(run);
    QVERIFY(runToEnd(run, recorder));

    QCOMPARE(resolver.maxInFlight(), 1);
    QCOMPARE(resolver.lookups().mid(0, 4).filter(QRegularExpression("^(www\\.)?[a-z0-9]{20,}\\.")).size(), 4);
    QStringList hosts;
    for (const QChar letter : QStringLiteral("abcdefghijklmnopqrstuvwxyz"))
        hosts << QString("www.a%1c.test").arg(letter) << QString("www.a%1c.example").arg(letter);
    QCOMPARE(hostsInQuestionOrder(resolver), hosts);
    // 52 www names, the IPv6 question of the one without an IPv4 address, the failed name's second try and then
    // its bare domain.
    QCOMPARE(resolver.lookupCount(), 4 + 52 + 3);
    QCOMPARE(recorder.entries.size(), 52);
    QCOMPARE(recorder.entryTexts().at(2), "www.abc.test");

    // With more jobs the limit is reached, never exceeded.
    ScriptedResolver resolver2;
    resolver2.setAnswers("www.a??.test", {{LookupResult::Address, "192.0.2.1", 3}});
    SearchRun run2(makeRequest("a??"), &resolver2, 16);
    Recorder recorder2(run2);
    QVERIFY(runToEnd(run2, recorder2));
    QCOMPARE(resolver2.maxInFlight(), 16);
    QCOMPARE(recorder2.entries.size(), 676);
}

void TestSearchRun::stopInsideLastStatusText()
{
    // The window stops the run from inside its signals (closing during a search): a stop while the last host name's
    // lookup is being started ends the run once, as stopped.
    ScriptedResolver resolver;
    SearchRun run(makeRequest("abc"), &resolver, 16);
    Recorder recorder(run);
    connect(&run, &SearchRun::lookupStarted, &run, [&](const QString &name) {
        if (name.endsWith("abc.test"))
            run.requestStop();
    });
    run.start();
    QTRY_VERIFY(run.isFinished());
    QTest::qWait(20);
    QCOMPARE(recorder.ends, QList<bool>{true});
    QCOMPARE(recorder.statusTexts.last(), "Abbruch durch Anwender.");
    QVERIFY(recorder.entries.isEmpty());
}

void TestSearchRun::stopBeforeLookups()
{
    ScriptedResolver resolver;
    SearchRun run(makeRequest("a??"), &resolver, 16);
    Recorder recorder(run);
    run.start();
    run.requestStop();
    QCOMPARE(recorder.ends, QList<bool>{true});
    QTest::qWait(20);
    QCOMPARE(resolver.lookupCount(), 0);
    QVERIFY(recorder.entries.isEmpty());
    QCOMPARE(recorder.statusTexts, QStringList{"Abbruch durch Anwender."});
}

void TestSearchRun::stopDuringLookups()
{
    // "www.cbc.test" never answers on its own. Everything after it is answered but may not be filed before it;
    // a stop files what comes before it and nothing from it on.
    ScriptedResolver resolver;
    resolver.setAnswer("www.cbc.test", LookupResult::NoSuchName, {}, -1);
    resolver.setAnswers("www.?bc.test", {{LookupResult::Address, "192.0.2.1", 1}});
    SearchRun run(makeRequest("?bc"), &resolver, 4);
    run.setOrder(SearchRun::Order::WwwFirst);
    Recorder recorder(run);
    run.start();
    QTRY_COMPARE(resolver.lookupCount(), 3 + 26);
    QTRY_COMPARE(resolver.inFlight(), 1);
    QCOMPARE(recorder.entryTexts(), (QStringList{"www.abc.test [192.0.2.1]", "www.bbc.test [192.0.2.1]"}));

    run.requestStop();
    QCOMPARE(recorder.ends, QList<bool>{true});
    QCOMPARE(resolver.cancelCount(), 1);
    QCOMPARE(resolver.inFlight(), 0);
    QCOMPARE(recorder.statusTexts.last(), "Abbruch durch Anwender.");

    // A late answer for the stopped name changes nothing.
    resolver.release();
    QTest::qWait(20);
    QCOMPARE(recorder.entries.size(), 2);
    QCOMPARE(recorder.ends.size(), 1);
}

void TestSearchRun::stopDuringSecondAttempt()
{
    // The first try found no usable answer; the stop comes while the second one runs: the name is not filed.
    ScriptedResolver resolver;
    resolver.setAnswers("www.abc.test", {{LookupResult::NoAnswer, {}, 0}, {LookupResult::NoSuchName, {}, -1}});
    SearchRun run(makeRequest("abc"), &resolver, 16);
    run.setOrder(SearchRun::Order::WwwFirst);
    run.setPatience(kQuickPatience);
    Recorder recorder(run);
    connect(&resolver, &ScriptedResolver::lookupStarted, &run, [&] {
        if (hostLookups(resolver).size() == 2)
            QTimer::singleShot(0, &run, &SearchRun::requestStop);
    });
    run.start();
    QTRY_COMPARE(recorder.ends, QList<bool>{true});
    QVERIFY(recorder.entries.isEmpty());
    QCOMPARE(recorder.hitTexts, QStringList{"Keine Treffer"});
    QCOMPARE(recorder.statusTexts, (QStringList{"www.abc.test wird geprüft (a) ...",
                                                "www.abc.test wird geprüft (b) ...", "Abbruch durch Anwender."}));
}

void TestSearchRun::stopAfterEnd()
{
    ScriptedResolver resolver;
    SearchRun run(makeRequest("abc"), &resolver, 16);
    Recorder recorder(run);
    QVERIFY(runToEnd(run, recorder));
    run.requestStop();
    QCOMPARE(recorder.ends, QList<bool>{false});
    QCOMPARE(recorder.statusTexts.last(), "Fertig.");
    QCOMPARE(recorder.entries.size(), 1);
}

void TestSearchRun::longBacklogStaysResponsive()
{
    // The first name answers late; 3,000 answers wait behind it and are filed in order once it is in, spread over
    // several turns of the event loop.
    ScriptedResolver resolver;
    resolver.setRecording(false);
    resolver.setAnswer("www.aaa.test", LookupResult::Address, "192.0.2.2", 300);
    resolver.setAnswer("www.a??.*", LookupResult::Address, "192.0.2.1");
    SearchRun run(makeRequest("a??", {".test", ".example", ".invalid", ".zz", ".xy"}), &resolver, 16);
    Recorder recorder(run);

    int turn = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&] { ++turn; });
    ticker.start(0);
    QList<int> turns;
    connect(&run, &SearchRun::hostFiled, [&] { turns << turn; });

    QVERIFY(runToEnd(run, recorder));
    QCOMPARE(recorder.entries.size(), 676 * 5);
    QCOMPARE(recorder.entries.first().second, "www.aaa.test [192.0.2.2]");
    QCOMPARE(recorder.hosts().at(5), "www.aba.test");
    int most = 0;
    for (qsizetype i = 0, start = 0; i <= turns.size(); ++i) {
        if (i == turns.size() || turns.at(i) != turns.at(start)) {
            most = qMax(most, int(i - start));
            start = i;
        }
    }
    QVERIFY2(most < 1000, qPrintable(QString("%1 entries filed in one turn").arg(most)));
}

void TestSearchRun::adaptiveOrder_data()
{
    QTest::addColumn<bool>("mostlyTaken");
    QTest::newRow("15% of the names exist") << false;
    QTest::newRow("85% of the names exist") << true;
}

void TestSearchRun::adaptiveOrder()
{
    // 676 names "kq??" under .com; three in every twenty exist (or all but those). The order follows what the names
    // settled so far say, so that most names cost a single question.
    QFETCH(bool, mostlyTaken);
    ScriptedResolver resolver;
    resolver.setRecording(false);
    const QString letters = "abcdefghijklmnopqrstuvwxyz";
    int existing = 0;
    for (int i = 0; i < 676; ++i) {
        const QString name = QString("kq%1%2.com").arg(letters.at(i % 26), letters.at(i / 26));
        if ((i % 20 < 3) != mostlyTaken) {
            resolver.setAnswer("www." + name, LookupResult::Address, "192.0.2.1");
            resolver.setAnswer(name, LookupResult::Address, "192.0.2.2");
            ++existing;
        }
    }
    SearchRun run(makeRequest("kq??", {".com"}), &resolver, 16);
    Recorder recorder(run);
    QVERIFY(runToEnd(run, recorder));
    QCOMPARE(recorder.entries.size(), 676);
    QCOMPARE(run.hitCount(), 676 - existing);
    const double perName = double(resolver.lookupCount()) / 676;
    QVERIFY2(perName <= 1.3, qPrintable(QString::number(perName)));
    QCOMPARE(run.questionCount(), resolver.lookupCount());
}

void TestSearchRun::overloadSlowsDown()
{
    // A resolver that serves 400 questions a second and fails the rest: the run slows down to what it serves, asks
    // the failed names again later, and every name gets its true verdict.
    ScriptedResolver resolver;
    resolver.setRecording(false);
    resolver.setServedRate(400, 20);
    SearchRun run(makeRequest("kq??", {".test"}), &resolver, SearchRun::kCliMaxJobs);
    run.setPatience({300, 1200, 20000});
    Recorder recorder(run);
    QList<bool> slowed;
    connect(&run, &SearchRun::slowedDown, &run, [&](bool on) { slowed << on; });
    QSignalSpy finished(&run, &SearchRun::finished);
    run.start();
    QVERIFY(finished.wait(30000));
    QCOMPARE(recorder.ends, QList<bool>{false});
    QVERIFY(resolver.refusedCount() > 0);
    QCOMPARE(slowed.value(0), true);
    QCOMPARE(recorder.entries.size(), 676);
    QCOMPARE(run.hitCount(), 676); // no name left unanswered
}

void TestSearchRun::lameNamesDoNotSlowDown()
{
    // Three names (of 676) fail on every try: each is filed as unanswered after its tries, the search never counts as
    // slowed down, and the number of questions in flight grows to the maximum as without them.
    ScriptedResolver resolver;
    resolver.setRecording(false);
    for (const char *lame : {"kqbc.test", "kqmn.test", "kqxy.test"}) {
        resolver.setAnswer(lame, LookupResult::NoAnswer);
        resolver.setAnswer(QString("www.") + lame, LookupResult::NoAnswer);
    }
    resolver.setDefaultAnswer({LookupResult::NoSuchName, {}, 1});
    SearchRun run(makeRequest("kq??", {".test"}), &resolver, 64);
    QSignalSpy slowed(&run, &SearchRun::slowedDown);
    Recorder recorder(run);
    QVERIFY(runToEnd(run, recorder));
    QCOMPARE(recorder.entries.size(), 676);
    QCOMPARE(run.hitCount(), 673);
    QCOMPARE(recorder.entryTexts().filter("[keine Antwort]"),
             (QStringList{"www.kqbc.test [keine Antwort]", "www.kqmn.test [keine Antwort]",
                          "www.kqxy.test [keine Antwort]"}));
    QCOMPARE(slowed.size(), 0);
    QCOMPARE(run.jobLimit(), 64);
}

void TestSearchRun::boundedPatience()
{
    // A name whose questions always fail is asked its tries, each after a longer wait, then filed as unanswered.
    ScriptedResolver resolver;
    resolver.setAnswer("www.abc.test", LookupResult::NoAnswer);
    SearchRun run(makeRequest("abc"), &resolver, 16);
    run.setOrder(SearchRun::Order::WwwFirst);
    Recorder recorder(run);
    QSignalSpy finished(&run, &SearchRun::finished);
    run.setPatience({100, 400, 20000});
    run.start();
    QVERIFY(finished.wait(10000));
    QCOMPARE(recorder.entryTexts(), QStringList{"www.abc.test [keine Antwort]"});
    QCOMPARE(hostLookups(resolver), (QStringList{"www.abc.test", "www.abc.test", "www.abc.test"}));
    const QList<qint64> times = resolver.questionTimes().mid(resolver.questionTimes().size() - 3);
    QVERIFY2(times.at(1) - times.at(0) >= 100, qPrintable(QString::number(times.at(1) - times.at(0))));
    QVERIFY2(times.at(2) - times.at(1) >= 400, qPrintable(QString::number(times.at(2) - times.at(1))));
    QCOMPARE(recorder.statusTexts.mid(recorder.statusTexts.size() - 4),
             (QStringList{"www.abc.test wird geprüft (a) ...", "www.abc.test wird geprüft (b) ...",
                          "www.abc.test wird geprüft (c) ...", "Fertig."}));
}

void TestSearchRun::stopDuringBackOff()
{
    // The second name waits ten seconds for its next try; a stop ends the run at once, files the first name and
    // asks nothing more.
    ScriptedResolver resolver;
    resolver.setAnswer("www.abd.test", LookupResult::NoAnswer);
    resolver.setAnswer("abd.test", LookupResult::NoAnswer);
    SearchRun run(makeRequest("ab?"), &resolver, 16);
    run.setPatience({10000, 10000, 20000});
    Recorder recorder(run);
    run.start();
    QTRY_VERIFY(hostLookups(resolver).contains("abd.test") && resolver.inFlight() == 0);
    QTRY_COMPARE(recorder.entries.size(), 3);
    const qint64 asked = resolver.lookupCount();
    run.requestStop();
    QCOMPARE(recorder.ends, QList<bool>{true});
    QCOMPARE(recorder.entryTexts(), (QStringList{"www.aba.test", "www.abb.test", "www.abc.test"}));
    QTest::qWait(50);
    QCOMPARE(resolver.lookupCount(), asked);
}

void TestSearchRun::rateCap()
{
    // At most 100 questions a second: no 200 ms hold more than 20 of them and the bucket's five.
    ScriptedResolver resolver;
    SearchRun run(makeRequest("ab?"), &resolver, 16);
    run.setRateLimit(100);
    Recorder recorder(run);
    QVERIFY(runToEnd(run, recorder));
    const QList<qint64> times = resolver.questionTimes();
    QVERIFY(times.size() >= 29);
    for (qsizetype i = 0, j = 0; i < times.size(); ++i) {
        while (times.at(i) - times.at(j) >= 200)
            ++j;
        QVERIFY2(i - j + 1 <= 25, qPrintable(QString("%1 questions in 200 ms").arg(i - j + 1)));
    }
    QCOMPARE(recorder.entries.size(), 26);
}

void TestSearchRun::calmWhileWaiting_data()
{
    QTest::addColumn<int>("jobs");
    QTest::addColumn<double>("rate");
    QTest::newRow("the one place taken while a retry is due") << 1 << 0.0;
    QTest::newRow("no token of the rate while a retry is due") << 16 << 40.0;
}

void TestSearchRun::calmWhileWaiting()
{
    // A failed question falls due again while the one place is taken (every answer takes 20 ms), or while the rate
    // has no token: the run sleeps until the next reply or token. Every wake-up of its timer asks a question.
    QFETCH(int, jobs);
    QFETCH(double, rate);
    ScriptedResolver resolver;
    resolver.setDefaultAnswer({LookupResult::NoSuchName, {}, 20});
    const QList<Answer> failsOnce{{LookupResult::NoAnswer, {}, 20}, {LookupResult::NoSuchName, {}, 20}};
    resolver.setAnswers("www.abc.test", failsOnce);
    resolver.setAnswers("abc.test", failsOnce);
    SearchRun run(makeRequest("a?c"), &resolver, jobs);
    run.setRateLimit(rate);
    Recorder recorder(run);
    QVERIFY(runToEnd(run, recorder));
    QCOMPARE(recorder.entries.size(), 26);
    QCOMPARE(run.hitCount(), 26);
    QCOMPARE(resolver.maxInFlight(), jobs == 1 ? 1 : resolver.maxInFlight());
    QVERIFY2(run.wakeUpCount() <= run.questionCount(),
             qPrintable(QString("%1 wake-ups for %2 questions").arg(run.wakeUpCount()).arg(run.questionCount())));
}

void TestSearchRun::probePatience_data()
{
    QTest::addColumn<LookupResult::Kind>("answer"); // of every probe
    QTest::addColumn<int>("asked");                 // how often each probe is asked
    QTest::newRow("refused") << LookupResult::NoAnswer << 1;
    QTest::newRow("timed out") << LookupResult::TimedOut << 3;
}

void TestSearchRun::probePatience()
{
    // A resolver that refuses names outside its own zones refuses the probes: a refusal invents no address, so the
    // search neither asks again nor waits for it. Only a probe that timed out is worth its patience.
    QFETCH(LookupResult::Kind, answer);
    QFETCH(int, asked);
    ScriptedResolver resolver;
    for (const QString &probe : {kLongLabel + ".com", kLongLabel + ".invalid", "www." + kLongLabel + ".test"})
        resolver.setAnswer(probe, answer);
    SearchRun run(makeRequest("ab?"), &resolver, 16);
    Recorder recorder(run);
    QVERIFY(runToEnd(run, recorder));
    QCOMPARE(recorder.entries.size(), 26);
    QCOMPARE(run.hitCount(), 26);
    QVERIFY(recorder.warnings.isEmpty());
    QHash<QString, int> probes;
    for (const QString &name : resolver.lookups()) {
        if (isProbe(name))
            ++probes[name];
    }
    QCOMPARE(probes.size(), 3);
    for (auto it = probes.cbegin(); it != probes.cend(); ++it)
        QVERIFY2(it.value() == asked, qPrintable(QString("%1 asked %2 times").arg(it.key()).arg(it.value())));
}

void TestSearchRun::manyDomains()
{
    // A names list with a domain of its own for every name: each domain's probe is asked once, and each name is filed,
    // in check order, as soon as the probe of its own domain is in, while the last domain's probe is still out.
    ScriptedResolver resolver;
    resolver.setRecording(false);
    constexpr int kDomains = 2000;
    QList<HostCandidate> hosts;
    QStringList expected;
    for (int i = 0; i < kDomains; ++i) {
        hosts << HostCandidate{"kq", QString(".d%1").arg(i)};
        expected << QString("www.kq.d%1").arg(i);
    }
    resolver.setAnswer("www." + kLongLabel + QString(".d%1").arg(kDomains - 1), LookupResult::NoSuchName, {}, -1);
    SearchRun run(std::make_unique<ListSource>(hosts), &resolver, 64);
    run.setPatience(kQuickPatience);
    Recorder recorder(run);
    run.start();
    QTRY_COMPARE(recorder.entries.size(), kDomains - 1);
    QVERIFY(recorder.ends.isEmpty());
    QCOMPARE(resolver.release(), 1);
    QTRY_COMPARE(recorder.ends, QList<bool>{false});
    QCOMPARE(recorder.hosts(), expected);
    QCOMPARE(run.hitCount(), kDomains);
    // The two names that exist nowhere, a probe per domain, one question per name.
    QCOMPARE(run.questionCount(), 2 + 2 * kDomains);
    QCOMPARE(resolver.lookupCount(), run.questionCount());
}

void TestSearchRun::serverNotAnswering_data()
{
    QTest::addColumn<SearchRequest>("request");
    QTest::addColumn<LookupResult::Kind>("failure"); // every answer but those of the names below
    QTest::addColumn<QString>("answering");          // names that answer "no such name" (a pattern; empty: none)
    QTest::addColumn<int>("free");

    const QStringList fourDomains{".test", ".example", ".de", ".com"};
    const auto digits = [](const QString &pattern) { return makeRequest(pattern, {".test"}, false, true); };
    QTest::newRow("silent, 1 name") << makeRequest("abc") << LookupResult::TimedOut << QString() << 0;
    QTest::newRow("silent, 4 names") << makeRequest("abc", fourDomains) << LookupResult::TimedOut << QString() << 0;
    QTest::newRow("silent, 100 names") << digits("ab??") << LookupResult::TimedOut << QString() << 0;
    QTest::newRow("refused, 1 name") << makeRequest("abc") << LookupResult::NoAnswer << QString() << 0;
    QTest::newRow("refused, 100 names") << digits("ab??") << LookupResult::NoAnswer << QString() << 0;
    // The first ten names in check order answer, then the server is gone: it ends when the questions were out
    // without a reply for the silent time, long after the first names used up their tries.
    QTest::newRow("answers, then silent") << digits("ab??") << LookupResult::TimedOut << "*ab?0.test" << 10;
}

void TestSearchRun::serverNotAnswering()
{
    // No server ever gives a usable answer: the search ends as soon as a host name has used up its tries, whatever
    // the number of names, as a stop does. Names whose tries were spent are filed as unanswered, the others not at
    // all. Meanwhile the progress stays at 0: nothing is filed while the names wait for the server.
    QFETCH(SearchRequest, request);
    QFETCH(LookupResult::Kind, failure);
    QFETCH(QString, answering);
    QFETCH(int, free);
    ScriptedResolver resolver;
    resolver.setDefaultAnswer({failure, {}, failure == LookupResult::TimedOut ? 40 : 0});
    if (!answering.isEmpty())
        resolver.setAnswer(answering, LookupResult::NoSuchName);
    SearchRun run(request, &resolver, 4);
    run.setPatience({10, 20, 600});
    Recorder recorder(run);
    qsizetype progressAtRetry = -1;
    connect(&run, &SearchRun::lookupStarted, &run, [&](const QString &, int attempt) {
        if (attempt == 2 && progressAtRetry < 0)
            progressAtRetry = recorder.progress.size();
    });
    QSignalSpy finished(&run, &SearchRun::finished);
    run.start();
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.first().first().value<SearchOutcome>(), SearchOutcome::ServerNotAnswering);
    QCOMPARE(recorder.statusTexts.last(), Expected::kServerNotAnswering);
    QCOMPARE(run.hitCount(), free);
    const QStringList unanswered = recorder.entryTexts().mid(free);
    for (const QString &entry : unanswered)
        QVERIFY2(entry.endsWith(" [keine Antwort]"), qPrintable(entry));
    // Ended by the silence, after several names had used up their tries; else at the first of them.
    QVERIFY2(free > 0 ? unanswered.size() > 1 : unanswered.size() <= 4, qPrintable(QString::number(unanswered.size())));
    if (free == 0)
        QCOMPARE(progressAtRetry, 0);
    QCOMPARE(resolver.inFlight(), 0);
}

void TestSearchRun::heldSearchIsNotSilent()
{
    // The last three names before a pause time out on every try; then the source holds the search for longer than
    // the silent time. With no question out, the server is not silent: the search goes on when the names come.
    ScriptedResolver resolver;
    for (const QString name : {"kqd.test", "kqe.test", "kqf.test"}) {
        resolver.setAnswer(name, LookupResult::TimedOut, {}, 30);
        resolver.setAnswer("www." + name, LookupResult::TimedOut, {}, 30);
    }
    QList<HostCandidate> hosts;
    for (const QChar letter : QStringLiteral("abcdefgh"))
        hosts << HostCandidate{QString("kq") + letter, ".test"};
    auto source = std::make_unique<ListSource>(hosts, 6);
    ListSource *held = source.get();
    SearchRun run(std::move(source), &resolver, 16);
    run.setPatience({10, 20, 300});
    Recorder recorder(run);
    run.start();
    QTRY_COMPARE(recorder.entries.size(), 6);
    // Longer than the silent time, and than the period of the run's own checks.
    QTest::qWait(1300);
    QVERIFY(recorder.ends.isEmpty());
    held->release();
    QTRY_COMPARE(recorder.ends, QList<bool>{false});
    QCOMPARE(recorder.entryTexts(),
             (QStringList{"www.kqa.test", "www.kqb.test", "www.kqc.test", "www.kqd.test [keine Antwort]",
                          "www.kqe.test [keine Antwort]", "www.kqf.test [keine Antwort]", "www.kqg.test",
                          "www.kqh.test"}));
}

QTEST_GUILESS_MAIN(TestSearchRun)
#include "tst_searchrun.moc"

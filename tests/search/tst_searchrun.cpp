#include "expectedtexts.h"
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

// "www.abc.test (a)" -> "www.abc.test wird geprüft (a) ..."
QStringList statusTexts(const QStringList &lookups)
{
    QStringList texts;
    for (QString lookup : lookups)
        texts << lookup.replace(QStringLiteral(" ("), QStringLiteral(" wird geprüft (")) + QStringLiteral(" ...");
    return texts;
}

// Runs a real event loop (QTest::qWaitFor would sleep between its rounds) until the run has finished.
bool runToEnd(SearchRun &run, const Recorder &recorder, int timeoutMs = 10000)
{
    QSignalSpy finished(&run, &SearchRun::finished);
    run.start();
    return finished.wait(timeoutMs) && recorder.ends.size() == 1;
}

} // namespace

Q_DECLARE_METATYPE(Rule)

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
    void jobsOneIsStrict();
    void stopBeforeLookups();
    void stopDuringLookups();
    void stopDuringSecondAttempt();
    void stopAfterEnd();
    void stopInsideLastStatusText();
    void longBacklogStaysResponsive();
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
    // Lookups start in check order too (the free ones are asked twice and then without "www.", all later).
    QStringList firstLookups = hostLookups(resolver).filter(QRegularExpression("^www\\."));
    firstLookups.removeDuplicates();
    QCOMPARE(firstLookups, expected);
    QCOMPARE(resolver.maxInFlight(), 4);
    QCOMPARE(recorder.ends, QList<bool>{false});
    QCOMPARE(recorder.statusTexts.last(), "Fertig.");
}

void TestSearchRun::verdicts_data()
{
    QTest::addColumn<QList<Answer>>("www");  // one per attempt
    QTest::addColumn<QList<Answer>>("bare"); // empty: the bare domain does not exist
    QTest::addColumn<int>("list");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QStringList>("lookups"); // as the status panel shows them, in order

    const QString host = "www.abc.test";
    const QStringList a{"www.abc.test (a)"};
    const QStringList ab{"www.abc.test (a)", "www.abc.test (b)"};
    const QStringList abBare{"www.abc.test (a)", "www.abc.test (b)", "abc.test (a)"};
    const QList<Answer> none;
    const QList<Answer> noSuchName{{LookupResult::NoSuchName, {}, 0}};
    QTest::newRow("IPv4 at the first attempt")
        << QList<Answer>{{LookupResult::Address, "192.0.2.1", 0}} << none << 0 << host + " [192.0.2.1]"
        << "taken"
        << "192.0.2.1" << a;
    QTest::newRow("IPv6 only") << QList<Answer>{{LookupResult::Address, "2001:db8::1", 0}} << none << 0
                               << host + " [2001:db8::1]"
                               << "taken"
                               << "2001:db8::1" << a;
    QTest::newRow("exists without address")
        << QList<Answer>{{LookupResult::NoAddress, {}, 0}} << none << 0 << host + " [ohne Adresse]"
        << "taken"
        << "" << ab;
    QTest::newRow("no such name, nor the bare domain") << noSuchName << noSuchName << 1 << host << "free"
                                                       << "" << abBare;
    QTest::newRow("no answer is not free")
        << QList<Answer>{{LookupResult::NoAnswer, {}, 0}} << none << 0 << host + " [keine Antwort]"
        << "unanswered"
        << "" << ab;
    QTest::newRow("second attempt finds the address")
        << QList<Answer>{{LookupResult::NoAnswer, {}, 0}, {LookupResult::Address, "198.51.100.4", 0}} << none << 0
        << host + " [198.51.100.4]"
        << "taken"
        << "198.51.100.4" << ab;
    QTest::newRow("last attempt decides")
        << QList<Answer>{{LookupResult::NoSuchName, {}, 0}, {LookupResult::NoAnswer, {}, 0}} << none << 0
        << host + " [keine Antwort]"
        << "unanswered"
        << "" << ab;
    QTest::newRow("free only when the second agrees")
        << QList<Answer>{{LookupResult::NoAnswer, {}, 5}, {LookupResult::NoSuchName, {}, 5}} << none << 1 << host
        << "free"
        << "" << abBare;
    QTest::newRow("registered without www")
        << noSuchName << QList<Answer>{{LookupResult::Address, "192.0.2.9", 0}} << 0 << host + " [registriert]"
        << "taken"
        << "" << abBare;
    QTest::newRow("registered without www or address")
        << noSuchName << QList<Answer>{{LookupResult::NoAddress, {}, 0}} << 0 << host + " [registriert]"
        << "taken"
        << "" << abBare;
    QTest::newRow("bare domain unanswered is not free")
        << noSuchName << QList<Answer>{{LookupResult::NoAnswer, {}, 0}} << 0 << host + " [keine Antwort]"
        << "unanswered"
        << "" << abBare;
}

void TestSearchRun::verdicts()
{
    QFETCH(QList<Answer>, www);
    QFETCH(QList<Answer>, bare);
    QFETCH(int, list);
    QFETCH(QString, entry);
    QFETCH(QString, word);
    QFETCH(QString, address);
    QFETCH(QStringList, lookups);

    ScriptedResolver resolver;
    resolver.setAnswers("www.abc.test", www);
    if (!bare.isEmpty())
        resolver.setAnswers("abc.test", bare);
    SearchRun run(makeRequest("abc"), &resolver, 16);
    Recorder recorder(run);
    QVERIFY(runToEnd(run, recorder));

    QCOMPARE(recorder.entries, (QList<QPair<int, QString>>{{list, entry}}));
    QCOMPARE(recorder.verdicts.size(), 1);
    QCOMPARE(verdictWord(recorder.verdicts.first().kind), word);
    QCOMPARE(recorder.verdicts.first().kind == VerdictKind::TakenAddress ? recorder.verdicts.first().address
                                                                         : QString(),
             address);
    QCOMPARE(recorder.statusTexts, statusTexts(lookups) << "Fertig.");
    QStringList names;
    for (const QString &lookup : lookups)
        names << lookup.section(' ', 0, 0);
    QCOMPARE(hostLookups(resolver), names);
    QCOMPARE(resolver.lookupCount(), names.size() + 3); // the probes: .com, .invalid, www under .test
    QCOMPARE(recorder.hitTexts,
             list == FreeList ? QStringList({"Keine Treffer", "1 Treffer"}) : QStringList{"Keine Treffer"});
    QVERIFY(recorder.warnings.isEmpty());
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

    ScriptedResolver resolver;
    Script(resolver, rules);
    SearchRun run(makeRequest("abc", tlds), &resolver, 16);
    Recorder recorder(run);
    QVERIFY(runToEnd(run, recorder));

    QCOMPARE(recorder.entryTexts(), entries);
    QStringList filedWords;
    for (const Verdict &verdict : recorder.verdicts)
        filedWords << verdictWord(verdict.kind);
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
    QCOMPARE(lookups.filter(QRegularExpression("[a-z0-9]{20}")), probes);
    QVERIFY2(QRegularExpression("^[a-z0-9]{20,}\\.com$").match(probes.at(0)).hasMatch(), qPrintable(probes.at(0)));
    QVERIFY2(QRegularExpression("^[a-z0-9]{20,}\\.invalid$").match(probes.at(1)).hasMatch(), qPrintable(probes.at(1)));
    for (int i = 0; i < tlds.size(); ++i) {
        QVERIFY2(QRegularExpression("^www\\.[a-z0-9]{20,}" + QRegularExpression::escape(tlds.at(i)) + "$")
                     .match(probes.at(i + 2))
                     .hasMatch(),
                 qPrintable(probes.at(i + 2)));
    }
}

void TestSearchRun::answersBeforeProbes()
{
    // The host names answer at once, the probes late: nothing is filed before the probes are in, and a name whose
    // answer turns out to be an invented one is looked up without "www." only then.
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
    Recorder recorder(run);
    run.start();
    // 23 free names with three lookups each, three with one.
    QTRY_COMPARE(resolver.lookupCount(), 3 + 23 * 3 + 3);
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
    // Four probes; ten valid candidates, two domains, free: two attempts and the bare domain each.
    QCOMPARE(resolver.lookupCount(), 4 + 20 * 3);

    ScriptedResolver resolver2;
    SearchRun run2(makeRequest(QString(64, 'a')), &resolver2, 16);
    Recorder recorder2(run2);
    QVERIFY(runToEnd(run2, recorder2));
    QCOMPARE(recorder2.entryTexts(), QStringList{"www." + QString(64, 'a') + ".test [ungültig]"});
    QCOMPARE(resolver2.lookupCount(), 0);
    QCOMPARE(recorder2.statusTexts, QStringList{"Fertig."});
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
    const SearchRun endless(makeRequest(QString(64, '?'), {".test", ".example"}, true, true, true), &idle);
    QCOMPARE(endless.totalHosts(), std::numeric_limits<qint64>::max());
    QCOMPARE(endless.charSetSize(), 37);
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
    Recorder recorder(run);
    QVERIFY(runToEnd(run, recorder));

    QCOMPARE(resolver.maxInFlight(), 1);
    // One at a time, so the lookups themselves run in check order: the probes first, then each host name with its
    // retry and its bare domain right after its first attempt.
    const QStringList lookups = resolver.lookups();
    QCOMPARE(lookups.mid(0, 4).filter(QRegularExpression("^(www\\.)?[a-z0-9]{20,}\\.")).size(), 4);
    QCOMPARE(lookups.mid(4, 7), (QStringList{"www.aac.test", "www.aac.example", "www.abc.test", "www.abc.test",
                                             "abc.test", "www.abc.example", "www.acc.test"}));
    QCOMPARE(lookups.size(), 4 + 52 + 3); // the two retries and "abc.test"
    QCOMPARE(recorder.entries.size(), 52);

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
        if (name == "www.abc.test")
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
    QCOMPARE(recorder.ends, QList<bool>{true});
}

void TestSearchRun::stopDuringLookups()
{
    // "www.cbc.test" never answers on its own. Everything after it is answered but may not be filed before it;
    // a stop files what comes before it and nothing from it on.
    ScriptedResolver resolver;
    resolver.setAnswer("www.cbc.test", LookupResult::NoSuchName, {}, -1);
    resolver.setAnswers("www.?bc.test", {{LookupResult::Address, "192.0.2.1", 1}});
    SearchRun run(makeRequest("?bc"), &resolver, 4);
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
    // The first attempt found nothing; the stop comes while the second one runs: the name is not filed as free.
    ScriptedResolver resolver;
    resolver.setAnswers("www.abc.test", {{LookupResult::NoSuchName, {}, 0}, {LookupResult::NoSuchName, {}, -1}});
    SearchRun run(makeRequest("abc"), &resolver, 16);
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

QTEST_GUILESS_MAIN(TestSearchRun)
#include "tst_searchrun.moc"

#include "scriptedresolver.h"
#include "searchrun.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

using Answer = ScriptedResolver::Answer;

SearchRequest Request(const QString &pattern, const QStringList &tlds = {".test"}, bool letters = true,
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

// Everything a run reports, in the order it reports it.
struct Recorder
{
    explicit Recorder(SearchRun &run)
    {
        QObject::connect(&run, &SearchRun::entryFiled,
                         [this](int list, const QString &entry) { entries << qMakePair(list, entry); });
        QObject::connect(&run, &SearchRun::hostFiled, [this](const Verdict &verdict) { verdicts << verdict; });
        QObject::connect(&run, &SearchRun::statusText, [this](const QString &text) { statusTexts << text; });
        QObject::connect(&run, &SearchRun::hitCountText, [this](const QString &text) { hitTexts << text; });
        QObject::connect(&run, &SearchRun::progressRange, [this](int min, int max) { ranges << qMakePair(min, max); });
        QObject::connect(&run, &SearchRun::progressValue, [this](int value) { progress << value; });
        QObject::connect(&run, &SearchRun::finished, [this](bool stopped) { ends << stopped; });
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
    QList<QPair<int, int>> ranges;
    QList<int> progress;
    QList<bool> ends;
};

// Runs a real event loop (QTest::qWaitFor would sleep between its rounds) until the run has finished.
bool RunToEnd(SearchRun &run, const Recorder &recorder, int timeoutMs = 10000)
{
    QSignalSpy finished(&run, &SearchRun::finished);
    run.start();
    return finished.wait(timeoutMs) && recorder.ends.size() == 1;
}

} // namespace

class TestSearchRun final : public QObject
{
    Q_OBJECT

private slots:
    void filesInCheckOrder();
    void verdicts_data();
    void verdicts();
    void invalidNamesNotLookedUp();
    void hitCountAndProgress();
    void patternWithoutWildcard();
    void jobsOneIsStrict();
    void stopBeforeLookups();
    void stopDuringLookups();
    void stopDuringSecondAttempt();
    void stopAfterEnd();
    void longBacklogStaysResponsive();
};

void TestSearchRun::filesInCheckOrder()
{
    // Answers arrive in reverse: the first host names answer last. Filing must still follow the check order,
    // candidate by candidate and, within each, the domains in the order given.
    ScriptedResolver resolver;
    resolver.setDefaultAnswer({LookupResult::Address, "192.0.2.1", 0});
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
    SearchRun run(Request("a?c", {".test", ".example"}, false, true), &resolver, 4);
    Recorder recorder(run);
    QVERIFY(RunToEnd(run, recorder));

    QCOMPARE(recorder.hosts(), expected);
    QCOMPARE(recorder.entries.first(), qMakePair(int(FreeList), QString("www.a0c.test")));
    QCOMPARE(recorder.entries.at(2), qMakePair(int(TakenList), QString("www.a1c.test [192.0.2.7]")));
    // Lookups start in check order too (the free ones are asked twice, the retry comes later).
    QStringList firstLookups = resolver.lookups();
    firstLookups.removeDuplicates();
    QCOMPARE(firstLookups, expected);
    QCOMPARE(resolver.maxInFlight(), 4);
    QCOMPARE(recorder.ends, QList<bool>{false});
    QCOMPARE(recorder.statusTexts.last(), "Fertig.");
}

void TestSearchRun::verdicts_data()
{
    QTest::addColumn<QList<Answer>>("answers"); // one per attempt
    QTest::addColumn<int>("list");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("letters"); // the attempts shown in the status panel

    const QString host = "www.abc.test";
    QTest::newRow("IPv4 at the first attempt")
        << QList<Answer>{{LookupResult::Address, "192.0.2.1", 0}} << 0 << host + " [192.0.2.1]"
        << "taken"
        << "192.0.2.1"
        << "a";
    QTest::newRow("IPv6 only") << QList<Answer>{{LookupResult::Address, "2001:db8::1", 0}} << 0
                               << host + " [2001:db8::1]"
                               << "taken"
                               << "2001:db8::1"
                               << "a";
    QTest::newRow("exists without address")
        << QList<Answer>{{LookupResult::NoAddress, {}, 0}} << 0 << host + " [ohne Adresse]"
        << "taken"
        << ""
        << "ab";
    QTest::newRow("no such name") << QList<Answer>{{LookupResult::NoSuchName, {}, 0}} << 1 << host << "free"
                                  << ""
                                  << "ab";
    QTest::newRow("no answer is not free")
        << QList<Answer>{{LookupResult::NoAnswer, {}, 0}} << 0 << host + " [keine Antwort]"
        << "unanswered"
        << ""
        << "ab";
    QTest::newRow("second attempt finds the address")
        << QList<Answer>{{LookupResult::NoAnswer, {}, 0}, {LookupResult::Address, "198.51.100.4", 0}} << 0
        << host + " [198.51.100.4]"
        << "taken"
        << "198.51.100.4"
        << "ab";
    QTest::newRow("last attempt decides")
        << QList<Answer>{{LookupResult::NoSuchName, {}, 0}, {LookupResult::NoAnswer, {}, 0}} << 0
        << host + " [keine Antwort]"
        << "unanswered"
        << ""
        << "ab";
    QTest::newRow("free only when the second agrees")
        << QList<Answer>{{LookupResult::NoAnswer, {}, 5}, {LookupResult::NoSuchName, {}, 5}} << 1 << host << "free"
        << ""
        << "ab";
}

void TestSearchRun::verdicts()
{
    QFETCH(QList<Answer>, answers);
    QFETCH(int, list);
    QFETCH(QString, entry);
    QFETCH(QString, word);
    QFETCH(QString, address);
    QFETCH(QString, letters);

    ScriptedResolver resolver;
    resolver.setAnswers("www.abc.test", answers);
    SearchRun run(Request("abc"), &resolver, 16);
    Recorder recorder(run);
    QVERIFY(RunToEnd(run, recorder));

    QCOMPARE(recorder.entries, (QList<QPair<int, QString>>{{list, entry}}));
    QCOMPARE(recorder.verdicts.size(), 1);
    QCOMPARE(VerdictWord(recorder.verdicts.first().kind), word);
    QCOMPARE(recorder.verdicts.first().kind == VerdictKind::TakenAddress ? recorder.verdicts.first().address
                                                                         : QString(),
             address);
    QStringList status;
    for (const QChar letter : letters)
        status << QString("www.abc.test wird geprüft (%1) ...").arg(letter);
    status << "Fertig.";
    QCOMPARE(recorder.statusTexts, status);
    QCOMPARE(resolver.lookupCount(), letters.size());
    QCOMPARE(recorder.hitTexts,
             list == FreeList ? QStringList({"Keine Treffer", "1 Treffer"}) : QStringList{"Keine Treffer"});
}

void TestSearchRun::invalidNamesNotLookedUp()
{
    // "?ab" with digits and the hyphen: "-ab" is no valid host name and is filed without a lookup, in its place.
    // "ab--c" style names and overlong labels are invalid as well.
    ScriptedResolver resolver;
    SearchRun run(Request("?ab", {".test", ".example"}, false, true, true), &resolver, 16);
    Recorder recorder(run);
    QVERIFY(RunToEnd(run, recorder));

    QCOMPARE(recorder.entries.size(), 22);
    QCOMPARE(recorder.entries.at(20), qMakePair(int(TakenList), QString("www.-ab.test [ungültig]")));
    QCOMPARE(recorder.entries.at(21), qMakePair(int(TakenList), QString("www.-ab.example [ungültig]")));
    QCOMPARE(recorder.verdicts.at(20).kind, VerdictKind::Invalid);
    QVERIFY(!resolver.lookups().contains("www.-ab.test"));
    QCOMPARE(resolver.lookupCount(), 20 * 2); // ten valid candidates, two domains, free: two attempts each

    ScriptedResolver resolver2;
    SearchRun run2(Request(QString(64, 'a')), &resolver2, 16);
    Recorder recorder2(run2);
    QVERIFY(RunToEnd(run2, recorder2));
    QCOMPARE(recorder2.entryTexts(), QStringList{"www." + QString(64, 'a') + ".test [ungültig]"});
    QCOMPARE(resolver2.lookupCount(), 0);
    QCOMPARE(recorder2.statusTexts, QStringList{"Fertig."});
}

void TestSearchRun::hitCountAndProgress()
{
    // Two wheels over the digits: the slowest wheel (the right "?") moves once per ten candidates.
    ScriptedResolver resolver;
    resolver.setDefaultAnswer({LookupResult::Address, "203.0.113.5", 0});
    resolver.setAnswer("www.10c.test", LookupResult::NoSuchName);
    resolver.setAnswer("www.99c.test", LookupResult::NoSuchName);
    SearchRun run(Request("??c", {".test"}, false, true), &resolver, 8);
    Recorder recorder(run);
    QVERIFY(RunToEnd(run, recorder));

    QCOMPARE(recorder.entries.size(), 100);
    QCOMPARE(recorder.ranges, (QList<QPair<int, int>>{{0, 10}}));
    QCOMPARE(recorder.progress, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0}));
    QCOMPARE(recorder.hitTexts, (QStringList{"Keine Treffer", "1 Treffer", "2 Treffer"}));
    QCOMPARE(run.hitCount(), 2);
    QCOMPARE(recorder.entries.at(1), qMakePair(int(FreeList), QString("www.10c.test")));
}

void TestSearchRun::patternWithoutWildcard()
{
    // No "?": one candidate, the progress bar untouched but for the final 0.
    ScriptedResolver resolver;
    resolver.setDefaultAnswer({LookupResult::Address, "192.0.2.1", 0});
    SearchRun run(Request("web", {".de", ".com"}, false), &resolver, 16);
    Recorder recorder(run);
    QVERIFY(RunToEnd(run, recorder));
    QCOMPARE(recorder.entryTexts(), (QStringList{"www.web.de [192.0.2.1]", "www.web.com [192.0.2.1]"}));
    QVERIFY(recorder.ranges.isEmpty());
    QCOMPARE(recorder.progress, QList<int>{0});
}

void TestSearchRun::jobsOneIsStrict()
{
    ScriptedResolver resolver;
    resolver.setDefaultAnswer({LookupResult::Address, "192.0.2.1", 2});
    resolver.setAnswers("www.abc.test", {{LookupResult::NoAnswer, {}, 5}, {LookupResult::NoSuchName, {}, 1}});
    resolver.setAnswer("www.acc.test", LookupResult::NoAddress, {}, 0);
    SearchRun run(Request("a?c", {".test", ".example"}), &resolver, 1);
    Recorder recorder(run);
    QVERIFY(RunToEnd(run, recorder));

    QCOMPARE(resolver.maxInFlight(), 1);
    // One at a time, so the lookups themselves run in check order, each retry right after its first attempt.
    const QStringList lookups = resolver.lookups();
    QCOMPARE(lookups.mid(0, 6), (QStringList{"www.aac.test", "www.aac.example", "www.abc.test", "www.abc.test",
                                             "www.abc.example", "www.acc.test"}));
    QCOMPARE(lookups.size(), 52 + 2);
    QCOMPARE(recorder.entries.size(), 52);

    // With more jobs the limit is reached, never exceeded.
    ScriptedResolver resolver2;
    resolver2.setDefaultAnswer({LookupResult::Address, "192.0.2.1", 3});
    SearchRun run2(Request("a??"), &resolver2, 16);
    Recorder recorder2(run2);
    QVERIFY(RunToEnd(run2, recorder2));
    QCOMPARE(resolver2.maxInFlight(), 16);
    QCOMPARE(recorder2.entries.size(), 676);
}

void TestSearchRun::stopBeforeLookups()
{
    ScriptedResolver resolver;
    SearchRun run(Request("a??"), &resolver, 16);
    Recorder recorder(run);
    run.start();
    run.requestStop();
    QCOMPARE(recorder.ends, QList<bool>{true});
    QTest::qWait(20);
    QCOMPARE(resolver.lookupCount(), 0);
    QVERIFY(recorder.entries.isEmpty());
    QCOMPARE(recorder.statusTexts, QStringList{"Abbruch durch Anwender."});
    QCOMPARE(recorder.progress.last(), 0);
    QCOMPARE(recorder.ends, QList<bool>{true});
}

void TestSearchRun::stopDuringLookups()
{
    // "www.cbc.test" never answers on its own. Everything after it is answered but may not be filed before it;
    // a stop files what comes before it and nothing from it on.
    ScriptedResolver resolver;
    resolver.setDefaultAnswer({LookupResult::Address, "192.0.2.1", 1});
    resolver.setAnswer("www.cbc.test", LookupResult::NoSuchName, {}, -1);
    SearchRun run(Request("?bc"), &resolver, 4);
    Recorder recorder(run);
    run.start();
    QTRY_COMPARE(resolver.lookupCount(), 26);
    QTRY_COMPARE(resolver.inFlight(), 1);
    QCOMPARE(recorder.entryTexts(), (QStringList{"www.abc.test [192.0.2.1]", "www.bbc.test [192.0.2.1]"}));

    run.requestStop();
    QCOMPARE(recorder.ends, QList<bool>{true});
    QCOMPARE(resolver.cancelCount(), 1);
    QCOMPARE(resolver.inFlight(), 0);
    QCOMPARE(recorder.statusTexts.last(), "Abbruch durch Anwender.");
    QCOMPARE(recorder.progress.last(), 0);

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
    SearchRun run(Request("abc"), &resolver, 16);
    Recorder recorder(run);
    connect(&resolver, &ScriptedResolver::lookupStarted, &run, [&] {
        if (resolver.lookupCount() == 2)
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
    SearchRun run(Request("abc"), &resolver, 16);
    Recorder recorder(run);
    QVERIFY(RunToEnd(run, recorder));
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
    resolver.setDefaultAnswer({LookupResult::Address, "192.0.2.1", 0});
    resolver.setAnswer("www.aaa.test", LookupResult::Address, "192.0.2.2", 300);
    SearchRun run(Request("a??", {".test", ".example", ".invalid", ".zz", ".xy"}), &resolver, 16);
    Recorder recorder(run);

    int turn = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&] { ++turn; });
    ticker.start(0);
    QList<int> turns;
    connect(&run, &SearchRun::entryFiled, [&] { turns << turn; });

    QVERIFY(RunToEnd(run, recorder));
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

#include "candidategenerator.h"

#include <QTest>

namespace {

// Every candidate of a pattern, in the order the search checks them; built in place (as the run does) and, into
// *rebuilt, afresh from the pattern and the current characters.
QStringList enumerate(const QString &pattern, bool letters, bool digits, bool hyphen, CandidateGenerator *generator,
                      QStringList *rebuilt = nullptr)
{
    const QList<int> positions = questionPositions(pattern);
    generator->initCounter(int(positions.size()), letters, digits, hyphen);
    QStringList candidates;
    QString candidate = pattern;
    do {
        generator->fillCandidate(candidate, positions);
        candidates << candidate;
        if (rebuilt)
            *rebuilt << buildCandidate(pattern, positions, generator->currentCharacters());
        generator->advanceCounter(1);
    } while (!generator->wheelsDone());
    return candidates;
}

} // namespace

class TestCandidateGenerator final : public QObject
{
    Q_OBJECT

private slots:
    void charSet_data();
    void charSet();
    void order_data();
    void order();
    void endState();
    void questionPositions();
};

void TestCandidateGenerator::charSet_data()
{
    QTest::addColumn<int>("classes");
    QTest::addColumn<QString>("charSet");
    const QString letters = "abcdefghijklmnopqrstuvwxyz";
    QTest::newRow("letters") << 1 << letters;
    QTest::newRow("digits") << 2 << "0123456789";
    QTest::newRow("hyphen") << 4 << "-";
    QTest::newRow("letters, digits") << 3 << letters + "0123456789";
    QTest::newRow("letters, hyphen") << 5 << letters + "-";
    QTest::newRow("digits, hyphen") << 6 << "0123456789-";
    QTest::newRow("all three") << 7 << letters + "0123456789-";
}

void TestCandidateGenerator::charSet()
{
    QFETCH(int, classes);
    QFETCH(QString, charSet);
    CandidateGenerator generator;
    generator.initCounter(2, classes & 1, classes & 2, classes & 4);
    QCOMPARE(generator.charSet(), charSet);
    QCOMPARE(generator.charSetSize(), charSet.size());
    QCOMPARE(generator.wheels(1), 1);
    QCOMPARE(generator.wheels(2), 1);
    QVERIFY(!generator.wheelsDone());
}

void TestCandidateGenerator::order_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("classes");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("head"); // the first candidates
    QTest::addColumn<QStringList>("tail"); // the last candidates

    QTest::newRow("hyphen only") << "ab?" << 4 << 1 << QStringList{"ab-"} << QStringList{"ab-"};
    QStringList digitsHead;
    for (char c = '0'; c <= '9'; ++c)
        digitsHead << QString("%1x0").arg(c);
    digitsHead << "0x1"
               << "1x1";
    QTest::newRow("leftmost turns fastest") << "?x?" << 2 << 100 << digitsHead << QStringList{"8x9", "9x9"};
    QTest::newRow("letters then hyphen") << "ab?" << 5 << 27 << QStringList{"aba", "abb"} << QStringList{"abz", "ab-"};
    QTest::newRow("two wheels of letters")
        << "a??" << 1 << 676 << QStringList{"aaa", "aba", "aca"} << QStringList{"ayz", "azz"};
    QTest::newRow("other characters stay") << "x9?" << 1 << 26 << QStringList{"x9a"} << QStringList{"x9z"};
    QTest::newRow("hyphens at the edges") << "?a?" << 4 << 1 << QStringList{"-a-"} << QStringList{"-a-"};
    QTest::newRow("neighbours become --")
        << "a??" << 6 << 121 << QStringList{"a00", "a10"} << QStringList{"a9-", "a--"};
}

void TestCandidateGenerator::order()
{
    QFETCH(QString, pattern);
    QFETCH(int, classes);
    QFETCH(int, count);
    QFETCH(QStringList, head);
    QFETCH(QStringList, tail);

    CandidateGenerator generator;
    QStringList rebuilt;
    const QStringList candidates = enumerate(pattern, classes & 1, classes & 2, classes & 4, &generator, &rebuilt);
    QCOMPARE(rebuilt, candidates);
    QCOMPARE(candidates.size(), count);
    QCOMPARE(candidates.mid(0, head.size()), head);
    QCOMPARE(candidates.mid(candidates.size() - tail.size()), tail);
    QCOMPARE(QSet<QString>(candidates.cbegin(), candidates.cend()).size(), count);
}

void TestCandidateGenerator::endState()
{
    // After the last candidate: done, every wheel but the last back on 1, the last one on the last character.
    CandidateGenerator generator;
    enumerate("???", false, true, false, &generator);
    QVERIFY(generator.wheelsDone());
    QCOMPARE(generator.wheels(1), 1);
    QCOMPARE(generator.wheels(2), 1);
    QCOMPARE(generator.wheels(3), 10);

    // The slowest wheel is what the progress bar shows: it stands on 1 for the first 10 candidates of "?x?".
    generator.initCounter(2, false, true, false);
    for (int i = 0; i < 10; ++i) {
        QCOMPARE(generator.wheels(2), 1);
        generator.advanceCounter(1);
    }
    QCOMPARE(generator.wheels(2), 2);
    QCOMPARE(generator.currentCharacters(), "01");
}

void TestCandidateGenerator::questionPositions()
{
    QCOMPARE(::questionPositions("?a??b?"), (QList<int>{0, 2, 3, 5}));
    QCOMPARE(::questionPositions("abc"), QList<int>{});
    QCOMPARE(buildCandidate("?a?", {0, 2}, "xy"), "xay");
}

QTEST_GUILESS_MAIN(TestCandidateGenerator)
#include "tst_candidategenerator.moc"

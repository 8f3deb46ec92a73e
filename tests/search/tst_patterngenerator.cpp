#include "hostsource.h"
#include "patterngenerator.h"
#include "searchrequest.h"
#include "wording.h"

#include <QTest>

namespace {

// classes: bit 0 letters, 1 digits, 2 hyphen, 3 umlauts.
SearchRequest makeRequest(const QString &typed, int classes, const QStringList &tlds = {".de"})
{
    SearchRequest request;
    request.pattern = normalizePattern(typed);
    request.useLetters = classes & 1;
    request.useDigits = classes & 2;
    request.useHyphen = classes & 4;
    request.useUmlauts = classes & 8;
    request.tlds = tlds;
    return request;
}

} // namespace

class TestPatternGenerator final : public QObject
{
    Q_OBJECT

private slots:
    void names_data();
    void names();
    void largeCounts_data();
    void largeCounts();
    void countTexts_data();
    void countTexts();
};

void TestPatternGenerator::names_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("classes");
    QTest::addColumn<qint64>("count");
    // Small patterns: every name in order. Large ones: the first two and the last.
    QTest::addColumn<QStringList>("names");

    const auto all = [](const QStringList &names) { return qint64(names.size()); };
    QStringList list;

    QTest::newRow("today's wildcard") << "micros?ft" << 1 << qint64(26)
                                      << QStringList{"microsaft", "microsbft", "microszft"};
    QTest::newRow("consonant between vowels")
        << "k[aeiou][^aeiou][aeiou]" << 1 << qint64(525) << QStringList{"kaba", "keba", "kuzu"};
    QTest::newRow("range and wildcards") << "[a-f]??" << 1 << qint64(4056) << QStringList{"aaa", "baa", "fzz"};
    list = {"mäller", "möller", "müller"};
    QTest::newRow("umlauts in a set") << "m[äöü]ller" << 0 << all(list) << list;
    list = {"mäller", "möller"};
    QTest::newRow("capital umlauts fold") << "M[ÄÖ]LLER" << 0 << all(list) << list;
    list = {"blaufalke", "rotfalke"};
    QTest::newRow("words") << "{blau,rot}falke" << 0 << all(list) << list;
    list = {"x1z", "y1z", "x2z", "y2z"};
    QTest::newRow("two groups, the left one faster") << "{x,y}{1,2}z" << 0 << all(list) << list;
    list = {"a0x", "a1x", "a2x", "a3x", "a4x", "a5x", "a6x", "a7x", "a8x", "a9x", "bcx"};
    QTest::newRow("a wildcard inside a word") << "{a?,bc}x" << 2 << all(list) << list;
    list = {"ab1", "ab2", "cd1", "cd2"};
    QTest::newRow("words of one length before a set") << "{ab,cd}[12]" << 0 << all(list) << list;
    list = {"axyz", "bcxyz", "dxyz"};
    QTest::newRow("words of other lengths") << "{a,bc,d}xyz" << 0 << all(list) << list;
    list = {"abc", "sabc"};
    QTest::newRow("an empty word") << "{,s}abc" << 0 << all(list) << list;
    list = {"cxy", "bxy", "axy"};
    QTest::newRow("a set in the order written") << "[cba]xy" << 0 << all(list) << list;
    list = {"axy", "bxy"};
    QTest::newRow("each character once") << "[aab]xy" << 0 << all(list) << list;
    list = {"ab-", "ab0", "ab1", "ab2"};
    QTest::newRow("hyphen first is a hyphen") << "ab[-0-2]" << 0 << all(list) << list;
    list = {"ab0", "ab1", "ab2", "ab-"};
    QTest::newRow("hyphen last is a hyphen") << "ab[0-2-]" << 0 << all(list) << list;
    list = {"ab0", "ab1", "ab2", "ab-"};
    QTest::newRow("negated set keeps the class order") << "ab[^3-9]" << 6 << all(list) << list;
    QTest::newRow("letters and digits mixed")
        << "mixed-[a-b0-1]" << 0 << qint64(4) << QStringList{"mixed-a", "mixed-b", "mixed-1"};
    list = {"abc"};
    QTest::newRow("literal text") << "abc" << 0 << all(list) << list;
}

void TestPatternGenerator::names()
{
    QFETCH(QString, typed);
    QFETCH(int, classes);
    QFETCH(qint64, count);
    QFETCH(QStringList, names);

    const SearchRequest request = makeRequest(typed, classes);
    QCOMPARE(validateRequest(request), Valid);
    const ParsedPattern parsed = parsePattern(request);
    QCOMPARE(parsed.count, NameCount(quint64(count)));

    QStringList produced;
    QString last;
    qint64 yielded = 0;
    for (PatternGenerator generator(parsed); !generator.atEnd(); generator.advance()) {
        if (produced.size() < names.size() - 1)
            produced << generator.current();
        last = generator.current();
        ++yielded;
    }
    QCOMPARE(yielded, count);
    if (count == names.size()) {
        produced << last;
        QCOMPARE(produced, names);
    } else {
        QCOMPARE(produced, names.mid(0, names.size() - 1));
        QCOMPARE(last, names.constLast());
    }

    // The host source gives the same names under every domain, and knows their number beforehand.
    PatternHostSource source(makeRequest(typed, classes, {".de", ".at"}));
    QCOMPARE(source.total(), 2 * count);
    HostCandidate host;
    QVERIFY(source.next(&host));
    QCOMPARE(host.name, names.first());
    QCOMPARE(host.domain, ".de");
    QVERIFY(source.next(&host));
    QCOMPARE(host.name, names.first());
    QCOMPARE(host.domain, ".at");
}

void TestPatternGenerator::largeCounts_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("classes");
    QTest::addColumn<int>("domains");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("text");

    QTest::newRow("20 wheels, beyond 64 bits") << "a" + QString(19, '?') << 1 << 4 << "3065869060801447561898491904"
                                               << "3.065.869.060.801.447.561.898.491.904";
    QTest::newRow("just below 64 bits") << QString(13, '?') << 2 << 1 << "10000000000000"
                                        << "10.000.000.000.000";
    QTest::newRow("beyond 128 bits") << QString(63, '?') << 15 << 17 << "340282366920938463463374607431768211455"
                                     << "mehr als 340 Sextillionen";
    QTest::newRow("words with wildcards add up") << "{a??,b?}xyz" << 1 << 1 << "702"
                                                 << "702";
}

void TestPatternGenerator::largeCounts()
{
    QFETCH(QString, typed);
    QFETCH(int, classes);
    QFETCH(int, domains);
    QFETCH(QString, digits);
    QFETCH(QString, text);

    const SearchRequest request = makeRequest(typed, classes);
    QCOMPARE(validateRequest(request), Valid);
    const NameCount total = parsePattern(request).count * NameCount(quint64(domains));
    QCOMPARE(total.toDigits(), digits);
    QCOMPARE(nameCountText(total), text);
}

void TestPatternGenerator::countTexts_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("domains");
    QTest::addColumn<double>("pace");
    QTest::addColumn<QString>("text");

    QTest::newRow("four domains, a pace")
        << "k[aeiou][^aeiou][aeiou]" << 4 << 500.0 << "525 Namen je Endung, 2.100 insgesamt, etwa 4 s";
    QTest::newRow("one domain, no pace yet") << "k[aeiou][^aeiou][aeiou]" << 1 << 0.0 << "525 Namen";
    QTest::newRow("no domain") << "k[aeiou][^aeiou][aeiou]" << 0 << 500.0 << "525 Namen je Endung";
    QTest::newRow("minutes") << "ab???" << 2 << 200.0 << "17.576 Namen je Endung, 35.152 insgesamt, etwa 3 min";
    QTest::newRow("hours") << "a????" << 1 << 50.0 << "456.976 Namen, etwa 3 h";
    QTest::newRow("rounded above a billion") << "a" + QString(19, '?') << 4 << 200.0
                                             << "etwa 766 Quadrillionen Namen je Endung, etwa 3,1 Quadrilliarden "
                                                "insgesamt, mehr als eine Million Jahre";
    QTest::newRow("days") << "ab????" << 1 << 2.0 << "456.976 Namen, etwa 3 Tage";
    QTest::newRow("years") << "a??????" << 1 << 2.0 << "308.915.776 Namen, etwa 5 Jahre";
}

void TestPatternGenerator::countTexts()
{
    QFETCH(QString, typed);
    QFETCH(int, domains);
    QFETCH(double, pace);
    QFETCH(QString, text);
    QCOMPARE(patternCountText(parsePattern(makeRequest(typed, 1)).count, domains, pace), text);
}

QTEST_GUILESS_MAIN(TestPatternGenerator)
#include "tst_patterngenerator.moc"

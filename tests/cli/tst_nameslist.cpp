#include "expectedtexts.h"
#include "linesplitter.h"
#include "nameshostsource.h"

#include <QDir>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>

#include <algorithm>
#include <unistd.h>

namespace {

SearchRequest defaults()
{
    SearchRequest request;
    request.useLetters = true;
    request.tlds = {".com", ".net"};
    return request;
}

// Every host name the source gives now, as "name domain", and whether a new candidate starts there ("+" in front).
QStringList drain(HostSource &source)
{
    QStringList hosts;
    HostCandidate candidate;
    while (source.next(&candidate))
        hosts << QString(candidate.candidateStart ? "+" : "") + candidate.name + ' ' + candidate.domain;
    return hosts;
}

QStringList refusals(const QSignalSpy &spy)
{
    QStringList lines;
    for (const QList<QVariant> &arguments : spy)
        lines << QString::number(arguments.at(0).toLongLong()) + ": " + arguments.at(1).toString();
    return lines;
}

} // namespace

class TestNamesList final : public QObject
{
    Q_OBJECT

private slots:
    void splitter_data();
    void splitter();
    void file_data();
    void file();
    void pipe();
    void unreadable();
};

void TestNamesList::splitter_data()
{
    QTest::addColumn<QStringList>("chunks");
    QTest::addColumn<QStringList>("lines"); // "!" in front: too long, cut to 8 bytes

    QTest::newRow("lines across chunks") << QStringList{"ab", "c\nde", "f\n\ngh"}
                                         << QStringList{"abc", "def", "", "gh"};
    QTest::newRow("CRLF keeps its CR for trimming") << QStringList{"abc\r\ndef\r\n"} << QStringList{"abc\r", "def\r"};
    QTest::newRow("too long in one chunk") << QStringList{"0123456789\nabc\n"} << QStringList{"!01234567", "abc"};
    QTest::newRow("too long across chunks: the rest dropped as it comes")
        << QStringList{"012345", "6789xyz", "xyz", "xyz\nabc"} << QStringList{"!01234567", "abc"};
    QTest::newRow("exactly the limit") << QStringList{"01234567\n"} << QStringList{"01234567"};
    QTest::newRow("too long at the very end") << QStringList{"abc\n0123456789"} << QStringList{"abc", "!01234567"};
}

void TestNamesList::splitter()
{
    QFETCH(QStringList, chunks);
    LineSplitter splitter(8);
    QStringList lines;
    QByteArray line;
    bool tooLong = false;
    for (qsizetype i = 0; i < chunks.size(); ++i) {
        const QByteArray chunk = chunks.at(i).toLatin1();
        splitter.append(chunk.constData(), chunk.size());
        const bool ended = i == chunks.size() - 1;
        while (splitter.take(&line, &tooLong, ended))
            lines << (tooLong ? "!" : "") + QString::fromLatin1(line);
    }
    QVERIFY(splitter.isEmpty());
    QTEST(lines, "lines");
}

void TestNamesList::file_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("hosts");
    QTest::addColumn<QStringList>("refused");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QStringList>("noted"); // full domains checked as their registrable domain

    QTest::newRow("names under every domain, full domains under their own")
        << QByteArray("kqab\n# a comment\n\n   \n  KqCd.DE  \r\nwww.kqef.co.uk\n\t# indented comment\nwww.com")
        << QStringList{"+kqab .com", "kqab .net", "+kqcd .de", "+kqef .co.uk", "+www .com"} << QStringList{}
        << qint64(5) << QStringList{};
    QTest::newRow("patterns run through their candidates")
        << QByteArray("kq?\nab?.de\n") << QStringList{"+kqa .com", "kqa .net", "+kqb .com", "kqb .net"} << QStringList{}
        << qint64(26 * 2 + 26) << QStringList{};
    QTest::newRow("bad lines: numbered, skipped, the rest checked")
        << QByteArray("\xef\xbb\xbf"
                      "kqab\nab\nkq_x\n\nkqab.d?\nkqab.\nm\xc3\xbcller\n")
        << QStringList{"+kqab .com", "kqab .net", "+müller .com", "müller .net"}
        << QStringList{"2: " + Expected::kTooShort, "3: " + Expected::forbidden("_"), "5: " + Expected::forbidden("?"),
                       "6: 'kqab.' ist kein gültiger Domainname."}
        << qint64(4) << QStringList{};
    QTest::newRow("a line too long") << QByteArray("#" + QByteArray(5000, 'x') + "\n" + QByteArray(5000, 'a') +
                                                   "\nkqab")
                                     << QStringList{"+kqab .com", "kqab .net"}
                                     << QStringList{"2: Die Zeile ist zu lang."} << qint64(2) << QStringList{};
    QTest::newRow("empty") << QByteArray() << QStringList{} << QStringList{} << qint64(0) << QStringList{};
    QTest::newRow("full domains below their registrable domain")
        << QByteArray("kqab\nshop.kqcd.de\nwww.a.b.kqef.co.uk\nco.uk\nx.ab.de\n")
        << QStringList{"+kqab .com", "kqab .net", "+kqcd .de", "+kqef .co.uk", "+ab .de"}
        << QStringList{"4: 'co.uk' ist eine Endung, kein Domainname."} << qint64(5)
        << QStringList{"2: shop.kqcd.de wird als kqcd.de geprüft", "3: www.a.b.kqef.co.uk wird als kqef.co.uk geprüft",
                       "5: x.ab.de wird als ab.de geprüft"};
}

void TestNamesList::file()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, hosts);
    QTemporaryFile file;
    QVERIFY(file.open());
    file.write(content);
    file.flush();

    NamesHostSource source(defaults());
    QSignalSpy refused(&source, &NamesHostSource::lineRefused);
    QSignalSpy noted(&source, &NamesHostSource::lineNoted);
    QString error;
    QVERIFY2(source.open(file.fileName(), &error), qPrintable(error));
    // The counting pass runs on the event loop, apart from reading.
    QTRY_VERIFY(source.total() >= 0);
    QTEST(source.total(), "total");

    // Only the names of the patterns' first candidates are checked here: the odometer has tests of its own.
    QStringList got = drain(source);
    QVERIFY(source.atEnd());
    got.erase(
        std::remove_if(got.begin(), got.end(),
                       [](const QString &host) { return host.contains(QRegularExpression("^\\+?(kq[c-z]|ab.) ")); }),
        got.end());
    QCOMPARE(got, hosts);
    QTEST(refusals(refused), "refused");
    QCOMPARE(source.refusedLines(), qint64(refused.size()));
    QTEST(refusals(noted), "noted");
}

// Standard input, or any pipe: read when data arrives, the total unknown until the input ends.
void TestNamesList::pipe()
{
    int fds[2];
    QVERIFY(::pipe(fds) == 0);
    NamesHostSource source(defaults());
    QSignalSpy ready(&source, &HostSource::readyRead);
    QSignalSpy refused(&source, &NamesHostSource::lineRefused);
    QString error;
    QVERIFY2(source.openDescriptor(fds[0], true, &error), qPrintable(error));

    QCOMPARE(drain(source), QStringList());
    QVERIFY(!source.atEnd());
    const QByteArray first = "kqab\nkq";
    QCOMPARE(::write(fds[1], first.constData(), size_t(first.size())), ssize_t(first.size()));
    QTRY_COMPARE(ready.size(), 1);
    QCOMPARE(drain(source), QStringList({"+kqab .com", "kqab .net"}));
    QCOMPARE(source.total(), qint64(-1));
    QVERIFY(!source.atEnd());

    const QByteArray rest = "cd.de\nab\nkqef";
    QCOMPARE(::write(fds[1], rest.constData(), size_t(rest.size())), ssize_t(rest.size()));
    ::close(fds[1]);
    QStringList hosts;
    QTRY_VERIFY((hosts += drain(source), source.atEnd()));
    QCOMPARE(hosts, QStringList({"+kqcd .de", "+kqef .com", "kqef .net"}));
    QCOMPARE(source.total(), qint64(5));
    QCOMPARE(refusals(refused), QStringList{"3: " + Expected::kTooShort});
}

void TestNamesList::unreadable()
{
    NamesHostSource source(defaults());
    QString error;
    QVERIFY(!source.open("/nonexistent/names.txt", &error));
    QCOMPARE(error, "--names: '/nonexistent/names.txt' kann nicht gelesen werden: Datei nicht gefunden.");
    QVERIFY(!source.open(QDir::tempPath(), &error));
    QCOMPARE(error, "--names: '" + QDir::tempPath() + "' kann nicht gelesen werden: das ist ein Ordner.");
}

QTEST_GUILESS_MAIN(TestNamesList)
#include "tst_nameslist.moc"

#include "progresstext.h"
#include "rowwriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <cstdio>
#include <limits>

namespace {

Verdict verdict(const QString &host, VerdictKind kind, const QString &address = {}, const QString &display = {},
                Confirmation confirmation = Confirmation::None)
{
    Verdict v;
    v.host = host;
    v.displayHost = display.isEmpty() ? host : display;
    v.kind = kind;
    v.address = address;
    v.confirmation = confirmation;
    return v;
}

// Everything the writer wrote, from begin() to end().
QByteArray written(RowFormat format, const QStringList &only, const QList<Verdict> &verdicts)
{
    FILE *file = std::tmpfile();
    {
        RowWriter writer(format, only, file);
        writer.begin();
        for (const Verdict &v : verdicts)
            writer.write(v);
        writer.end();
        writer.write(verdicts.value(0)); // nothing after the end
    }
    std::rewind(file);
    QByteArray bytes;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.append(buffer, qsizetype(got));
    std::fclose(file);
    return bytes;
}

} // namespace

Q_DECLARE_METATYPE(ProgressCounts)

class TestRowWriter final : public QObject
{
    Q_OBJECT

private slots:
    void rows_data();
    void rows();
    void jsonString_data();
    void jsonString();
    void output_data();
    void output();
    void progress_data();
    void progress();
};

void TestRowWriter::rows_data()
{
    QTest::addColumn<Verdict>("verdict");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("csv");
    QTest::addColumn<QString>("json");

    QTest::newRow("free") << verdict("www.kqab.de", VerdictKind::Free) << "www.kqab.de\tfree\t"
                          << "www.kqab.de,free,,unchecked"
                          << R"({"host":"www.kqab.de","verdict":"free","address":"","registry":"unchecked"})";
    QTest::newRow("address") << verdict("www.kqab.de", VerdictKind::TakenAddress, "2001:db8::1")
                             << "www.kqab.de\ttaken\t2001:db8::1"
                             << "www.kqab.de,taken,2001:db8::1,unchecked"
                             << R"({"host":"www.kqab.de","verdict":"taken","address":"2001:db8::1",)"
                                R"("registry":"unchecked"})";
    QTest::newRow("registered, with a note")
        << verdict("www.kqab.de", VerdictKind::Registered) << "www.kqab.de\ttaken\t\tregistriert"
        << "www.kqab.de,taken,,unchecked"
        << R"({"host":"www.kqab.de","verdict":"taken","address":"","registry":"unchecked","note":)"
           R"("registriert"})";
    QTest::newRow("wildcard domain") << verdict("www.kqab.xy", VerdictKind::WildcardDomain)
                                     << "www.kqab.xy\tunanswered\t\tkeine Aussage: Platzhalter-Domain"
                                     << "www.kqab.xy,unanswered,,unchecked"
                                     << R"({"host":"www.kqab.xy","verdict":"unanswered","address":"",)"
                                        R"("registry":"unchecked","note":)"
                                        R"("keine Aussage: Platzhalter-Domain"})";
    QTest::newRow("umlauts: text as written, csv and json the ASCII form")
        << verdict("www.xn--mller-kva.de", VerdictKind::TakenAddress, "192.0.2.5", "www.müller.de")
        << "www.müller.de\ttaken\t192.0.2.5"
        << "www.xn--mller-kva.de,taken,192.0.2.5,unchecked"
        << R"({"host":"www.xn--mller-kva.de","verdict":"taken","address":"192.0.2.5","registry":"unchecked",)"
           R"("unicode":"www.müller.de"})";
    QTest::newRow("invalid under a domain that takes no umlauts")
        << verdict("www.xn--mller-kva.co.uk", VerdictKind::Invalid, {}, "www.müller.co.uk")
        << "www.müller.co.uk\tinvalid\t\tungültig"
        << "www.xn--mller-kva.co.uk,invalid,,unchecked"
        << R"({"host":"www.xn--mller-kva.co.uk","verdict":"invalid","address":"","registry":"unchecked",)"
           R"("note":"ungültig",)"
           R"("unicode":"www.müller.co.uk"})";
    QTest::newRow("registry: registered, not in DNS")
        << verdict("www.kqab.de", VerdictKind::RegisteredNotInDns, {}, {}, Confirmation::Registered)
        << "www.kqab.de\ttaken\t\tregistriert, nicht im DNS"
        << "www.kqab.de,taken,,registered"
        << R"({"host":"www.kqab.de","verdict":"taken","address":"","registry":"registered",)"
           R"("note":"registriert, nicht im DNS"})";
    QTest::newRow("registry: no answer for a free name")
        << verdict("www.kqab.ag", VerdictKind::Free, {}, {}, Confirmation::NotConfirmable)
        << "www.kqab.ag\tunconfirmed\t"
        << "www.kqab.ag,unconfirmed,,failed"
        << R"({"host":"www.kqab.ag","verdict":"unconfirmed","address":"","registry":"failed"})";
    QTest::newRow("registry: confirmed free")
        << verdict("www.kqab.de", VerdictKind::Free, {}, {}, Confirmation::Free) << "www.kqab.de\tfree\t"
        << "www.kqab.de,free,,free"
        << R"({"host":"www.kqab.de","verdict":"free","address":"","registry":"free"})";
    QTest::newRow("registry: no answer for a name DNS could not settle")
        << verdict("www.kqab.de", VerdictKind::Unanswered, {}, {}, Confirmation::NotConfirmable)
        << "www.kqab.de\tunanswered\t\tkeine Antwort"
        << "www.kqab.de,unanswered,,failed"
        << R"({"host":"www.kqab.de","verdict":"unanswered","address":"","registry":"failed",)"
           R"("note":"keine Antwort"})";
    QTest::newRow("registry: registered, DNS could not settle it")
        << verdict("www.kqab.de", VerdictKind::Registered, {}, {}, Confirmation::Registered)
        << "www.kqab.de\ttaken\t\tregistriert"
        << "www.kqab.de,taken,,registered"
        << R"({"host":"www.kqab.de","verdict":"taken","address":"","registry":"registered","note":"registriert"})";
    // An invalid name is shown as written, whatever that holds.
    QTest::newRow("csv quotes what needs it")
        << verdict("www.a,\"b\".de", VerdictKind::Invalid) << "www.a,\"b\".de\tinvalid\t\tungültig"
        << "\"www.a,\"\"b\"\".de\",invalid,,unchecked"
        << R"({"host":"www.a,\"b\".de","verdict":"invalid","address":"","registry":"unchecked",)"
           R"("note":"ungültig"})";
}

void TestRowWriter::rows()
{
    QFETCH(Verdict, verdict);
    QTEST(QString::fromUtf8(RowWriter::row(RowFormat::Text, verdict)), "text");
    QTEST(QString::fromUtf8(RowWriter::row(RowFormat::Csv, verdict)), "csv");
    QTEST(QString::fromUtf8(RowWriter::row(RowFormat::Json, verdict)), "json");
    QTEST(QString::fromUtf8(RowWriter::row(RowFormat::Ndjson, verdict)), "json");
}

void TestRowWriter::jsonString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("literal");
    QTest::addColumn<QString>("parsed"); // what a JSON reader makes of it

    QTest::newRow("plain") << "www.kqab.de" << QByteArray(R"("www.kqab.de")") << "www.kqab.de";
    QTest::newRow("quote and backslash") << R"(a"b\c)" << QByteArray(R"("a\"b\\c")") << R"(a"b\c)";
    QTest::newRow("control characters") << QString("t\tn\nr\rz") + QChar(0) + QChar(0x1f) + QChar(0x7f)
                                        << QByteArray(R"("t\tn\nr\rz\u0000\u001f\u007f")")
                                        << QString("t\tn\nr\rz") + QChar(0) + QChar(0x1f) + QChar(0x7f);
    QTest::newRow("letters beyond ASCII as UTF-8") << "straße 🦅"
                                                   << QByteArray("\"stra\xc3\x9f"
                                                                 "e \xf0\x9f\xa6\x85\"")
                                                   << "straße 🦅";
    QTest::newRow("a lone surrogate becomes U+FFFD")
        << QString("a") + QChar(0xd800) + "b" + QChar(0xdc00)
        << QByteArray("\"a\xef\xbf\xbd"
                      "b\xef\xbf\xbd\"")
        << QString("a") + QChar(QChar::ReplacementCharacter) + "b" + QChar(QChar::ReplacementCharacter);
}

void TestRowWriter::jsonString()
{
    QFETCH(QString, text);
    const QByteArray literal = RowWriter::jsonString(text);
    QTEST(literal, "literal");
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson("[" + literal + "]", &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QTEST(document.array().at(0).toString(), "parsed");
}

void TestRowWriter::output_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QStringList>("only");
    QTest::addColumn<QByteArray>("output");

    const QByteArray free = R"({"host":"www.kqab.de","verdict":"free","address":"","registry":"unchecked"})";
    const QByteArray taken = R"({"host":"www.kqcd.de","verdict":"taken","address":"192.0.2.1","registry":"unchecked"})";
    const QByteArray unconfirmed = R"({"host":"www.kqef.de","verdict":"unconfirmed","address":"","registry":"failed"})";
    QTest::newRow("json: one array") << int(RowFormat::Json) << QStringList{}
                                     << "[\n" + free + ",\n" + taken + ",\n" + unconfirmed + "\n]\n";
    QTest::newRow("json: an empty array") << int(RowFormat::Json) << QStringList{"invalid"} << QByteArray("[\n]\n");
    QTest::newRow("ndjson: one object per line")
        << int(RowFormat::Ndjson) << QStringList{} << free + "\n" + taken + "\n" + unconfirmed + "\n";
    QTest::newRow("only free and unconfirmed")
        << int(RowFormat::Ndjson) << QStringList{"unconfirmed", "free"} << free + "\n" + unconfirmed + "\n";
    QTest::newRow("only taken, csv") << int(RowFormat::Csv) << QStringList{"taken"}
                                     << QByteArray(
                                            "host,verdict,address,registry\nwww.kqcd.de,taken,192.0.2.1,unchecked\n");
    QTest::newRow("only free, text") << int(RowFormat::Text) << QStringList{"free"}
                                     << QByteArray("www.kqab.de\tfree\t\n");
}

void TestRowWriter::output()
{
    QFETCH(int, format);
    QFETCH(QStringList, only);
    const QList<Verdict> rows{verdict("www.kqab.de", VerdictKind::Free),
                              verdict("www.kqcd.de", VerdictKind::TakenAddress, "192.0.2.1"),
                              verdict("www.kqef.de", VerdictKind::Free, {}, {}, Confirmation::NotConfirmable)};
    const QByteArray output = written(RowFormat(format), only, rows);
    QTEST(output, "output");
    if (format == int(RowFormat::Json))
        QVERIFY(QJsonDocument::fromJson(output).isArray());
}

void TestRowWriter::progress_data()
{
    QTest::addColumn<ProgressCounts>("counts");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("text");

    const auto counts = [](qint64 done, qint64 total, qint64 hits, double rate) {
        ProgressCounts c;
        c.done = done;
        c.total = total;
        c.hits = hits;
        c.namesPerSecond = rate;
        return c;
    };
    QTest::newRow("everything known") << counts(12345, 139968, 37, 2100) << 0
                                      << "12.345 von 139.968 geprüft (8,8 %), 2.100 Namen/s, noch 1:01 min, 37 Treffer";
    QTest::newRow("at the start: no pace yet")
        << counts(0, 139968, 0, 0) << 0 << "0 von 139.968 geprüft (0,0 %), 0 Treffer";
    QTest::newRow("total unknown (standard input)")
        << counts(12345, -1, 37, 2100.4) << 0 << "12.345 geprüft, 2.100 Namen/s, 37 Treffer";
    QTest::newRow("too many to count") << counts(5, std::numeric_limits<qint64>::max(), 1, 50) << 0
                                       << "5 geprüft, 50 Namen/s, 1 Treffer";
    QTest::newRow("percent rounds down")
        << counts(139967, 139968, 9, 20) << 0
        << "139.967 von 139.968 geprüft (99,9 %), 20 Namen/s, noch 0:01 min, 9 Treffer";
    QTest::newRow("done") << counts(676, 676, 676, 0) << 0 << "676 von 676 geprüft (100,0 %), 676 Treffer";
    QTest::newRow("slow: one decimal, hours left") << counts(100, 100000, 2, 2.5) << 0
                                                   << "100 von 100.000 geprüft (0,1 %), 2,5 Namen/s, noch 11:06 h, "
                                                      "2 Treffer";
    QTest::newRow("narrow terminal: the pace goes first")
        << counts(23973, 35152, 23973, 23297) << 79
        << "23.973 von 35.152 geprüft (68,1 %), noch 0:01 min, 23.973 Treffer";
    QTest::newRow("wide enough: the pace stays")
        << counts(23973, 35152, 23973, 23297) << 120
        << "23.973 von 35.152 geprüft (68,1 %), 23.297 Namen/s, noch 0:01 min, 23.973 Treffer";

    ProgressCounts registry = counts(200, 200, 12, 0);
    registry.registryDone = 12;
    registry.registryMade = 1040;
    QTest::newRow("registry check")
        << registry << 0 << "200 von 200 geprüft (100,0 %), 12 Treffer | Registry: 12 von 1.040 Namen geprüft";
    ProgressCounts slowed = counts(3000, -1, 0, 40);
    slowed.slowedDown = true;
    QTest::newRow("slowed down")
        << slowed << 0 << "3.000 geprüft, 40 Namen/s, 0 Treffer | DNS-Server ausgelastet – Suche verlangsamt ...";
}

void TestRowWriter::progress()
{
    QFETCH(ProgressCounts, counts);
    QFETCH(int, width);
    QTEST(progressText(counts, width), "text");
}

QTEST_GUILESS_MAIN(TestRowWriter)
#include "tst_rowwriter.moc"

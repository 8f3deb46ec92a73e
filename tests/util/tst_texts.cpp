#include "texts.h"

#include <QTest>

class TestTexts final : public QObject
{
    Q_OBJECT

private slots:
    void fillPlaceholders_data();
    void fillPlaceholders();
    void expandEscapes_data();
    void expandEscapes();
    void expandText_data();
    void expandText();
    void nthWord_data();
    void nthWord();
    void chooseText();
    void countOccurrences_data();
    void countOccurrences();
    void pickText();
};

void TestTexts::fillPlaceholders_data()
{
    QTest::addColumn<QString>("templ");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("expected");

    const QStringList aToJ{"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"};
    QTest::newRow("%10 is %1 then 0") << "%10" << aToJ << "A0";
    QTest::newRow("double percent is no escape") << "%%1 und 100 %" << QStringList{"x"} << "%x und 100 %";
    // Later steps search what earlier ones produced: "%" followed by the argument "5" is then placeholder 5.
    QTest::newRow("percent and a digit argument form a placeholder")
        << "%%1 und 100 %" << QStringList{"5", "", "", "", "fuenf"} << "fuenf und 100 %";
    QTest::newRow("higher placeholder in argument is filled") << "%1" << QStringList{"a%2", "b"} << "ab";
    QTest::newRow("lower placeholder in argument stays") << "%2" << QStringList{"x", "%1"} << "%1";
    QTest::newRow("repeated placeholder") << "%1%1" << QStringList{"z"} << "zz";
    QTest::newRow("missing argument vanishes") << "%1-%2" << QStringList{"x"} << "x-";
    QTest::newRow("%0, %x and a trailing % stay") << "%0 %x %" << QStringList{"a"} << "%0 %x %";
    QTest::newRow("backslashes untouched") << "%1" << QStringList{"C:\\Temp"} << "C:\\Temp";
    QTest::newRow("empty template") << "" << QStringList{"a"} << "";
    QTest::newRow("order link") << "https://%4.de/cgi-bin/order-domain-name.pl?%1_by_%2%3"
                                << QStringList{"www.abc.de", "dfk", "5.0b", "www.quarkwerk"}
                                << "https://www.quarkwerk.de/cgi-bin/order-domain-name.pl?www.abc.de_by_dfk5.0b";
}

void TestTexts::fillPlaceholders()
{
    QFETCH(QString, templ);
    QFETCH(QStringList, args);
    QFETCH(QString, expected);
    QCOMPARE(FillPlaceholders(templ, args), expected);
}

void TestTexts::expandEscapes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("\\N carriage return") << "a\\Nb" << QString("a\rb");
    QTest::newRow("\\l line feed") << "a\\lb" << QString("a\nb");
    QTest::newRow("\\t tab") << "a\\Tb" << QString("a\tb");
    QTest::newRow("\\h quote") << "\\h" << QString("\"");
    QTest::newRow("double backslash") << "C:\\\\Daten" << QString("C:\\Daten");
    QTest::newRow("unknown escape") << "\\x" << QString("x");
    QTest::newRow("trailing backslash dropped") << "abc\\" << QString("abc");
    QTest::newRow("escaped backslash then n") << "\\\\n" << QString("\\n");
    QTest::newRow("two \\n") << "\\n\\n" << QString("\r\r");
    QTest::newRow("non-ASCII passes") << QString::fromUtf8("gepr\u00fcft \\t") << QString::fromUtf8("gepr\u00fcft \t");
}

void TestTexts::expandEscapes()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(ExpandEscapes(text), expected);
}

void TestTexts::expandText_data()
{
    QTest::addColumn<QString>("templ");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("expected");

    QTest::newRow("status line") << QString::fromUtf8("%1 wird gepr\u00fcft (%2) ...") << QStringList{"alpha", "b"}
                                 << QString::fromUtf8("alpha wird gepr\u00fcft (b) ...");
    QTest::newRow("plain template unchanged") << "nichts zu tun" << QStringList{"x"} << "nichts zu tun";
    QTest::newRow("escapes inside arguments expand") << "%1" << QStringList{"C:\\Temp"} << "C:\temp";
    QTest::newRow("empty") << "" << QStringList{} << "";
}

void TestTexts::expandText()
{
    QFETCH(QString, templ);
    QFETCH(QStringList, args);
    QFETCH(QString, expected);
    QCOMPARE(ExpandText(templ, args), expected);
}

void TestTexts::nthWord_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("expected");

    QTest::newRow("host of a taken entry") << "alpha [192.0.2.4]" << 1 << "" << 0 << "alpha";
    QTest::newRow("single word") << "alpha" << 1 << "" << 0 << "alpha";
    QTest::newRow("two spaces give an empty piece") << "a  b" << 2 << "" << 0 << "";
    QTest::newRow("first of three") << "a b c" << 1 << "" << 0 << "a";
    QTest::newRow("second of three") << "a b c" << 2 << "" << 0 << "b";
    QTest::newRow("last piece keeps the rest") << "a b c" << 3 << "" << 0 << "c";
    QTest::newRow("text compare ignores case") << "aXbxc" << 2 << "x" << 1 << "b";
    QTest::newRow("binary compare keeps case") << "aXbxc" << 2 << "x" << 0 << "c";
    QTest::newRow("leading delimiter") << " a" << 1 << "" << 0 << "";
    QTest::newRow("multi-character delimiter") << "a::b::c" << 2 << "::" << 0 << "b";
    QTest::newRow("n below 1") << "a b" << 0 << "" << 0 << "";
    QTest::newRow("negative n") << "a b" << -3 << "" << 0 << "";
    QTest::newRow("beyond the last piece") << "a b" << 3 << "" << 0 << "";
    QTest::newRow("empty text") << "" << 1 << "" << 0 << "";
}

void TestTexts::nthWord()
{
    QFETCH(QString, text);
    QFETCH(int, n);
    QFETCH(QString, delimiter);
    QFETCH(int, mode);
    QFETCH(QString, expected);
    QCOMPARE(NthWord(text, n, delimiter, mode), expected);
}

void TestTexts::chooseText()
{
    QCOMPARE(ChooseText(" ", false, ""), QString());
    QCOMPARE(ChooseText(" ", true, ""), QString(" "));
}

void TestTexts::countOccurrences_data()
{
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("count");
    QTest::newRow("wildcards") << "?"
                               << "a?b??" << 0 << 3;
    QTest::newRow("none") << "?"
                          << "abc" << 0 << 0;
    QTest::newRow("empty find") << ""
                                << "abc" << 0 << 0;
    QTest::newRow("overlapping") << "aa"
                                 << "aaaa" << 0 << 3;
    QTest::newRow("find longer than text") << "abc"
                                           << "ab" << 0 << 0;
    QTest::newRow("binary is case-sensitive") << "a"
                                              << "aAa" << 0 << 2;
    QTest::newRow("text mode ignores case") << "a"
                                            << "aAa" << 1 << 3;
    QTest::newRow("beyond 255") << "?" << QString(300, '?') << 0 << 300;
}

void TestTexts::countOccurrences()
{
    QFETCH(QString, find);
    QFETCH(QString, text);
    QFETCH(int, mode);
    QFETCH(int, count);
    QCOMPARE(CountOccurrences(find, text, mode), count);
}

void TestTexts::pickText()
{
    const QStringList texts{"zero", "one", "two", "three", "", "", "", "", "", "nine"};
    QCOMPARE(PickText(0, texts), "zero");
    QCOMPARE(PickText(3, texts), "three");
    QCOMPARE(PickText(9, texts), "nine");
    QCOMPARE(PickText(-1, texts), QString());
    QCOMPARE(PickText(10, texts), QString());
}

QTEST_GUILESS_MAIN(TestTexts)
#include "tst_texts.moc"

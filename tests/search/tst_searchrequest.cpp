#include "searchrequest.h"
#include "wording.h"

#include <QTest>

class TestSearchRequest final : public QObject
{
    Q_OBJECT

private slots:
    void normalize_data();
    void normalize();
    void validate_data();
    void validate();
};

void TestSearchRequest::normalize_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("spaces around") << "  ab  "
                                   << "ab";
    QTest::newRow("upper case") << "WEB"
                                << "web";
    QTest::newRow("mixed with wildcard") << " A?C "
                                         << "a?c";
    QTest::newRow("umlauts fold as names fold") << "MÜLLER"
                                                << "müller";
    QTest::newRow("capital sharp s becomes ss") << "GROẞE"
                                                << "grosse";
    QTest::newRow("sharp s stays") << "straße"
                                   << "straße";
    QTest::newRow("inner space kept") << " a b "
                                      << "a b";
    QTest::newRow("tab is no space") << "\tab"
                                     << "\tab";
    QTest::newRow("only spaces") << "   "
                                 << "";
}

void TestSearchRequest::normalize()
{
    QFETCH(QString, typed);
    QFETCH(QString, pattern);
    QCOMPARE(normalizePattern(typed), pattern);
}

void TestSearchRequest::validate_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("tld");
    QTest::addColumn<int>("classes"); // bit 0 letters, 1 digits, 2 hyphen, 3 umlauts
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

    const QString tooShort = "Bitte geben Sie mindestens 3 Zeichen für den Namen bzw. das Namensmuster an.";
    const QString noTld = "Bitte wählen Sie zumindest eine Top-Level-Domain (zum Beispiel '.DE') aus.";
    const QString noClass = "Bitte geben Sie an, wie die '?' im Namensmuster ersetzt werden sollen.";

    QTest::newRow("trimmed to two") << "  ab  " << true << 1 << int(PatternTooShort) << tooShort;
    QTest::newRow("two wildcards") << "??" << true << 1 << int(PatternTooShort) << tooShort;
    QTest::newRow("wildcard counts as character") << "a?b" << true << 1 << int(Valid) << QString();
    QTest::newRow("short wins over no tld") << "ab" << false << 0 << int(PatternTooShort) << tooShort;
    QTest::newRow("no tld wins over no class") << "a?c" << false << 0 << int(NoTldSelected) << noTld;
    QTest::newRow("no tld, no wildcard") << "abc" << false << 0 << int(NoTldSelected) << noTld;
    QTest::newRow("no wildcard needs no class") << "abc" << true << 0 << int(Valid) << QString();
    QTest::newRow("wildcard without class") << "A?C" << true << 0 << int(NoReplacementClass) << noClass;
    QTest::newRow("hyphen alone is a class") << "ab?" << true << 4 << int(Valid) << QString();
    QTest::newRow("full stop") << "ab.cd" << true << 1 << int(ForbiddenCharacter)
                               << "Das Zeichen '.' ist in Domainnamen nicht erlaubt.";
    QTest::newRow("inner space") << "ab cd" << true << 1 << int(ForbiddenCharacter)
                                 << "Das Zeichen ' ' ist in Domainnamen nicht erlaubt.";
    QTest::newRow("first of several") << "a_b/c" << true << 1 << int(ForbiddenCharacter)
                                      << "Das Zeichen '_' ist in Domainnamen nicht erlaubt.";
    QTest::newRow("umlauts are letters some registry accepts") << "müller" << true << 1 << int(Valid) << QString();
    QTest::newRow("a letter no registry accepts") << "ab\u0434" << true << 1 << int(ForbiddenCharacter)
                                                  << "Das Zeichen '\u0434' ist in Domainnamen nicht erlaubt.";
    QTest::newRow("a sign beyond ASCII") << "ab€" << true << 1 << int(ForbiddenCharacter)
                                         << "Das Zeichen '€' ist in Domainnamen nicht erlaubt.";
    QTest::newRow("umlauts alone are a class") << "m?ller" << true << 8 << int(Valid) << QString();
    QTest::newRow("control character") << "ab\x16" << true << 1 << int(ForbiddenCharacter)
                                       << "Das Zeichen '\x16' ist in Domainnamen nicht erlaubt.";
    QTest::newRow("whole code point") << QString("ab") + QString::fromUcs4(U"\U0001F600") << true << 1
                                      << int(ForbiddenCharacter)
                                      << "Das Zeichen '" + QString::fromUcs4(U"\U0001F600") +
                                             "' ist in Domainnamen nicht erlaubt.";
    QTest::newRow("class check comes first") << "a.?" << true << 0 << int(NoReplacementClass) << noClass;
    QTest::newRow("63 wildcards") << QString(63, '?') << true << 1 << int(Valid) << QString();
    QTest::newRow("names longer than a label")
        << QString(300, '?') << true << 1 << int(PatternSyntax)
        << "Alle Namen dieses Musters sind länger als 63 Zeichen (ab Stelle 64).";

    // Sets and words: refusals say where.
    const int syntax = int(PatternSyntax);
    QTest::newRow("set not closed") << "ab[cd" << true << 1 << syntax
                                    << "Die eckige Klammer '[' an Stelle 3 wird nicht geschlossen.";
    QTest::newRow("set not opened") << "abc]" << true << 1 << syntax
                                    << "Zur eckigen Klammer ']' an Stelle 4 fehlt die öffnende Klammer '['.";
    QTest::newRow("empty set") << "ab[]c" << true << 1 << syntax
                               << "Die Zeichenauswahl '[]' an Stelle 3 enthält kein Zeichen.";
    QTest::newRow("negated set leaves nothing")
        << "ab[^a-z]" << true << 1 << syntax << "Die Zeichenauswahl '[^a-z]' an Stelle 3 enthält kein Zeichen.";
    QTest::newRow("range high to low")
        << "kqab[k-a]" << true << 1 << syntax
        << "Der Bereich 'k-a' an Stelle 6 läuft rückwärts; bitte vom kleineren zum größeren Zeichen angeben.";
    QTest::newRow("range over signs")
        << "ab[0-z]" << true << 1 << syntax
        << "Der Bereich '0-z' an Stelle 4 enthält Zeichen, die in keinem Domainnamen stehen können.";
    QTest::newRow("full stop in a set") << "abcdef[a.b]" << true << 1 << syntax
                                        << "Das Zeichen '.' an Stelle 9 kann in keinem Domainnamen stehen.";
    QTest::newRow("wildcard in a set") << "ab[a?]" << true << 1 << syntax
                                       << "Das Zeichen '?' an Stelle 5 kann in keinem Domainnamen stehen.";
    QTest::newRow("Cyrillic letter in a set") << "ab[a\u0434]" << true << 1 << syntax
                                              << "Das Zeichen '\u0434' an Stelle 5 kann in keinem Domainnamen stehen.";
    QTest::newRow("words not closed") << "ab{x,y" << true << 1 << syntax
                                      << "Die geschweifte Klammer '{' an Stelle 3 wird nicht geschlossen.";
    QTest::newRow("words not opened") << "ab}" << true << 1 << syntax
                                      << "Zur geschweiften Klammer '}' an Stelle 3 fehlt die öffnende Klammer '{'.";
    QTest::newRow("empty braces") << "ab{}c" << true << 1 << syntax
                                  << "Die geschweiften Klammern an Stelle 3 enthalten kein Wort.";
    QTest::newRow("braces in braces") << "{a,{b}}cd" << true << 1 << syntax
                                      << "Geschweifte Klammern dürfen nicht ineinander stehen (an Stelle 4).";
    QTest::newRow("comma outside braces")
        << "ab,c" << true << 1 << syntax
        << "Das Komma an Stelle 3 trennt nur Wörter in geschweiften Klammern, etwa {blau,rot}.";
    QTest::newRow("caret outside a set")
        << "ab^c" << true << 1 << syntax
        << "Das Zeichen '^' an Stelle 3 ist nur am Anfang eckiger Klammern erlaubt, etwa [^aeiou].";
    QStringList words;
    for (int i = 0; i < 1001; ++i)
        words << QString::number(i);
    QTest::newRow("too many words") << "ab{" + words.join(',') + "}" << true << 1 << syntax
                                    << "Mehr als 1.000 Wörter in geschweiften Klammern (an Stelle 3).";
    QTest::newRow("1,000 words") << "ab{" + words.mid(1).join(',') + "}" << true << 1 << int(Valid) << QString();
    QTest::newRow("all names too long behind words")
        << "{abc,de}" + QString(62, 'x') << true << 1 << syntax
        << "Alle Namen dieses Musters sind länger als 63 Zeichen (ab Stelle 70).";
    QTest::newRow("one short word is enough") << "{a,bcd}" + QString(61, 'x') << true << 1 << int(Valid) << QString();
    QTest::newRow("shortest name too short") << "{a,bcd}x" << true << 1 << int(PatternTooShort) << tooShort;
    QTest::newRow("negated set needs a class") << "ab[^aeiou]" << true << 0 << int(NoReplacementClass) << noClass;
    QTest::newRow("plain set needs none") << "ab[aeiou]" << true << 0 << int(Valid) << QString();
    QTest::newRow("capital umlauts in a set fold") << "M[ÄÖÜ]LLER" << true << 0 << int(Valid) << QString();
    QTest::newRow("forbidden character outside a set first")
        << "a.b[?]" << true << 1 << int(ForbiddenCharacter) << "Das Zeichen '.' ist in Domainnamen nicht erlaubt.";
}

void TestSearchRequest::validate()
{
    QFETCH(QString, typed);
    QFETCH(bool, tld);
    QFETCH(int, classes);
    QFETCH(int, code);
    QFETCH(QString, message);

    SearchRequest request;
    request.pattern = normalizePattern(typed);
    if (tld)
        request.tlds << ".de";
    request.useLetters = classes & 1;
    request.useDigits = classes & 2;
    request.useHyphen = classes & 4;
    request.useUmlauts = classes & 8;

    const ValidationCode result = validateRequest(request);
    QCOMPARE(int(result), code);
    QCOMPARE(refusalMessage(request, result), message);
    QCOMPARE(refusalIsError(result), code == ForbiddenCharacter || code == PatternSyntax);
    QCOMPARE(anyTldSelected(request), tld);
}

QTEST_GUILESS_MAIN(TestSearchRequest)
#include "tst_searchrequest.moc"

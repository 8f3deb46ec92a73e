#include "runstate.h"
#include "searchrequest.h"

#include <QTest>

class TestSearchRequest final : public QObject
{
    Q_OBJECT

private slots:
    void normalize_data();
    void normalize();
    void validate_data();
    void validate();
    void countOccurrences_data();
    void countOccurrences();
    void pickText();
    void runState();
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
    QCOMPARE(NormalizePattern(typed), pattern);
}

void TestSearchRequest::validate_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("tld");
    QTest::addColumn<int>("classes"); // bit 0 letters, 1 digits, 2 hyphen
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
    QTest::newRow("umlaut after lower-casing")
        << "MÜLLER" << true << 1 << int(ForbiddenCharacter) << "Das Zeichen 'ü' ist in Domainnamen nicht erlaubt.";
    QTest::newRow("control character") << "ab\x16" << true << 1 << int(ForbiddenCharacter)
                                       << "Das Zeichen '\x16' ist in Domainnamen nicht erlaubt.";
    QTest::newRow("whole code point") << QString("ab") + QString::fromUcs4(U"\U0001F600") << true << 1
                                      << int(ForbiddenCharacter)
                                      << "Das Zeichen '" + QString::fromUcs4(U"\U0001F600") +
                                             "' ist in Domainnamen nicht erlaubt.";
    QTest::newRow("class check comes first") << "a.?" << true << 0 << int(NoReplacementClass) << noClass;
    QTest::newRow("many wildcards") << QString(300, '?') << true << 1 << int(Valid) << QString();
}

void TestSearchRequest::validate()
{
    QFETCH(QString, typed);
    QFETCH(bool, tld);
    QFETCH(int, classes);
    QFETCH(int, code);
    QFETCH(QString, message);

    SearchRequest request;
    request.pattern = NormalizePattern(typed);
    if (tld)
        request.tlds << ".de";
    request.useLetters = classes & 1;
    request.useDigits = classes & 2;
    request.useHyphen = classes & 4;

    const ValidationCode result = ValidateRequest(request);
    QCOMPARE(int(result), code);
    QCOMPARE(RefusalMessage(request, result), message);
    QCOMPARE(RefusalIsError(result), code == ForbiddenCharacter);
    QCOMPARE(AnyTldSelected(request), tld);
}

void TestSearchRequest::countOccurrences_data()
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

void TestSearchRequest::countOccurrences()
{
    QFETCH(QString, find);
    QFETCH(QString, text);
    QFETCH(int, mode);
    QFETCH(int, count);
    QCOMPARE(CountOccurrences(find, text, mode), count);
}

void TestSearchRequest::pickText()
{
    const QStringList texts{"zero", "one", "two", "three", "", "", "", "", "", "nine"};
    QCOMPARE(PickText(0, texts), "zero");
    QCOMPARE(PickText(3, texts), "three");
    QCOMPARE(PickText(9, texts), "nine");
    QCOMPARE(PickText(-1, texts), QString());
    QCOMPARE(PickText(10, texts), QString());
}

void TestSearchRequest::runState()
{
    RunState state;
    QVERIFY(!state.SearchActive);
    QVERIFY(!state.StopRequested);

    QVERIFY(!state.RequestStop()); // idle: the button starts a search instead
    QVERIFY(!state.StopRequested);

    state.BeginSearch();
    QVERIFY(state.SearchActive);
    QVERIFY(state.RequestStop());
    QVERIFY(state.StopRequested);

    state.EndSearch();
    QVERIFY(!state.SearchActive);
    QVERIFY(state.StopRequested); // keeps its value until the next search starts

    state.BeginSearch();
    QVERIFY(!state.StopRequested);
}

QTEST_GUILESS_MAIN(TestSearchRequest)
#include "tst_searchrequest.moc"

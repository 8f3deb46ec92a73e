#include "hostname.h"
#include "idn.h"
#include "idnrepertoire.h"

#include <QTest>
#include <QUrl>

class TestIdn final : public QObject
{
    Q_OBJECT

private slots:
    void conversion_data();
    void conversion();
    void display_data();
    void display();
    void fold_data();
    void fold();
    void perDomain_data();
    void perDomain();
    void repertoireTable();
};

void TestIdn::conversion_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("ace"); // empty: refused
    QTest::addColumn<QString>("unicode");

    // An ASCII form of exactly 63 octets and one of 64, from Unicode labels well under 63 characters.
    const QString idn63 = "ü" + QString(55, 'a');
    const QString idn64 = "ü" + QString(56, 'a');
    const QString ace63 = QString::fromLatin1(QUrl::toAce(idn63));
    // The whole name at 253 and 254 octets in its ASCII form, 7 fewer characters as written.
    const QString middle = "www." + idn63 + '.' + QString(61, 'b') + '.' + QString(61, 'b') + '.';
    const QString long253 = middle + QString(58, 'c') + ".de";
    const QString long254 = middle + QString(59, 'c') + ".de";

    QTest::newRow("müller") << "müller.de"
                            << "xn--mller-kva.de"
                            << "müller.de";
    QTest::newRow("straße keeps ß (non-transitional)") << "straße.de"
                                                       << "xn--strae-oqa.de"
                                                       << "straße.de";
    QTest::newRow("bücher") << "www.bücher.de"
                            << "www.xn--bcher-kva.de"
                            << "www.bücher.de";
    QTest::newRow("größe") << "größe.de"
                           << "xn--gre-6ka8i.de"
                           << "größe.de";
    QTest::newRow("upper case folds") << "WWW.MÜLLER.DE"
                                      << "www.xn--mller-kva.de"
                                      << "www.müller.de";
    QTest::newRow("capital sharp s becomes ss") << "STRAẞE.de"
                                                << "strasse.de"
                                                << "strasse.de";
    QTest::newRow("decomposed umlaut composes") << "mu\u0308ller.de"
                                                << "xn--mller-kva.de"
                                                << "müller.de";
    QTest::newRow("full-width letter") << "ｍüller.de"
                                       << "xn--mller-kva.de"
                                       << "müller.de";
    QTest::newRow("ascii") << "WWW.Domfalke.DE"
                           << "www.domfalke.de"
                           << "www.domfalke.de";
    QTest::newRow("typed ascii form") << "www.XN--MLLER-KVA.de"
                                      << "www.xn--mller-kva.de"
                                      << "www.müller.de";
    QTest::newRow("63 octets") << idn63 + ".de" << ace63 + ".de" << idn63 + ".de";
    QTest::newRow("name of 253 octets") << long253 << QString::fromLatin1(QUrl::toAce(long253)) << long253;

    // Refused: the host name rules hold for the ASCII form; the display form is still the name as written.
    QTest::newRow("underscore") << "a_b.de" << QString() << "a_b.de";
    QTest::newRow("reserved third and fourth") << "ab--cd.de" << QString() << "ab--cd.de";
    QTest::newRow("xn-- that is no punycode") << "xn--abc.de" << QString() << "xn--abc.de";
    QTest::newRow("xn-- decoding to a refused label") << "xn--ab-m1t.de" << QString() << "xn--ab-m1t.de";
    QTest::newRow("xn-- of a decomposed umlaut") << "xn--muller-xyd.de" << QString() << "xn--muller-xyd.de";
    QTest::newRow("leading hyphen before an umlaut") << "-müller.de" << QString() << "-müller.de";
    QTest::newRow("trailing hyphen after an umlaut") << "müller-.de" << QString() << "müller-.de";
    QTest::newRow("-- in the third and fourth as written") << "ab--ü.de" << QString() << "ab--ü.de";
    QTest::newRow("64 octets") << idn64 + ".de" << QString() << idn64 + ".de";
    QTest::newRow("name of 254 octets") << long254 << QString() << long254;
    QTest::newRow("refused name shown folded") << "Ä_B.de" << QString() << "ä_b.de";
    QTest::newRow("trailing dot") << "müller.de." << QString() << "müller.de.";
    QTest::newRow("empty label") << "müller..de" << QString() << "müller..de";
    QTest::newRow("empty") << "" << QString() << "";
}

void TestIdn::conversion()
{
    QFETCH(QString, host);
    QFETCH(QString, ace);
    QFETCH(QString, unicode);

    const IdnHost converted = toIdnHost(host);
    QCOMPARE(converted.ace, ace);
    QCOMPARE(converted.unicode, unicode);
    if (!ace.isEmpty()) {
        QVERIFY(isValidHostName(converted.ace));
        QCOMPARE(isInternationalised(converted.ace), converted.ace != converted.unicode);
        QCOMPARE(toIdnHost(converted.unicode).ace, ace);
    }
}

void TestIdn::display_data()
{
    QTest::addColumn<QString>("ace");
    QTest::addColumn<QString>("unicode");

    // Qt decodes only under the domains on its list (.de among them) unless told otherwise; the others are not.
    for (const char *tld : {".ws", ".ag", ".be", ".cc", ".tv", ".co.uk", ".de"}) {
        QTest::addRow("under %s", tld) << "www.xn--mller-kva" + QLatin1String(tld) << "www.müller" + QLatin1String(tld);
    }
    QTest::newRow("ascii") << "www.domfalke.de"
                           << "www.domfalke.de";
    QTest::newRow("upper-case ascii form") << "www.XN--MLLER-KVA.de"
                                           << "www.müller.de";
    QTest::newRow("undecodable label stays") << "www.xn--abc.de"
                                             << "www.xn--abc.de";
    QTest::newRow("prefix only at a label's start") << "www.axn--mller-kva.de"
                                                    << "www.axn--mller-kva.de";
}

void TestIdn::display()
{
    QFETCH(QString, ace);
    QFETCH(QString, unicode);
    QCOMPARE(toUnicodeHost(ace), unicode);
}

void TestIdn::fold_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("folded");

    QTest::newRow("umlauts") << "MÜLLER"
                             << "müller";
    QTest::newRow("capital sharp s") << "STRAẞE"
                                     << "strasse";
    QTest::newRow("small sharp s stays") << "Straße"
                                         << "straße";
    QTest::newRow("wildcards kept") << "M?LLER?"
                                    << "m?ller?";
    QTest::newRow("wildcard beside an umlaut") << "Ä?Ö"
                                               << "ä?ö";
    QTest::newRow("decomposed umlaut composes") << "U\u0308ber"
                                                << "über";
    QTest::newRow("full-width letters") << "ＡＢＣ"
                                        << "abc";
    QTest::newRow("other ascii stays") << "A_B-1 "
                                       << "a_b-1 ";
    QTest::newRow("mark after a wildcard stays apart") << "a?\u0308"
                                                       << "a?\u0308";
}

void TestIdn::fold()
{
    QFETCH(QString, typed);
    QFETCH(QString, folded);
    QCOMPARE(foldName(typed), folded);
}

void TestIdn::perDomain_data()
{
    QTest::addColumn<QString>("tld");
    QTest::addColumn<QString>("name"); // as written, lower case
    QTest::addColumn<bool>("accepted");

    QTest::newRow("ascii anywhere") << ".co.uk"
                                    << "www.mueller" << true;
    QTest::newRow("müller under .de") << ".de"
                                      << "www.müller" << true;
    QTest::newRow("straße under .de") << ".de"
                                      << "straße" << true;
    QTest::newRow("łódź under .de") << ".de"
                                    << "łódź" << true;
    QTest::newRow("müller under .co.uk") << ".co.uk"
                                         << "müller" << false;
    QTest::newRow("müller under .org.uk") << ".org.uk"
                                          << "müller" << false;
    QTest::newRow("müller under .at") << ".at"
                                      << "müller" << true;
    QTest::newRow("ß under .at") << ".at"
                                 << "straße" << false;
    QTest::newRow("œ under .ch") << ".ch"
                                 << "cœur" << true;
    QTest::newRow("ß under .ch") << ".ch"
                                 << "straße" << false;
    QTest::newRow("ß under .be") << ".be"
                                 << "straße" << true;
    QTest::newRow("Latin under .com") << ".com"
                                      << "smörgåsbord-ţară" << true;
    QTest::newRow("Cyrillic under .com") << ".com"
                                         << "пример" << false;
    QTest::newRow("emoji under .ws") << ".ws"
                                     << "a😀" << false;
    QTest::newRow("é under .org") << ".org"
                                  << "café" << false;
    QTest::newRow("ß under .info") << ".info"
                                   << "straße" << false;
    QTest::newRow("müller under .biz") << ".biz"
                                       << "müller" << true;
    QTest::newRow("müller under .ag") << ".ag"
                                      << "müller" << false;
    QTest::newRow("upper-case domain") << ".DE"
                                       << "müller" << true;
    QTest::newRow("domain outside the table") << ".fr"
                                              << "müller" << false;
    QTest::newRow("capital letter as typed") << ".de"
                                             << "MÜLLER" << false;
}

void TestIdn::perDomain()
{
    QFETCH(QString, tld);
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    QCOMPARE(registryAcceptsName(tld, name), accepted);
}

// Every letter a registry is said to accept must be one IDNA lets stand: lower case, converted and shown again as
// itself, and so part of the union the pattern filter offers.
void TestIdn::repertoireTable()
{
    QCOMPARE(repertoireDomains(), QStringList({".ag", ".at", ".be", ".biz", ".cc", ".ch", ".co.uk", ".com", ".de",
                                               ".info", ".li", ".me.uk", ".net", ".org", ".org.uk", ".tv", ".ws"}));
    QCOMPARE(acceptedLetters(".de").size(), 93);
    QVERIFY(acceptedLetters(".co.uk").isEmpty());
    QVERIFY(registryAcceptsCharacter(".de", U'ä'));
    QVERIFY(!registryAcceptsCharacter(".de", U'a')); // ASCII is not the table's business
    QVERIFY(!registryAcceptsCharacter(".de", U'Ä'));

    const QString any = anyRegistryLetters();
    for (const QString &tld : repertoireDomains()) {
        const QString letters = acceptedLetters(tld);
        for (qsizetype i = 0; i < letters.size(); ++i) {
            const QChar letter = letters.at(i);
            if (i > 0)
                QVERIFY2(letters.at(i - 1) < letter, qPrintable(tld + ": not sorted at " + letter));
            QVERIFY(registryAcceptsCharacter(tld, letter.unicode()));
            QVERIFY(any.contains(letter));
        }
    }
    for (const QChar letter : any) {
        const QString name = QStringLiteral("a") + letter + QStringLiteral("b.de");
        const IdnHost host = toIdnHost(name);
        QVERIFY2(!host.ace.isEmpty() && host.unicode == name,
                 qPrintable(QString("U+%1 converts to '%2', shown as '%3'")
                                .arg(letter.unicode(), 4, 16, QLatin1Char('0'))
                                .arg(host.ace, host.unicode)));
        QVERIFY(anyRegistryAcceptsCharacter(letter.unicode()));
    }
    for (const char32_t letter : {U'ä', U'ö', U'ü', U'ß', U'é', U'œ'})
        QVERIFY(anyRegistryAcceptsCharacter(letter));
    QVERIFY(!anyRegistryAcceptsCharacter(U'Ü'));
    QVERIFY(!anyRegistryAcceptsCharacter(U'п'));
}

QTEST_GUILESS_MAIN(TestIdn)
#include "tst_idn.moc"

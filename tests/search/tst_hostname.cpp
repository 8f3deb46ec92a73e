#include "hostname.h"

#include <QTest>

class TestHostName final : public QObject
{
    Q_OBJECT

private slots:
    void validity_data();
    void validity();
};

void TestHostName::validity_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("valid");

    const QString label63(63, 'a');
    const QString label64(64, 'a');
    // "www." + 4 labels of 61 + dots + ".de": 4 + 4 * 62 - 1 + 3 = 254 characters; one less is 253.
    const QString long254 = "www." + QStringList(4, QString(61, 'b')).join('.') + ".de";
    const QString long253 = "www." + QStringList(3, QString(61, 'b')).join('.') + '.' + QString(60, 'b') + ".de";

    QTest::newRow("plain") << hostNameFor("domfalke", ".de") << true;
    QTest::newRow("two-part domain") << hostNameFor("ab-c9", ".co.uk") << true;
    QTest::newRow("digits only") << "www.123.com" << true;
    QTest::newRow("single character") << "www.a.de" << true;
    QTest::newRow("punycode") << "www.xn--mller-kva.de" << true;
    QTest::newRow("hyphens elsewhere") << "www.a--b.de" << true; // third and fourth are "-b"
    QTest::newRow("leading hyphen") << hostNameFor("-ab", ".de") << false;
    QTest::newRow("trailing hyphen") << hostNameFor("ab-", ".de") << false;
    QTest::newRow("only a hyphen") << hostNameFor("-", ".de") << false;
    QTest::newRow("reserved third and fourth") << "www.ab--c.de" << false;
    QTest::newRow("other ace prefix") << "www.zz--abc.de" << false;
    QTest::newRow("label of 63") << "www." + label63 + ".de" << true;
    QTest::newRow("label of 64") << "www." + label64 + ".de" << false;
    Q_ASSERT(long253.size() == 253 && long254.size() == 254);
    QTest::newRow("name of 253") << long253 << true;
    QTest::newRow("name of 254") << long254 << false;
    QTest::newRow("empty label") << "www..de" << false;
    QTest::newRow("trailing dot") << "www.ab.de." << false;
    QTest::newRow("upper case") << "www.AB.de" << false;
    QTest::newRow("space") << "www.a b.de" << false;
    QTest::newRow("underscore") << "www.a_b.de" << false;
    QTest::newRow("umlaut") << "www.müller.de" << false;
    QTest::newRow("empty") << "" << false;
}

void TestHostName::validity()
{
    QFETCH(QString, host);
    QFETCH(bool, valid);
    QCOMPARE(isValidHostName(host), valid);
}

QTEST_GUILESS_MAIN(TestHostName)
#include "tst_hostname.moc"

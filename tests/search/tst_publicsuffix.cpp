// Registrable domains and public suffixes by the ICANN section of the Public Suffix List.
#include "publicsuffix.h"

#include <QTest>

class TestPublicSuffix : public QObject
{
    Q_OBJECT

private slots:
    void registrable_data();
    void registrable();
};

void TestPublicSuffix::registrable_data()
{
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("registrable"); // empty: a public suffix, or no name
    QTest::addColumn<bool>("publicSuffix");

    QTest::newRow("second level") << "kqab.de"
                                  << "kqab.de" << false;
    QTest::newRow("one level deeper") << "shop.example.de"
                                      << "example.de" << false;
    QTest::newRow("several levels deeper") << "a.b.c.example.com"
                                           << "example.com" << false;
    QTest::newRow("co.uk") << "example.co.uk"
                           << "example.co.uk" << false;
    QTest::newRow("under co.uk") << "www.shop.example.co.uk"
                                 << "example.co.uk" << false;
    QTest::newRow("me.uk beside uk") << "kqab.me.uk"
                                     << "kqab.me.uk" << false;
    QTest::newRow("bare co.uk") << "co.uk"
                                << "" << true;
    QTest::newRow("bare top-level domain") << "de"
                                           << "" << true;
    QTest::newRow("umlauts, ACE") << "shop.xn--mller-kva.de"
                                  << "xn--mller-kva.de" << false;
    QTest::newRow("umlauts, Unicode") << "shop.müller.de"
                                      << "müller.de" << false;
    QTest::newRow("IDN suffix, ACE") << "a.beispiel.xn--55qx5d.cn"
                                     << "beispiel.xn--55qx5d.cn" << false;
    QTest::newRow("IDN suffix, Unicode") << "beispiel.公司.cn"
                                         << "beispiel.公司.cn" << false;
    QTest::newRow("bare IDN suffix") << "xn--55qx5d.cn"
                                     << "" << true;
    QTest::newRow("IDN top-level domain") << "www.xn--80ak6aa92e.xn--p1ai"
                                          << "xn--80ak6aa92e.xn--p1ai" << false;
    // A suffix the list does not know is one label: test domains keep working.
    QTest::newRow("made-up top-level domain") << "kqab.test"
                                              << "kqab.test" << false;
    QTest::newRow("under a made-up top-level domain") << "shop.kqab.test"
                                                      << "kqab.test" << false;
    QTest::newRow("bare made-up top-level domain") << "test"
                                                   << "" << true;
    // The private section is not the registries': blogspot.com is a name at the .com registry.
    QTest::newRow("private suffix ignored") << "kqab.blogspot.com"
                                            << "blogspot.com" << false;
    QTest::newRow("private suffix itself") << "blogspot.com"
                                           << "blogspot.com" << false;
    // A wildcard rule and its exception.
    QTest::newRow("wildcard") << "kqab.foo.kawasaki.jp"
                              << "kqab.foo.kawasaki.jp" << false;
    QTest::newRow("exception to a wildcard") << "shop.city.kawasaki.jp"
                                             << "city.kawasaki.jp" << false;
    QTest::newRow("upper case") << "Shop.Example.DE"
                                << "example.de" << false;
    QTest::newRow("empty") << ""
                           << "" << false;
    QTest::newRow("leading dot") << ".example.de"
                                 << "" << false;
    QTest::newRow("trailing dot") << "example.de."
                                  << "" << false;
    QTest::newRow("empty label") << "shop..example.de"
                                 << "" << false;
}

void TestPublicSuffix::registrable()
{
    QFETCH(QString, domain);
    QFETCH(QString, registrable);
    QFETCH(bool, publicSuffix);

    QCOMPARE(registrableDomain(domain), registrable);
    QCOMPARE(isPublicSuffix(domain), publicSuffix);
}

QTEST_GUILESS_MAIN(TestPublicSuffix)
#include "tst_publicsuffix.moc"

// Reading a registry's domain object: the facts of the name kept, every contact left behind, texts bounded.
#include "rdapdomain.h"

#include <QTest>
#include <QTimeZone>

namespace {

// A domain object as gTLD registries write it, with a registrant, an abuse contact and a remark that must stay behind.
const QByteArray kFullDomain = R"({
  "objectClassName": "domain", "ldhName": "KQAB.COM",
  "status": ["client transfer prohibited", "pending delete"],
  "events": [
    {"eventAction": "registration", "eventDate": "2001-02-03T04:05:06Z"},
    {"eventAction": "expiration", "eventDate": "2027-02-03T04:05:06.000+02:00"},
    {"eventAction": "last changed", "eventDate": "2026-11-30T10:00:00Z"},
    {"eventAction": "last update of RDAP database", "eventDate": "2026-12-13T09:00:00Z"}
  ],
  "entities": [
    {"objectClassName": "entity", "roles": ["registrant"],
     "vcardArray": ["vcard", [["version", {}, "text", "4.0"], ["fn", {}, "text", "Erika Mustermann"],
                              ["email", {}, "text", "erika@example.org"]]]},
    {"objectClassName": "entity", "roles": ["registrar"], "publicIds": [{"type": "IANA Registrar ID", "identifier": "9"}],
     "vcardArray": ["vcard", [["version", {}, "text", "4.0"], ["fn", {}, "text", "Beispiel Registrar GmbH"]]],
     "entities": [{"roles": ["abuse"], "vcardArray": ["vcard", [["fn", {}, "text", "Abuse Desk"]]]}]}
  ],
  "nameservers": [{"objectClassName": "nameserver", "ldhName": "NS1.EXAMPLE.NET"},
                  {"objectClassName": "nameserver", "ldhName": "ns2.example.net"}],
  "remarks": [{"description": ["Erika Mustermann, Musterweg 1"]}]
})";

} // namespace

class TestRdapDomain : public QObject
{
    Q_OBJECT

private slots:
    void fullObject()
    {
        const std::optional<RegistryAnswer> answer = readDomainObject(kFullDomain);
        QVERIFY(answer);
        QCOMPARE(answer->kind, RegistryAnswer::Registered);
        QCOMPARE(answer->reason, RegistryAnswer::NoReason);
        QCOMPARE(answer->statuses, QStringList({"client transfer prohibited", "pending delete"}));
        QCOMPARE(answer->registeredAt, QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC));
        // An offset is taken into account: 04:05 at +02:00 is 02:05 UTC.
        QCOMPARE(answer->expiresAt, QDateTime(QDate(2027, 2, 3), QTime(2, 5, 6), Qt::UTC));
        QCOMPARE(answer->lastChangedAt, QDateTime(QDate(2026, 11, 30), QTime(10, 0), Qt::UTC));
        QCOMPARE(answer->registrar, QStringLiteral("Beispiel Registrar GmbH"));
        QCOMPARE(answer->nameServers, QStringList({"ns1.example.net", "ns2.example.net"}));
        // Nothing of the registrant, the abuse contact or the remark is anywhere in the answer.
        const QString everything = answer->statuses.join(' ') + answer->registrar + answer->nameServers.join(' ') +
                                   answer->detail;
        QVERIFY(!everything.contains("Erika"));
        QVERIFY(!everything.contains("Abuse"));
    }

    void partsMissingOrOdd_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("expiration");
        QTest::addColumn<QString>("registrar");
        QTest::addColumn<int>("nameServers");

        // .de and others show no events at all.
        QTest::newRow("no events") << QByteArray(R"({"objectClassName":"domain","status":["active"]})") << false
                                   << QString() << 0;
        QTest::newRow("date not a date")
            << QByteArray(R"({"objectClassName":"domain","events":[{"eventAction":"expiration","eventDate":"bald"}]})")
            << false << QString() << 0;
        QTest::newRow("registrar without vcard")
            << QByteArray(R"({"objectClassName":"domain","entities":[{"roles":["registrar"]}]})") << false << QString()
            << 0;
        QTest::newRow("registrar name too long")
            << QByteArray(R"({"objectClassName":"domain","entities":[{"roles":["registrar"],"vcardArray":["vcard",[["fn",{},"text","LONG"]]]}]})")
                   .replace("LONG", QByteArray(500, 'x'))
            << false << QString() << 0;
        QTest::newRow("only a registrant")
            << QByteArray(R"({"objectClassName":"domain","entities":[{"roles":["registrant"],"vcardArray":["vcard",[["fn",{},"text","Erika"]]]}]})")
            << false << QString() << 0;
        QByteArrayList servers;
        for (int i = 0; i < 100; ++i)
            servers << QByteArray(R"({"ldhName":"ns@.example.net"})").replace("@", QByteArray::number(i));
        const QByteArray many =
            QByteArray(R"({"objectClassName":"domain","nameservers":[LIST]})").replace("LIST", servers.join(','));
        QTest::newRow("name servers bounded") << many << false << QString() << 32;
        QTest::newRow("wrong types everywhere")
            << QByteArray(R"({"objectClassName":"domain","status":"active","events":{},"entities":7,"nameservers":[1,null]})")
            << false << QString() << 0;
    }

    void partsMissingOrOdd()
    {
        QFETCH(QByteArray, body);
        const std::optional<RegistryAnswer> answer = readDomainObject(body);
        QVERIFY(answer);
        QCOMPARE(answer->kind, RegistryAnswer::Registered);
        QTEST(answer->expiresAt.isValid(), "expiration");
        QTEST(answer->registrar, "registrar");
        QTEST(int(answer->nameServers.size()), "nameServers");
    }

    void notADomainObject_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not json") << QByteArray("<html>busy</html>");
        QTest::newRow("array") << QByteArray("[]");
        QTest::newRow("error object") << QByteArray(R"({"errorCode":404,"title":"Not Found"})");
        QTest::newRow("entity") << QByteArray(R"({"objectClassName":"entity","roles":["registrar"]})");
    }

    void notADomainObject()
    {
        QFETCH(QByteArray, body);
        QVERIFY(!readDomainObject(body));
    }
};

QTEST_GUILESS_MAIN(TestRdapDomain)
#include "tst_rdapdomain.moc"

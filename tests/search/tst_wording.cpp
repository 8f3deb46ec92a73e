// The German texts of a search.
#include "wording.h"

#include <QTest>

Q_DECLARE_METATYPE(VerdictKind)
Q_DECLARE_METATYPE(Confirmation)

class TestWording final : public QObject
{
    Q_OBJECT

private slots:
    void entries_data();
    void entries();
    void counts();
    void registryNotes_data();
    void registryNotes();
};

void TestWording::entries_data()
{
    QTest::addColumn<VerdictKind>("kind");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("list");
    QTest::addColumn<QString>("entry");

    const auto row = [](const char *name, VerdictKind kind, const QString &address, int list, const QString &entry) {
        QTest::newRow(name) << kind << address << list << entry;
    };
    row("free", VerdictKind::Free, {}, FreeList, "www.müller.de");
    row("IPv4", VerdictKind::TakenAddress, "192.0.2.1", TakenList, "www.müller.de [192.0.2.1]");
    row("IPv6", VerdictKind::TakenAddress, "2001:db8::1", TakenList, "www.müller.de [2001:db8::1]");
    row("no address", VerdictKind::TakenNoAddress, {}, TakenList, "www.müller.de [ohne Adresse]");
    row("no answer", VerdictKind::Unanswered, {}, TakenList, "www.müller.de [keine Antwort]");
    row("invalid", VerdictKind::Invalid, {}, TakenList, "www.müller.de [ungültig]");
    row("registered", VerdictKind::Registered, {}, TakenList, "www.müller.de [registriert]");
    row("wildcard", VerdictKind::WildcardDomain, {}, TakenList, "www.müller.de [keine Aussage: Platzhalter-Domain]");
    row("invented", VerdictKind::Redirected, {}, TakenList, "www.müller.de [keine Aussage: DNS-Umleitung]");
    row("registered, not in DNS", VerdictKind::RegisteredNotInDns, {}, TakenList,
        "www.müller.de [registriert, nicht im DNS]");
}

void TestWording::entries()
{
    // Shown as written.
    QFETCH(VerdictKind, kind);
    QFETCH(QString, address);
    QFETCH(int, list);
    QFETCH(QString, entry);
    Verdict verdict;
    verdict.host = "www.xn--mller-kva.de";
    verdict.displayHost = "www.müller.de";
    verdict.kind = kind;
    verdict.address = address;
    QCOMPARE(verdict.list(), list);
    QCOMPARE(entryText(verdict), entry);
}

void TestWording::counts()
{
    QCOMPARE(hitCountText(0), "Keine Treffer");
    QCOMPARE(hitCountText(1), "1 Treffer");
    QCOMPARE(hitCountText(12345), "12345 Treffer");
    QCOMPARE(lookupStatusText("www.abc.de", 1), "www.abc.de wird geprüft (a) ...");
    QCOMPARE(lookupStatusText("abc.de", 3), "abc.de wird geprüft (c) ...");
    QCOMPARE(endText(SearchOutcome::Completed), "Fertig.");
    QCOMPARE(endText(SearchOutcome::Stopped), "Abbruch durch Anwender.");
    QCOMPARE(endText(SearchOutcome::ServerNotAnswering), "Der DNS-Server antwortet nicht. Die Suche wurde beendet.");
    QCOMPARE(slowedDownText(), "DNS-Server ausgelastet – Suche verlangsamt ...");
}

void TestWording::registryNotes_data()
{
    QTest::addColumn<Confirmation>("confirmation");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("note");
    QTest::newRow("unchecked") << Confirmation::None << QString() << QString();
    QTest::newRow("registered with its status") << Confirmation::Registered << "client hold"
                                                << "Laut Registry registriert, Status: client hold";
    // WHOIS and DAS say "registered" without a status.
    QTest::newRow("registered, no status") << Confirmation::Registered << QString() << "Laut Registry registriert";
    QTest::newRow("not confirmable") << Confirmation::NotConfirmable << "Registry ausgelastet"
                                     << "Registry-Prüfung nicht möglich: Registry ausgelastet";
}

void TestWording::registryNotes()
{
    QFETCH(Confirmation, confirmation);
    QFETCH(QString, detail);
    QFETCH(QString, note);
    Verdict verdict;
    verdict.confirmation = confirmation;
    verdict.registryDetail = detail;
    QCOMPARE(registryNote(verdict), note);
}

QTEST_GUILESS_MAIN(TestWording)
#include "tst_wording.moc"

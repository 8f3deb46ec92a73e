// Where the registry's word joins the DNS verdict.
#include "confirmation.h"

#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(VerdictKind)
Q_DECLARE_METATYPE(Confirmation)

namespace {

Verdict dnsVerdict(const QString &host, VerdictKind kind, const QString &address = {})
{
    Verdict verdict;
    verdict.host = verdict.displayHost = host;
    verdict.kind = kind;
    verdict.address = address;
    return verdict;
}

RegistryAnswer answer(RegistryAnswer::Kind kind, RegistryAnswer::Reason reason = RegistryAnswer::NoReason,
                      const QStringList &statuses = {})
{
    RegistryAnswer made;
    made.kind = kind;
    made.reason = reason;
    made.statuses = statuses;
    made.checkedAt = QDateTime(QDate(2026, 12, 13), QTime(10, 0), Qt::UTC);
    return made;
}

} // namespace

class TestConfirmation final : public QObject
{
    Q_OBJECT

private slots:
    void whoIsAsked_data();
    void whoIsAsked();
    void join_data();
    void join();
};

void TestConfirmation::whoIsAsked_data()
{
    QTest::addColumn<VerdictKind>("kind");
    QTest::addColumn<bool>("asked");
    QTest::newRow("free") << VerdictKind::Free << true;
    QTest::newRow("no answer") << VerdictKind::Unanswered << true;
    QTest::newRow("wildcard domain") << VerdictKind::WildcardDomain << true;
    QTest::newRow("invented answer") << VerdictKind::Redirected << true;
    QTest::newRow("address") << VerdictKind::TakenAddress << false;
    QTest::newRow("without address") << VerdictKind::TakenNoAddress << false;
    QTest::newRow("registered without www") << VerdictKind::Registered << false;
    QTest::newRow("invalid") << VerdictKind::Invalid << false;
}

void TestConfirmation::whoIsAsked()
{
    QFETCH(VerdictKind, kind);
    QFETCH(bool, asked);
    Verdict verdict = dnsVerdict("www.xn--mller-kva.de", kind);
    QCOMPARE(needsConfirmation(verdict), asked);
    QCOMPARE(registeredDomain(verdict), "xn--mller-kva.de");
    // Asked once: a verdict with the registry's word is not asked again.
    verdict.confirmation = Confirmation::NotConfirmable;
    QVERIFY(!needsConfirmation(verdict));
}

void TestConfirmation::join_data()
{
    QTest::addColumn<VerdictKind>("dns");
    QTest::addColumn<int>("registry"); // RegistryAnswer::Kind
    QTest::addColumn<VerdictKind>("kind");
    QTest::addColumn<Confirmation>("confirmation");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("detail");

    const int registered = RegistryAnswer::Registered;
    const int notRegistered = RegistryAnswer::NotRegistered;
    const int unconfirmable = RegistryAnswer::NotConfirmable;
    QTest::newRow("free, the registry does not know it")
        << VerdictKind::Free << notRegistered << VerdictKind::Free << Confirmation::Free << "free"
        << "";
    QTest::newRow("free, the registry knows it")
        << VerdictKind::Free << registered << VerdictKind::RegisteredNotInDns << Confirmation::Registered << "taken"
        << "client hold, pending delete";
    QTest::newRow("free, no registry answer")
        << VerdictKind::Free << unconfirmable << VerdictKind::Free << Confirmation::NotConfirmable << "unconfirmed"
        << "Registry nicht erreichbar";
    QTest::newRow("no DNS answer, the registry knows it")
        << VerdictKind::Unanswered << registered << VerdictKind::Registered << Confirmation::Registered << "taken"
        << "client hold, pending delete";
    QTest::newRow("wildcard domain, the registry does not know it")
        << VerdictKind::WildcardDomain << notRegistered << VerdictKind::Free << Confirmation::Free << "free"
        << "";
    QTest::newRow("invented answer, no registry answer")
        << VerdictKind::Redirected << unconfirmable << VerdictKind::Redirected << Confirmation::NotConfirmable
        << "unanswered"
        << "Registry nicht erreichbar";
}

void TestConfirmation::join()
{
    QFETCH(VerdictKind, dns);
    QFETCH(int, registry);
    const Verdict joined = joinRegistryAnswer(
        dnsVerdict("www.kqab.de", dns),
        answer(RegistryAnswer::Kind(registry),
               registry == RegistryAnswer::NotConfirmable ? RegistryAnswer::Unreachable : RegistryAnswer::NoReason,
               registry == RegistryAnswer::Registered ? QStringList{"client hold", "pending delete"} : QStringList{}));
    QTEST(joined.kind, "kind");
    QTEST(joined.confirmation, "confirmation");
    QTEST(verdictWord(joined), "word");
    QTEST(joined.registryDetail, "detail");
    QCOMPARE(joined.host, "www.kqab.de");
    QCOMPARE(joined.checkedAt.date(), QDate(2026, 12, 13));
}

QTEST_GUILESS_MAIN(TestConfirmation)
#include "tst_confirmation.moc"

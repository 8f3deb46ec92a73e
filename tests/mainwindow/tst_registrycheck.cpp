// The window's registry check: after a search, on request from the menu, its marks, moves and stop.
#include "expectedtexts.h"
#include "ownloopback.h"
#include "rdaptestserver.h"
#include "recorders.h"
#include "resultlistmodel.h"
#include "scopedenvironment.h"
#include "settings.h"
#include "startinfodialogmodule.h"
#include "version.h"
#include "windowharness.h"

#include <QClipboard>
#include <QTemporaryDir>

namespace {

using Answer = ScriptedResolver::Answer;

// The pattern "kq?" over the digits under .de: kq2 taken, kq3 without a DNS answer, every other name free in DNS.
void script(ScriptedResolver &resolver)
{
    resolver.setAnswer("kq2.de", LookupResult::Address, "192.0.2.3");
    resolver.setAnswer("www.kq2.de", LookupResult::Address, "192.0.2.3");
    resolver.setAnswer("kq3.de", LookupResult::NoAnswer);
    resolver.setAnswer("www.kq3.de", LookupResult::NoAnswer);
    resolver.setTries(1);
}

void startSearch(WindowHarness &h)
{
    h.window.load();
    h.selectOnly({QStringLiteral(".de")});
    h.pattern()->setText(QStringLiteral("kq?"));
    h.nameElement(0)->setChecked(false);
    h.nameElement(1)->setChecked(true);
    h.command(0)->click();
}

} // namespace

class TestRegistryCheck final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void afterTheSearch();
    void stopWhileChecking();
    void onRequest();
    void settingRemembered();

private:
    TemporarySettings m_settings;
    // A message box would hold the test up: any is recorded instead, and fails the test.
    MessageRecorder m_messages;
    QTemporaryDir m_dir;
    std::unique_ptr<RdapTestServer> m_rdap;
    std::unique_ptr<ScopedEnvironment> m_bootstrap;
};

void TestRegistryCheck::initTestCase()
{
    SaveUserSetting(kFirstRunNoticeKey, VersionText(1));
    m_rdap = std::make_unique<RdapTestServer>(QHostAddress(QString::fromLatin1(kOwnLoopback)));
    QVERIFY(m_rdap->isListening());
    // Never the Internet: the bootstrap names the test server for .de.
    const QString file = m_dir.filePath("dns.json");
    QFile bootstrap(file);
    QVERIFY(bootstrap.open(QIODevice::WriteOnly));
    bootstrap.write(QStringLiteral(R"({"version":"1.0","publication":"2026-07-23T00:00:00Z",
        "services":[[["de"],["%1"]]]})")
                        .arg(m_rdap->baseUrl().toString())
                        .toUtf8());
    bootstrap.close();
    m_bootstrap = std::make_unique<ScopedEnvironment>("DOMFALKE_RDAP_BOOTSTRAP", file.toUtf8());
}

void TestRegistryCheck::cleanup()
{
    QVERIFY2(m_messages.messages.isEmpty(), qPrintable(m_messages.messages.value(0).text));
}

void TestRegistryCheck::init()
{
    // kq0 unknown to its registry, kq1 registered but not in DNS, kq3 registered; the registry does not understand
    // the question about any other.
    m_rdap->resetCounts();
    m_rdap->script("/domain/kq0.de", {RdapTestServer::Answer::notFound()});
    m_rdap->script("/domain/kq1.de", {RdapTestServer::Answer::domain("kq1.de", {"client hold"})});
    m_rdap->script("/domain/kq3.de", {RdapTestServer::Answer::domain("kq3.de", {"active"})});
    m_rdap->setFallback(RdapTestServer::Answer::withStatus(400));
}

void TestRegistryCheck::afterTheSearch()
{
    // The search counts as running until its free and unsettled names are checked. Then kq0 is confirmed free (a
    // mark and its tooltip), kq1 has moved to the taken list, kq3 reads " [registriert]", the rest keep their places
    // with the reason, and the hit count and the copy follow what the lists show.
    WindowHarness h(script);
    h.window.setAutomaticRegistryCheck(true, false);
    startSearch(h);
    QTRY_VERIFY(h.window.searchPhase() == Main::SearchPhase::Confirming);
    QCOMPARE(h.command(0)->text(), QStringLiteral("&Stop"));
    QVERIFY(h.statusBar()->panelText(StatusBar::Activity).startsWith("Registry: "));
    QVERIFY(QTest::qWaitFor([&] { return h.idle(); }, 30000));
    QCOMPARE(h.statusBar()->panelText(StatusBar::Activity), QStringLiteral("Fertig."));
    QCOMPARE(m_rdap->requests(), 10); // 8 free names, kq3 and the registry's canary
    QCOMPARE(m_rdap->canaryRequests(), 1);

    const QStringList free = h.shownEntries(FreeList);
    QCOMPARE(free.size(), 7);
    QVERIFY(!free.contains("www.kq1.de"));
    QCOMPARE(h.statusBar()->panelText(StatusBar::HitCount), QStringLiteral("7 Treffer"));
    QCOMPARE(h.shownEntries(TakenList), (QStringList{"www.kq2.de [192.0.2.3]", "www.kq1.de [registriert, nicht im DNS]",
                                                     "www.kq3.de [registriert]"}));
    const auto *freeModel = qobject_cast<const ResultListModel *>(h.list(FreeList)->model());
    const int confirmed = h.entries(FreeList).indexOf("www.kq0.de");
    QVERIFY(freeModel->registryNote(confirmed).startsWith("Laut Registry frei (geprüft "));
    QCOMPARE(freeModel->data(freeModel->index(confirmed), Qt::AccessibleDescriptionRole).toString(),
             freeModel->registryNote(confirmed));
    QVERIFY(!freeModel->data(freeModel->index(confirmed), Qt::DecorationRole).isNull());
    const int unconfirmed = h.entries(FreeList).indexOf("www.kq4.de");
    QCOMPARE(freeModel->registryNote(unconfirmed), "Registry-Prüfung nicht möglich: unerwartete Antwort der Registry");
    QVERIFY(freeModel->data(freeModel->index(unconfirmed), Qt::DecorationRole).isNull());
    const auto *takenModel = qobject_cast<const ResultListModel *>(h.list(TakenList)->model());
    QCOMPARE(takenModel->registryNote(takenModel->count() - 1), "Laut Registry registriert, Status: active");
    QVERIFY(!freeModel->clipboardText().contains("www.kq1.de"));
    QVERIFY(!takenModel->clipboardText().contains("keine Antwort"));
}

void TestRegistryCheck::stopWhileChecking()
{
    // Stop ends the registry check at once; the names keep their DNS verdicts, also once the registry's late answers
    // would have come.
    RdapTestServer::Answer slow = RdapTestServer::Answer::notFound();
    slow.delayMs = 500;
    m_rdap->setFallback(slow);
    WindowHarness h(script);
    h.window.setAutomaticRegistryCheck(true, false);
    startSearch(h);
    QTRY_VERIFY(h.window.searchPhase() == Main::SearchPhase::Confirming);
    const QStringList before = h.shownEntries(FreeList);
    h.command(0)->click();
    QVERIFY(h.atRest());
    QCOMPARE(h.statusBar()->panelText(StatusBar::Activity), QStringLiteral("Abbruch durch Anwender."));
    QTest::qWait(700);
    QVERIFY(m_rdap->requests() > 0);
    QCOMPARE(h.shownEntries(FreeList), before);
}

void TestRegistryCheck::onRequest()
{
    // Automatic check off: nothing is sent after the search; "Bei der Registry prüfen" checks the clicked list.
    WindowHarness h(script);
    startSearch(h);
    QVERIFY(h.waitForIdle());
    QTest::qWait(50);
    QCOMPARE(m_rdap->requests(), 0);

    auto *taken = h.list(TakenList);
    QTest::mouseClick(taken->viewport(), Qt::LeftButton, {}, taken->visualRect(taken->model()->index(0, 0)).center());
    h.pum(5)->trigger();
    QVERIFY(h.window.searchActive());
    QVERIFY(QTest::qWaitFor([&] { return h.idle(); }, 10000));
    // The taken list's one unsettled name was asked (and the registry's canary); the registry knows it.
    QCOMPARE(m_rdap->requests(), 2);
    QCOMPARE(m_rdap->canaryRequests(), 1);
    QCOMPARE(h.shownEntries(TakenList), (QStringList{"www.kq2.de [192.0.2.3]", "www.kq3.de [registriert]"}));
}

void TestRegistryCheck::settingRemembered()
{
    {
        WindowHarness h;
        QCOMPARE(h.pum(6)->isChecked(), false);
        h.pum(6)->trigger();
        QVERIFY(h.window.automaticRegistryCheck());
        QCOMPARE(LoadUserSetting("RegistryCheck"), QStringLiteral("1"));
        h.pum(6)->trigger();
        QCOMPARE(LoadUserSetting("RegistryCheck"), QStringLiteral("0"));
    }
    Main plain;
    QVERIFY(!plain.automaticRegistryCheck());
}

QTEST_MAIN(TestRegistryCheck)
#include "tst_registrycheck.moc"

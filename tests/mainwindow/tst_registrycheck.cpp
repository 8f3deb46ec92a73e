// The window's registry check: in the background after a search, on request from the menu, the names in sight first,
// its marks, moves, and its end by a new search or the window's end.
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

#include <QAccessible>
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

void startSearch(WindowHarness &h, const QString &pattern = QStringLiteral("kq?"))
{
    h.window.load();
    h.selectOnly({QStringLiteral(".de")});
    h.pattern()->setText(pattern);
    h.classBox(0)->setChecked(false);
    h.classBox(1)->setChecked(true);
    h.startButton()->click();
}

// Opens the menu on the list's first shown entry and chooses "Bei der Registry prüfen".
void checkListFromMenu(WindowHarness &h, int list)
{
    QAbstractItemView *view = h.list(list);
    const QModelIndex first = view->indexAt(QPoint(2, 2));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(first).center());
    h.menu()->close();
    h.action(QStringLiteral("registryCheckAction"))->trigger();
}

// The entries of a list the view shows now, scrolled as it is.
QStringList entriesInSight(WindowHarness &h, int list)
{
    QAbstractItemView *view = h.list(list);
    QStringList names;
    for (int y = 1; y < view->viewport()->height(); ++y) {
        const QModelIndex at = view->indexAt(QPoint(2, y));
        if (at.isValid() && !names.contains(at.data().toString()))
            names << at.data().toString();
    }
    return names;
}

// The registered domain of a free entry ("www.kq12.de" -> "/domain/kq12.de"), as the registry is asked.
QString domainPath(const QString &entry)
{
    return QStringLiteral("/domain/") + entry.mid(4);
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
    void endedBy_data();
    void endedBy();
    void onRequest();
    void namesInSightFirst();
    void longCheckAsksFirst_data();
    void longCheckAsksFirst();
    void bootstrapWarningShown();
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
    const QString file = m_rdap->writeBootstrap(m_dir.path(), {"de"});
    QVERIFY(!file.isEmpty());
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
    // The window is idle as soon as DNS is through; the registry check of the free and unsettled names goes on in the
    // background. Then kq0 is confirmed free (a mark and its tooltip), kq1 has moved to the taken list, kq3 reads
    // " [registriert]", the rest keep their places with the reason, and the hit count, the copy and what a screen
    // reader reads follow what the lists show.
    WindowHarness h(script);
    h.window.setAutomaticRegistryCheck(true, false);
    startSearch(h);
    QTRY_VERIFY(h.atRest());
    QVERIFY(h.window.registryCheckActive());
    QVERIFY(h.statusBar()->panelText(StatusBar::Activity).startsWith("Registry: "));
    QVERIFY(QTest::qWaitFor([&] { return !h.window.registryCheckActive(); }, 30000));
    QCOMPARE(h.statusBar()->panelText(StatusBar::Activity), QStringLiteral("Fertig."));
    QCOMPARE(m_rdap->requests(), 10); // 8 free names, kq3 and the registry's canary
    QCOMPARE(m_rdap->canaryRequests(), 1);

    const QStringList free = h.shownEntries(FreeList);
    QCOMPARE(free.size(), 7);
    QVERIFY(!free.contains("www.kq1.de"));
    QCOMPARE(h.entries(FreeList), free);
    QCOMPARE(h.statusBar()->panelText(StatusBar::HitCount), QStringLiteral("7 Treffer"));
    QCOMPARE(h.shownEntries(TakenList), (QStringList{"www.kq2.de [192.0.2.3]", "www.kq1.de [registriert, nicht im DNS]",
                                                     "www.kq3.de [registriert]"}));
    QCOMPARE(h.entries(TakenList), h.shownEntries(TakenList));
    for (const int list : {FreeList, TakenList}) {
        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(h.list(list));
        QVERIFY(table && table->tableInterface());
        QCOMPARE(table->tableInterface()->rowCount(), int(h.shownEntries(list).size()));
    }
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

void TestRegistryCheck::endedBy_data()
{
    QTest::addColumn<bool>("newSearch"); // else "Ende"
    QTest::newRow("a new search") << true;
    QTest::newRow("Ende") << false;
}

void TestRegistryCheck::endedBy()
{
    // While the registry check runs, "Suche beginnen" and "Ende" are within reach. A new search ends the check: no
    // answer of the old one reaches the new lists. "Ende" closes the window at once.
    QFETCH(bool, newSearch);
    RdapTestServer::Answer slow = RdapTestServer::Answer::notFound();
    slow.delayMs = 1500;
    m_rdap->setFallback(slow);
    WindowHarness h(script);
    h.window.setAutomaticRegistryCheck(true, false);
    startSearch(h);
    QTRY_VERIFY(h.atRest());
    QVERIFY(h.window.registryCheckActive());
    QTRY_VERIFY(m_rdap->requests() > 0);
    if (!newSearch) {
        h.endButton()->click();
        QVERIFY(!h.window.isVisible());
        QVERIFY(!h.window.registryCheckActive());
        return;
    }
    h.window.setAutomaticRegistryCheck(false, false);
    const QStringList before = h.shownEntries(FreeList);
    h.startButton()->click();
    QVERIFY(h.waitForIdle());
    QVERIFY(!h.window.registryCheckActive());
    QCOMPARE(h.statusBar()->panelText(StatusBar::Activity), QStringLiteral("Fertig."));
    QTest::qWait(2000); // past the delayed answers of the first check
    QCOMPARE(h.shownEntries(FreeList), before);
    QCOMPARE(h.statusBar()->panelText(StatusBar::Activity), QStringLiteral("Fertig."));
}

void TestRegistryCheck::onRequest()
{
    // Automatic check off: nothing is sent after the search; "Bei der Registry prüfen" checks the clicked list in the
    // background.
    WindowHarness h(script);
    startSearch(h);
    QVERIFY(h.waitForIdle());
    QTest::qWait(50);
    QCOMPARE(m_rdap->requests(), 0);

    checkListFromMenu(h, TakenList);
    QVERIFY(h.atRest());
    QVERIFY(h.window.registryCheckActive());
    QVERIFY(QTest::qWaitFor([&] { return !h.window.registryCheckActive(); }, 10000));
    // The taken list's one unsettled name was asked (and the registry's canary); the registry knows it.
    QCOMPARE(m_rdap->requests(), 2);
    QCOMPARE(m_rdap->canaryRequests(), 1);
    QCOMPARE(h.shownEntries(TakenList), (QStringList{"www.kq2.de [192.0.2.3]", "www.kq3.de [registriert]"}));
}

void TestRegistryCheck::namesInSightFirst()
{
    // 100 free names; the list shows its last ones after the search. Checked on request, the names in sight go
    // first; scrolled to the middle, the names in sight there overtake the rest of the list.
    WindowHarness h;
    startSearch(h, QStringLiteral("kq??"));
    QVERIFY(h.waitForIdle());
    QCOMPARE(h.entries(FreeList).size(), 100);
    const QStringList atEnd = entriesInSight(h, FreeList);
    QVERIFY(atEnd.size() >= 4);
    QVERIFY(atEnd.contains("www.kq99.de"));

    checkListFromMenu(h, FreeList);
    // Names, not the registry's canary.
    const auto namesAsked = [this] { return m_rdap->requests() - m_rdap->canaryRequests(); };
    QTRY_VERIFY_WITH_TIMEOUT(namesAsked() >= 4, 10000);
    const auto requested = [this](const QStringList &entries) {
        QStringList asked;
        for (const QString &entry : entries) {
            if (m_rdap->requests(domainPath(entry)) > 0)
                asked << entry;
        }
        return asked;
    };
    const QStringList all = h.entries(FreeList);
    QCOMPARE(requested(all).size(), namesAsked());
    for (const QString &entry : requested(all))
        QVERIFY2(atEnd.contains(entry), qPrintable(entry));

    auto *view = qobject_cast<QTableView *>(h.list(FreeList));
    view->scrollTo(view->model()->index(50, 0), QAbstractItemView::PositionAtTop);
    const QStringList inMiddle = entriesInSight(h, FreeList);
    QVERIFY(inMiddle.contains(all.at(50)));
    QTRY_VERIFY_WITH_TIMEOUT(requested(inMiddle).size() == inMiddle.size(), 30000);
    // The list from its top had no time to reach row 30.
    QCOMPARE(m_rdap->requests(domainPath(all.at(30))), 0);
}

void TestRegistryCheck::longCheckAsksFirst_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("no: nothing is sent") << false;
    QTest::newRow("yes: the check begins") << true;
}

void TestRegistryCheck::longCheckAsksFirst()
{
    // 10,000 free names at two a second: the user is asked first, with the time it takes.
    QFETCH(bool, answer);
    WindowHarness h;
    startSearch(h, QStringLiteral("k????"));
    QVERIFY(QTest::qWaitFor([&] { return h.idle(); }, 60000));
    QuestionRecorder questions(answer);
    checkListFromMenu(h, FreeList);
    QCOMPARE(questions.questions,
             QStringList{"Die Registry-Prüfung von 10.000 Namen dauert etwa 1 h 23 min. Trotzdem beginnen?"});
    QCOMPARE(h.window.registryCheckActive(), answer);
    QTest::qWait(100);
    if (answer)
        QTRY_VERIFY(m_rdap->requests() > 0);
    else
        QCOMPARE(m_rdap->requests(), 0);
}

void TestRegistryCheck::bootstrapWarningShown()
{
    // A bootstrap that cannot be read leaves every name without a registry: the notice line says why.
    const ScopedEnvironment missing("DOMFALKE_RDAP_BOOTSTRAP", m_dir.filePath("fehlt.json").toUtf8());
    WindowHarness h(script);
    h.window.setAutomaticRegistryCheck(true, false);
    startSearch(h);
    QTRY_VERIFY(h.atRest());
    QTRY_COMPARE(h.notice()->notices().size(), 1);
    QVERIFY2(h.notice()->notices().at(0).startsWith("RDAP-Bootstrap "), qPrintable(h.notice()->notices().at(0)));
    QVERIFY(h.notice()->notices().at(0).contains("fehlt.json"));
    QVERIFY(QTest::qWaitFor([&] { return !h.window.registryCheckActive(); }, 10000));
    QCOMPARE(m_rdap->requests(), 0);
}

void TestRegistryCheck::settingRemembered()
{
    {
        WindowHarness h;
        QCOMPARE(h.action(QStringLiteral("automaticCheckAction"))->isChecked(), false);
        h.action(QStringLiteral("automaticCheckAction"))->trigger();
        QVERIFY(h.window.automaticRegistryCheck());
        QCOMPARE(LoadUserSetting("RegistryCheck"), QStringLiteral("1"));
        h.action(QStringLiteral("automaticCheckAction"))->trigger();
        QCOMPARE(LoadUserSetting("RegistryCheck"), QStringLiteral("0"));
    }
    MainWindow plain;
    QVERIFY(!plain.automaticRegistryCheck());
}

QTEST_MAIN(TestRegistryCheck)
#include "tst_registrycheck.moc"

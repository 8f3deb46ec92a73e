// The window's watch list: the check at start-up and its announcement through the notification seam (or the notice
// line), the registry details of a taken name, the list window with its commands, and the search's registry check
// keeping the registries to itself.
#include "desktopnotifier.h"
#include "ownloopback.h"
#include "rdaptestserver.h"
#include "recorders.h"
#include "registrationdialog.h"
#include "resultlistmodel.h"
#include "resultmenu.h"
#include "scopedenvironment.h"
#include "settings.h"
#include "startinfodialogmodule.h"
#include "version.h"
#include "watchcontroller.h"
#include "watchlistmodel.h"
#include "watchlistwindow.h"
#include "windowharness.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTemporaryDir>

namespace {

// A registered .de name as DENIC shows it: no events at all; a registrant that must never be shown.
RdapTestServer::Answer withoutExpiration(const QString &name)
{
    const QJsonObject object{
        {"objectClassName", "domain"},
        {"ldhName", name},
        {"status", QJsonArray{"active"}},
        {"events", QJsonArray{QJsonObject{{"eventAction", "last changed"}, {"eventDate", "2026-03-04T05:06:07Z"}}}},
        {"nameservers", QJsonArray{QJsonObject{{"ldhName", "ns1.example.net"}}, QJsonObject{{"ldhName", "ns2.example.net"}}}},
        {"entities", QJsonArray{QJsonObject{{"roles", QJsonArray{"registrant"}},
                                            {"vcardArray", QJsonArray{"vcard", QJsonArray{QJsonArray{
                                                                                   "fn", QJsonObject{}, "text",
                                                                                   "Erika Mustermann"}}}}},
                                QJsonObject{{"roles", QJsonArray{"registrar"}},
                                            {"vcardArray", QJsonArray{"vcard", QJsonArray{QJsonArray{
                                                                                   "fn", QJsonObject{}, "text",
                                                                                   "Beispiel Registrar eG"}}}}}}}};
    return {200, QJsonDocument(object).toJson(QJsonDocument::Compact), {{"Content-Type", "application/rdap+json"}}};
}

// A store with names whose last check lies a day back.
void prepareStore(const QString &file, const QList<std::pair<QString, WatchState>> &names)
{
    WatchStore store(file);
    QString error;
    QVERIFY2(store.open(&error), qPrintable(error));
    for (const auto &[name, state] : names) {
        QVERIFY(store.add({name, name}));
        WatchResult result;
        result.state = state;
        result.statuses = {state == WatchState::Expiring ? "pending delete" : "active"};
        result.checkedAt = QDateTime::currentDateTimeUtc().addDays(-1);
        QVERIFY(store.record(name, result).ok);
    }
}

} // namespace

class TestWatchList final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        SaveUserSetting(kFirstRunNoticeKey, VersionText(1));
        m_rdap = std::make_unique<RdapTestServer>(QHostAddress(QString::fromLatin1(kOwnLoopback)));
        QVERIFY(m_rdap->isListening());
        const QString file = m_rdap->writeBootstrap(m_dir.path(), {"de"});
        QVERIFY(!file.isEmpty());
        m_bootstrap = std::make_unique<ScopedEnvironment>("DOMFALKE_RDAP_BOOTSTRAP", file.toUtf8());
    }

    void init()
    {
        m_store = std::make_unique<QTemporaryDir>();
        m_storeFile = std::make_unique<ScopedEnvironment>("DOMFALKE_WATCH_FILE",
                                                          m_store->filePath("watch.sqlite").toUtf8());
        m_rdap->resetCounts();
        m_rdap->setFallback(RdapTestServer::Answer::withStatus(400));
    }

    void cleanup()
    {
        // Restored before the next test sets its own: the variable never falls back to the user's file.
        m_storeFile.reset();
        QVERIFY2(m_messages.messages.isEmpty(), qPrintable(m_messages.messages.value(0).text));
    }

    // At start-up the names last checked a day ago are checked; a name that dropped and one that entered its
    // deletion are announced on the desktop, where there is one, else in the notice line; unchanged names are not.
    void announcedAfterStartUp_data()
    {
        QTest::addColumn<bool>("desktop");
        QTest::newRow("desktop notification") << true;
        QTest::newRow("no desktop: the notice line") << false;
    }

    void announcedAfterStartUp()
    {
        QFETCH(bool, desktop);
        prepareStore(m_store->filePath("watch.sqlite"), {{"kqdrop.de", WatchState::Registered},
                                                         {"kqlate.de", WatchState::Registered},
                                                         {"kqsame.de", WatchState::Registered}});
        m_rdap->script("/domain/kqdrop.de", {RdapTestServer::Answer::notFound()});
        m_rdap->script("/domain/kqlate.de", {RdapTestServer::Answer::domain("kqlate.de", {"redemption period"})});
        m_rdap->script("/domain/kqsame.de", {RdapTestServer::Answer::domain("kqsame.de", {"active"})});
        QList<std::pair<QString, QString>> notifications;
        const DesktopNotifier previous = setDesktopNotifier([&](const QString &title, const QString &text) {
            notifications.append({title, text});
            return desktop;
        });
        {
            WindowHarness h([](ScriptedResolver &resolver) {
                resolver.setAnswer("kqlate.de", LookupResult::NoSuchName);
                resolver.setAnswer("kqsame.de", LookupResult::Address, "192.0.2.9");
                resolver.setDefaultAnswer({LookupResult::NoSuchName});
            });
            h.window.load();
            QTRY_COMPARE_WITH_TIMEOUT(notifications.size(), 2, 20000);
            QTRY_VERIFY(!h.window.watchController().isChecking());
            // One request per name, and the registry's canary.
            QCOMPARE(m_rdap->requests(), 4);
            QCOMPARE(m_rdap->canaryRequests(), 1);
            std::sort(notifications.begin(), notifications.end());
            QCOMPARE(notifications.at(0).first, QStringLiteral("Domfalke – Beobachtungsliste"));
            QCOMPARE(notifications.at(0).second, QStringLiteral("„kqdrop.de“ ist frei geworden."));
            QCOMPARE(notifications.at(1).second, QStringLiteral("„kqlate.de“ läuft aus (redemption period)."));
            const QStringList notices = h.notice()->notices();
            QCOMPARE(notices.size(), desktop ? 0 : 2);
            // The list window shows both marked, until it has been seen.
            sendKey(&h.window, Qt::Key_B, Qt::ControlModifier, {});
            WatchListWindow *list = h.window.watchListWindow();
            QVERIFY(list && list->isVisible());
            QCOMPARE(list->windowTitle(), QStringLiteral("Beobachtungsliste"));
            QStringList states;
            for (int row = 0; row < list->model().rowCount(); ++row)
                states << WatchListModel::stateText(*list->model().entry(row));
            QCOMPARE(states, QStringList({"frei – neu", "läuft aus – neu", "registriert"}));
            list->close();
            QCOMPARE(WatchListModel::stateText(*list->model().entry(0)), QStringLiteral("frei"));
        }
        setDesktopNotifier(previous);
    }

    // Names checked less than six hours ago are not asked at start-up.
    void noCheckWhenRecent()
    {
        {
            WatchStore store(m_store->filePath("watch.sqlite"));
            QString error;
            QVERIFY(store.open(&error));
            QVERIFY(store.add({"kqab.de", "kqab.de"}));
            WatchResult result;
            result.state = WatchState::Registered;
            result.checkedAt = QDateTime::currentDateTimeUtc().addSecs(-3600);
            QVERIFY(store.record("kqab.de", result).ok);
        }
        WindowHarness h;
        h.window.load();
        QTest::qWait(300);
        QVERIFY(!h.window.watchController().isChecking());
        QCOMPARE(m_rdap->requests(), 0);
    }

    // "Registrierungsdaten anzeigen" for a name whose registry shows no expiration date: everything it does show,
    // the sentence for the missing date, nothing of the holder.
    void detailsWithoutExpiration()
    {
        m_rdap->script("/domain/kqab.de", {withoutExpiration("kqab.de")});
        WindowHarness h;
        h.window.load();
        h.window.showRegistrationDetails(QStringLiteral("www.kqab.de"));
        auto *dialog = h.window.findChild<RegistrationDialog *>("RegistrationDialog");
        QVERIFY(dialog && dialog->isVisible());
        QLabel *details = dialog->findChild<QLabel *>("RegistrationDetails");
        QVERIFY(details);
        QTRY_VERIFY_WITH_TIMEOUT(details->text().contains("Registrar"), 20000);
        QCOMPARE(dialog->findChild<QLabel *>("RegistrationName")->text(), QStringLiteral("kqab.de"));
        const QString text = details->text();
        for (const char *part : {"active", "Die Registry zeigt kein Ablaufdatum", "04.03.2026", "Beispiel Registrar eG",
                                 "ns1.example.net<br>ns2.example.net"})
            QVERIFY2(text.contains(QString::fromUtf8(part)), part);
        QVERIFY(!text.contains("Erika"));
        // Registered on: not shown by this registry.
        QVERIFY(text.contains("Registriert am:</td><td>–"));
        dialog->close();
    }

    // The list window's commands act on the selected entry; the result menu puts an entry on the list.
    void listWindowCommands()
    {
        prepareStore(m_store->filePath("watch.sqlite"),
                     {{"kqb.de", WatchState::Registered}, {"kqa.de", WatchState::Expiring}});
        DocumentRecorder documents;
        WindowHarness h([](ScriptedResolver &resolver) { resolver.setDefaultAnswer({LookupResult::NoSuchName}); });
        h.window.watchController().setBusyGuard([] { return true; }); // nothing checked in this test
        h.window.load();
        h.window.showWatchList();
        WatchListWindow *list = h.window.watchListWindow();
        QTableView *table = list->table();
        QCOMPARE(table->model()->rowCount(), 2);
        // Sorted by name; by state at a click on its header (registered before expiring).
        QCOMPARE(table->model()->index(0, 0).data().toString(), "kqa.de");
        table->sortByColumn(WatchListModel::StateColumn, Qt::AscendingOrder);
        QCOMPARE(table->model()->index(0, 0).data().toString(), "kqb.de");

        table->selectRow(1);
        QCOMPARE(list->selectedNames(), QStringList{"kqa.de"});
        list->findChild<QPushButton *>("WatchOrderButton")->click();
        list->findChild<QPushButton *>("WatchSiteButton")->click();
        QCOMPARE(documents.opened.size(), 2);
        QCOMPARE(documents.opened.at(0).target, orderLink("www.kqa.de"));
        QCOMPARE(documents.opened.at(1).target, QStringLiteral("www.kqa.de"));
        for (const char *name : {"WatchCheckButton", "WatchRemoveButton", "WatchSiteButton", "WatchOrderButton"})
            QVERIFY(!list->findChild<QPushButton *>(name)->accessibleName().isEmpty());
        list->findChild<QPushButton *>("WatchRemoveButton")->click();
        QCOMPARE(table->model()->rowCount(), 1);

        // "Beobachten" from the result menu, on an entry of a finished search.
        h.pattern()->setText(QStringLiteral("kqneu"));
        h.selectOnly({QStringLiteral(".de")});
        h.startButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(h.idle(), 20000);
        auto &menu = const_cast<ResultMenu &>(h.window.resultMenu());
        menu.prepare(FreeList, 0);
        QVERIFY(h.action(QStringLiteral("watchAction"))->isEnabled());
        QCOMPARE(h.action(QStringLiteral("watchAction"))->text(), QStringLiteral("Beobachten"));
        // No registration details for a free name.
        QVERIFY(!h.action(QStringLiteral("registrationDetailsAction"))->isEnabled());
        h.action(QStringLiteral("watchAction"))->trigger();
        QTRY_COMPARE(table->model()->rowCount(), 2);
        WatchStore check(m_store->filePath("watch.sqlite"));
        QString error;
        QVERIFY(check.open(&error));
        QVERIFY(check.contains("kqneu.de"));
        // Closing the main window closes the list with it.
        h.window.close();
        QVERIFY(!list->isVisible());
    }

    // While the search's own registry check runs, no watch check starts; it comes once that is over.
    void heldDuringTheSearchRegistryPhase()
    {
        prepareStore(m_store->filePath("watch.sqlite"), {{"kqab.de", WatchState::Registered}});
        m_rdap->script("/domain/kqab.de", {RdapTestServer::Answer::domain("kqab.de", {"active"})});
        WatchController controller([](QString *) { return std::make_unique<ScriptedResolver>(); });
        bool busy = true;
        controller.setBusyGuard([&busy] { return busy; });
        controller.checkNow({"kqab.de"});
        QVERIFY(!controller.isChecking());
        QTest::qWait(200);
        QCOMPARE(m_rdap->requests(), 0);
        busy = false;
        controller.checkNow({});
        QVERIFY(controller.isChecking());
        // The search's registry phase begins meanwhile: the watch check makes way.
        controller.yieldRegistry();
        QTRY_VERIFY(!controller.isChecking());
    }

private:
    TemporarySettings m_settings;
    MessageRecorder m_messages;
    QTemporaryDir m_dir;
    std::unique_ptr<QTemporaryDir> m_store;
    std::unique_ptr<ScopedEnvironment> m_storeFile;
    std::unique_ptr<RdapTestServer> m_rdap;
    std::unique_ptr<ScopedEnvironment> m_bootstrap;
};

QTEST_MAIN(TestWatchList)
#include "tst_watchlist.moc"

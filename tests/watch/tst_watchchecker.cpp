// The checker: the state each pair of DNS and registry answers gives, and what reaches the store.
#include "watchchecker.h"

#include "ownloopback.h"
#include "rdaptestserver.h"
#include "scriptedresolver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

RdapBootstrap bootstrapFor(const QUrl &base)
{
    const QJsonArray services{QJsonArray{QJsonArray{"test"}, QJsonArray{base.toString()}}};
    return RdapBootstrap::fromJson(QJsonDocument(QJsonObject{{"services", services}}).toJson()).value_or(RdapBootstrap());
}

RdapTestServer::Answer domainAnswer(const QString &name, const QStringList &statuses, const QString &expires)
{
    QJsonObject object{{"objectClassName", "domain"},
                       {"ldhName", name},
                       {"status", QJsonArray::fromStringList(statuses)}};
    if (!expires.isEmpty())
        object.insert("events", QJsonArray{QJsonObject{{"eventAction", "expiration"}, {"eventDate", expires}}});
    return {200, QJsonDocument(object).toJson(QJsonDocument::Compact), {{"Content-Type", "application/rdap+json"}}};
}

// Opens a new store and watches one name in it.
bool watching(WatchStore &store, const QString &name)
{
    QString error;
    return store.open(&error) && store.add({name, name});
}

} // namespace

Q_DECLARE_METATYPE(RdapTestServer::Answer)
Q_DECLARE_METATYPE(LookupResult::Kind)

class TestWatchChecker : public QObject
{
    Q_OBJECT

private slots:
    // What a typed name is watched as: the registrable domain, as written and in ACE form; nothing for what no one
    // can register.
    void watchNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written"); // empty: refused
        QTest::addColumn<QString>("ace");
        QTest::newRow("as it stands") << "kqab.de" << "kqab.de" << "kqab.de";
        QTest::newRow("www and the final dot") << "www.kqab.de." << "kqab.de" << "kqab.de";
        QTest::newRow("umlauts") << "müller.de" << "müller.de" << "xn--mller-kva.de";
        QTest::newRow("subdomain") << "shop.kqab.de" << "kqab.de" << "kqab.de";
        QTest::newRow("several levels under co.uk") << "www.a.b.kqab.co.uk" << "kqab.co.uk" << "kqab.co.uk";
        QTest::newRow("a public suffix") << "co.uk" << "" << "";
        QTest::newRow("no dot") << "kqab" << "" << "";
    }
    void watchNames()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(QString, ace);
        const std::optional<WatchName> name = watchNameFor(typed);
        QCOMPARE(name.has_value(), !written.isEmpty());
        if (name) {
            QCOMPARE(name->written, written);
            QCOMPARE(name->ace, ace);
        }
    }

    // One check each: what DNS and the registry say, and the state.
    void states_data()
    {
        QTest::addColumn<LookupResult::Kind>("dns");
        QTest::addColumn<RdapTestServer::Answer>("registry");
        QTest::addColumn<QString>("name"); // under .test (a registry) or .nordap (none)
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("expires");
        QTest::addColumn<bool>("dnsOnly");

        const auto active = domainAnswer("kqab.test", {"active"}, "2027-03-01T00:00:00Z");
        QTest::newRow("registered") << LookupResult::Address << active << "kqab.test" << "registered"
                                    << "2027-03-01" << false;
        QTest::newRow("registered, not in DNS")
            << LookupResult::NoSuchName << domainAnswer("kqab.test", {"client hold"}, {}) << "kqab.test"
            << "registered" << "" << false;
        QTest::newRow("pending delete") << LookupResult::NoSuchName
                                        << domainAnswer("kqab.test", {"pending delete", "inactive"}, {})
                                        << "kqab.test" << "expiring" << "" << false;
        QTest::newRow("redemption period") << LookupResult::NoAddress
                                           << domainAnswer("kqab.test", {"redemption period"}, {}) << "kqab.test"
                                           << "expiring" << "" << false;
        QTest::newRow("pending restore, EPP spelling")
            << LookupResult::Address << domainAnswer("kqab.test", {"pendingRestore"}, {}) << "kqab.test" << "expiring"
            << "" << false;
        QTest::newRow("free") << LookupResult::NoSuchName << RdapTestServer::Answer::notFound() << "kqab.test"
                              << "free" << "" << false;
        QTest::newRow("404 but still in DNS") << LookupResult::Address << RdapTestServer::Answer::notFound()
                                              << "kqab.test" << "unknown" << "" << false;
        QTest::newRow("404, DNS silent") << LookupResult::TimedOut << RdapTestServer::Answer::notFound()
                                         << "kqab.test" << "unknown" << "" << false;
        QTest::newRow("registry fails") << LookupResult::NoSuchName << RdapTestServer::Answer::withStatus(400)
                                        << "kqab.test" << "unknown" << "" << false;
        QTest::newRow("no registry: DNS free") << LookupResult::NoSuchName << RdapTestServer::Answer::notFound()
                                               << "kqab.nordap" << "free" << "" << true;
        QTest::newRow("no registry: DNS has it") << LookupResult::NoAddress << RdapTestServer::Answer::notFound()
                                                 << "kqab.nordap" << "registered" << "" << true;
        QTest::newRow("no registry, no DNS answer") << LookupResult::NoAnswer << RdapTestServer::Answer::notFound()
                                                    << "kqab.nordap" << "unknown" << "" << false;
    }

    void states()
    {
        QFETCH(LookupResult::Kind, dns);
        QFETCH(RdapTestServer::Answer, registry);
        QFETCH(QString, name);
        RdapTestServer server{QHostAddress(kOwnLoopback)};
        QVERIFY(server.isListening());
        server.script("/domain/" + name, {registry});
        ScriptedResolver resolver;
        resolver.setAnswer(name, dns, dns == LookupResult::Address ? "192.0.2.1" : QString());
        RegistryClient client;
        client.setBootstrap(bootstrapFor(server.baseUrl()));
        QTemporaryDir dir;
        WatchStore store(dir.filePath("watch.sqlite"));
        QVERIFY(watching(store, name));

        WatchChecker checker(&store, &resolver, &client);
        QSignalSpy checked(&checker, &WatchChecker::nameChecked);
        QSignalSpy finished(&checker, &WatchChecker::finished);
        checker.check({name, name}); // once only
        QVERIFY(finished.wait(20000));
        QCOMPARE(checked.size(), 1);
        const auto result = checked.first().at(1).value<WatchResult>();
        QTEST(watchStateWord(result.state), "state");
        QTEST(result.expiresAt.date().toString(Qt::ISODate), "expires");
        QTEST(result.dnsOnly, "dnsOnly");
        // A failed question is asked again, up to the resolver's tries.
        const int tries = dns == LookupResult::TimedOut || dns == LookupResult::NoAnswer ? resolver.tries() : 1;
        QCOMPARE(resolver.lookups(), QStringList(tries, name));
        // The store has a row exactly when the state is known.
        QCOMPARE(store.history(name).size(), result.state == WatchState::Unknown ? 0 : 1);
    }

    // A registered name goes on its way out and drops: each step recorded once, "became free" exactly once.
    void overTime()
    {
        RdapTestServer server{QHostAddress(kOwnLoopback)};
        server.script("/domain/kqab.test",
                      {domainAnswer("kqab.test", {"active"}, "2026-12-01T00:00:00Z"),
                       domainAnswer("kqab.test", {"pending delete"}, "2026-12-01T00:00:00Z"),
                       RdapTestServer::Answer::notFound(), RdapTestServer::Answer::notFound()});
        ScriptedResolver resolver;
        resolver.setAnswers("kqab.test", {{LookupResult::Address, "192.0.2.7"},
                                          {LookupResult::NoSuchName},
                                          {LookupResult::NoSuchName}});
        RegistryClient client;
        client.setBootstrap(bootstrapFor(server.baseUrl()));
        QTemporaryDir dir;
        WatchStore store(dir.filePath("watch.sqlite"));
        QVERIFY(watching(store, "kqab.test"));
        WatchChecker checker(&store, &resolver, &client);
        QSignalSpy checked(&checker, &WatchChecker::nameChecked);
        QSignalSpy finished(&checker, &WatchChecker::finished);

        QStringList states;
        QList<bool> becameFree;
        QList<bool> enteredExpiring;
        for (int round = 0; round < 4; ++round) {
            checker.check({"kqab.test"});
            QVERIFY(finished.wait(20000));
            const auto recorded = checked.last().at(2).value<WatchStore::Recorded>();
            states << watchStateWord(checked.last().at(1).value<WatchResult>().state);
            becameFree << recorded.becameFree;
            enteredExpiring << recorded.enteredExpiring;
        }
        QCOMPARE(states, QStringList({"registered", "expiring", "free", "free"}));
        QCOMPARE(becameFree, QList<bool>({false, false, true, false}));
        QCOMPARE(enteredExpiring, QList<bool>({false, true, false, false}));
        QCOMPARE(store.history("kqab.test").size(), 3);
        QVERIFY(store.entry("kqab.test")->marked);
    }

    // stop() drops what is pending: nothing recorded afterwards.
    void stop()
    {
        ScriptedResolver resolver;
        resolver.setAnswer("kqab.test", LookupResult::NoSuchName, {}, -1); // held
        RegistryClient client;
        client.setBootstrap(bootstrapFor(QUrl("http://127.0.0.1:9/"))); // never reached: DNS holds the name
        QTemporaryDir dir;
        WatchStore store(dir.filePath("watch.sqlite"));
        QVERIFY(watching(store, "kqab.test"));
        WatchChecker checker(&store, &resolver, &client);
        QSignalSpy checked(&checker, &WatchChecker::nameChecked);
        QSignalSpy finished(&checker, &WatchChecker::finished);
        checker.check({"kqab.test"});
        QVERIFY(checker.isRunning());
        checker.stop();
        QCOMPARE(finished.size(), 1);
        client.cancelAll();
        resolver.release();
        QTest::qWait(50);
        QCOMPARE(checked.size(), 0);
        QVERIFY(store.history("kqab.test").isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestWatchChecker)
#include "tst_watchchecker.moc"

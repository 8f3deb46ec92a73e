// domfalke-cli --watch end to end: dnsmasq for DNS, the scripted RDAP server for the registry, a watch list of the
// test's own.
#include "clirun.h"
#include "dnsmasqprocess.h"
#include "ownloopback.h"
#include "rdaptestserver.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

RdapTestServer::Answer domainAnswer(const QString &name, const QStringList &statuses)
{
    const QJsonObject object{
        {"objectClassName", "domain"},
        {"ldhName", name},
        {"status", QJsonArray::fromStringList(statuses)},
        {"events", QJsonArray{QJsonObject{{"eventAction", "expiration"}, {"eventDate", "2026-12-01T00:00:00Z"}}}}};
    return {200, QJsonDocument(object).toJson(QJsonDocument::Compact), {{"Content-Type", "application/rdap+json"}}};
}

} // namespace

class TestWatchCli : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (DnsmasqProcess::program().isEmpty())
            QSKIP("dnsmasq is not installed");
        QVERIFY(m_folder.isValid());
        const QString bootstrap = m_registry.writeBootstrap(m_folder.path());
        QVERIFY(!bootstrap.isEmpty());
        m_env = cleanCliEnvironment();
        m_env.insert("DOMFALKE_RDAP_BOOTSTRAP", bootstrap);
        m_env.insert("XDG_CACHE_HOME", m_folder.filePath("cache"));
        m_env.insert("DOMFALKE_WATCH_FILE", m_folder.filePath("watch.sqlite"));
    }

    // active -> pending delete -> gone from the registry and from DNS: free, exit status 4 once, then 0.
    void overTime()
    {
        QString error;
        QVERIFY2(m_dns.start({"--host-record=kqab.test,192.0.2.7", "--host-record=kqstay.test,192.0.2.8",
                              "--local=/test/"},
                             &error),
                 qPrintable(error));
        m_registry.script("/domain/kqab.test", {domainAnswer("kqab.test", {"active"}),
                                                domainAnswer("kqab.test", {"pending delete"}),
                                                RdapTestServer::Answer::notFound()});
        m_registry.script("/domain/kqstay.test", {domainAnswer("kqstay.test", {"active"})});

        CliResult added = runCli({"--watch", "add", "www.kqab.test", "KQSTAY.test."}, m_env);
        QCOMPARE(added.exitCode, 0);
        CliResult listed = runCli({"--watch", "list", "--format", "csv"}, m_env);
        QCOMPARE(listed.out, "host,state,status,expires,checked\nkqab.test,unknown,,,\nkqstay.test,unknown,,,\n");

        const QStringList check{"--watch", "check", "--format", "ndjson", "--server", m_dns.server()};
        CliResult first = runCli(check, m_env);
        QCOMPARE(first.exitCode, 0);
        QVERIFY2(first.out.startsWith("{\"checked\":\"20"), qPrintable(first.out));
        QVERIFY(first.out.contains(
            R"("expires":"2026-12-01","host":"kqab.test","state":"registered","status":["active"]})"));

        CliResult second = runCli(check, m_env);
        QCOMPARE(second.exitCode, 0);
        QVERIFY(second.out.contains(R"("host":"kqab.test","state":"expiring","status":["pending delete"]})"));

        // Deleted: the registry answers 404 and the zone drops the name.
        m_dns.stop();
        QVERIFY(m_dns.start({"--host-record=kqstay.test,192.0.2.8", "--local=/test/"}, &error));
        CliResult third = runCli({"--watch", "check", "--server", m_dns.server()}, m_env);
        QCOMPARE(third.exitCode, 4);
        const QStringList rows = third.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(rows.size(), 2);
        QVERIFY(rows.at(0).startsWith("kqab.test\tfree\t\t\t20"));
        QVERIFY(rows.at(1).startsWith("KQSTAY.test\tregistered\tactive\t2026-12-01\t20"));

        CliResult fourth = runCli({"--watch", "check", "--server", m_dns.server()}, m_env);
        QCOMPARE(fourth.exitCode, 0);
        QVERIFY(fourth.out.startsWith("kqab.test\tfree\t"));

        // A check without a usable registry answer says "unknown" and leaves the list as it was.
        m_registry.script("/domain/kqab.test", {RdapTestServer::Answer::withStatus(400)});
        CliResult fifth = runCli({"--watch", "check", "--server", m_dns.server()}, m_env);
        QCOMPARE(fifth.exitCode, 0);
        QVERIFY(fifth.out.startsWith("kqab.test\tunknown\t\t\t20"));
        QVERIFY(runCli({"--watch", "list"}, m_env).out.startsWith("kqab.test\tfree\t"));

        CliResult removed = runCli({"--watch", "remove", "kqab.test", "kqstay.test"}, m_env);
        QCOMPARE(removed.exitCode, 0);
        QCOMPARE(runCli({"--watch", "list", "--format", "json"}, m_env).out, "[]\n");
    }

    void refused_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("no action") << QStringList{"--watch"} << "braucht einen Wert";
        QTest::newRow("unknown action") << QStringList{"--watch", "watch"} << "keines von add, remove, list, check";
        QTest::newRow("add without names") << QStringList{"--watch", "add"} << "mindestens ein Domainname";
        QTest::newRow("list with names") << QStringList{"--watch", "list", "kqab.de"} << "nimmt keine Namen";
        QTest::newRow("no domain") << QStringList{"--watch", "add", "kqab.de", "kqab"} << "'kqab' ist kein Domainname";
        QTest::newRow("with a names list") << QStringList{"--watch", "check", "--names", "-"} << "schließen sich aus";
    }

    void refused()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const CliResult result = runCli(args, m_env);
        QCOMPARE(result.exitCode, 2);
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
        // Nothing was added, not even the good name before the bad one.
        QCOMPARE(runCli({"--watch", "list"}, m_env).out, "");
    }

private:
    QTemporaryDir m_folder;
    RdapTestServer m_registry{QHostAddress(kOwnLoopback)};
    DnsmasqProcess m_dns{kOwnLoopback};
    QProcessEnvironment m_env;
};

QTEST_GUILESS_MAIN(TestWatchCli)
#include "tst_watchcli.moc"

// The watch list's file: a row per change, nothing for an unknown check, schema migration, a damaged, foreign or
// newer file, and two processes writing at once.
#include "watchstore.h"

#include "clirun.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

WatchResult result(WatchState state, const QStringList &statuses = {}, const QDateTime &expires = {},
                   qint64 checkedAtSecs = 0)
{
    WatchResult r;
    r.state = state;
    r.statuses = statuses;
    r.expiresAt = expires;
    r.checkedAt = QDateTime::fromSecsSinceEpoch(1'800'000'000 + checkedAtSecs, Qt::UTC);
    return r;
}

const QDateTime kExpires(QDate(2027, 3, 1), QTime(0, 0), Qt::UTC);

// Runs SQL on a file of the test's own making, outside any store.
void runSql(const QString &file, const QStringList &statements)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fixture");
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery query(db);
        for (const QString &statement : statements)
            QVERIFY2(query.exec(statement), qPrintable(statement));
        db.close();
    }
    QSqlDatabase::removeDatabase("fixture");
}

} // namespace

class TestWatchStore : public QObject
{
    Q_OBJECT

private slots:
    // A sequence of checks and the history it leaves: a row per change of state, status values or expiration date,
    // none for a repeated or an unknown outcome.
    void history_data()
    {
        QTest::addColumn<QList<WatchResult>>("checks");
        QTest::addColumn<QStringList>("states");       // the history's states, oldest first
        QTest::addColumn<QList<bool>>("becameFree");   // per check
        QTest::addColumn<QList<bool>>("enteredExpiring");

        const WatchResult active = result(WatchState::Registered, {"active"}, kExpires, 0);
        QTest::newRow("unchanged checks")
            << QList<WatchResult>{active, result(WatchState::Registered, {"active"}, kExpires, 86400),
                                  result(WatchState::Registered, {"active"}, kExpires, 2 * 86400)}
            << QStringList{"registered"} << QList<bool>{false, false, false} << QList<bool>{false, false, false};
        QTest::newRow("unknown changes nothing")
            << QList<WatchResult>{active, result(WatchState::Unknown, {}, {}, 86400)} << QStringList{"registered"}
            << QList<bool>{false, false} << QList<bool>{false, false};
        QTest::newRow("renewed: new expiration date")
            << QList<WatchResult>{active, result(WatchState::Registered, {"active"}, kExpires.addYears(1), 86400)}
            << QStringList{"registered", "registered"} << QList<bool>{false, false} << QList<bool>{false, false};
        QTest::newRow("the way out")
            << QList<WatchResult>{active, result(WatchState::Expiring, {"pending delete"}, kExpires, 86400),
                                  result(WatchState::Expiring, {"redemption period"}, kExpires, 2 * 86400),
                                  result(WatchState::Unknown, {}, {}, 3 * 86400),
                                  result(WatchState::Free, {}, {}, 4 * 86400),
                                  result(WatchState::Free, {}, {}, 5 * 86400)}
            << QStringList{"registered", "expiring", "expiring", "free"}
            << QList<bool>{false, false, false, false, true, false}
            << QList<bool>{false, true, false, false, false, false};
        QTest::newRow("free when added: not became free")
            << QList<WatchResult>{result(WatchState::Free), result(WatchState::Registered, {"active"}, {}, 60)}
            << QStringList{"free", "registered"} << QList<bool>{false, false} << QList<bool>{false, false};
    }

    void history()
    {
        QFETCH(QList<WatchResult>, checks);
        QFETCH(QList<bool>, becameFree);
        QFETCH(QList<bool>, enteredExpiring);
        QTemporaryDir dir;
        WatchStore store(dir.filePath("watch.sqlite"));
        QString error;
        QVERIFY2(store.open(&error), qPrintable(error));
        QVERIFY(store.add({"Kqab.de", "kqab.de"}));
        for (int i = 0; i < checks.size(); ++i) {
            const WatchStore::Recorded recorded = store.record("kqab.de", checks.at(i));
            QVERIFY(recorded.ok);
            QCOMPARE(recorded.becameFree, becameFree.at(i));
            QCOMPARE(recorded.enteredExpiring, enteredExpiring.at(i));
        }
        QStringList states;
        for (const WatchHistoryRow &row : store.history("kqab.de"))
            states << watchStateWord(row.result.state);
        QTEST(states, "states");

        // The name shows its newest known state, and when it was last checked with an answer.
        const std::optional<WatchEntry> entry = store.entry("kqab.de");
        QVERIFY(entry);
        QCOMPARE(entry->written, "Kqab.de");
        QCOMPARE(watchStateWord(entry->current.state), states.last());
        QDateTime lastAnswer;
        for (const WatchResult &check : checks)
            if (check.state != WatchState::Unknown)
                lastAnswer = check.checkedAt;
        QCOMPARE(entry->lastCheckedAt, lastAnswer);
        QCOMPARE(entry->marked, becameFree.contains(true) || enteredExpiring.contains(true));
    }

    void addRemoveAndReopen()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("sub/folder/watch.sqlite");
        {
            WatchStore store(file);
            QString error;
            QVERIFY2(store.open(&error), qPrintable(error));
            QVERIFY(store.add({"müller.de", "xn--mller-kva.de"}));
            QVERIFY(store.add({"kqab.com", "kqab.com"}));
            QVERIFY(store.add({"KQAB.com", "kqab.com"})); // already watched: stays as written first
            QVERIFY(store.record("kqab.com", result(WatchState::Registered, {"active"}, kExpires)).ok);
            QVERIFY(store.remove("xn--mller-kva.de"));
            QVERIFY(store.remove("never.de"));
            // A name removed meanwhile (by the other program) is not recorded, and that is no failure.
            QVERIFY(store.record("xn--mller-kva.de", result(WatchState::Free)).ok);
        }
        WatchStore again(file);
        QString error;
        QVERIFY(again.open(&error));
        QVERIFY(again.notice().isEmpty());
        const auto entries = again.entries();
        QVERIFY(entries);
        QCOMPARE(entries->size(), 1);
        QCOMPARE(entries->first().written, "kqab.com");
        QCOMPARE(entries->first().current.expiresAt, kExpires);
        QCOMPARE(entries->first().current.statuses, QStringList{"active"});
        QVERIFY(again.history("xn--mller-kva.de").isEmpty());
    }

    // A file of the first schema: its names and history survive, and it gains what the second added.
    void olderSchemaMigrated()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("watch.sqlite");
        runSql(file, {"CREATE TABLE names (id INTEGER PRIMARY KEY, ace TEXT NOT NULL UNIQUE, written TEXT NOT NULL,"
                      " added_at INTEGER NOT NULL, last_checked_at INTEGER, marked INTEGER NOT NULL DEFAULT 0)",
                      "CREATE TABLE history (id INTEGER PRIMARY KEY, name_id INTEGER NOT NULL REFERENCES names(id) ON "
                      "DELETE CASCADE, state TEXT NOT NULL, statuses TEXT NOT NULL, expires_at INTEGER, dns_only "
                      "INTEGER NOT NULL, since INTEGER NOT NULL)",
                      "INSERT INTO names VALUES (1, 'kqab.de', 'kqab.de', 1700000000000, 1700000500000, 0)",
                      "INSERT INTO history VALUES (1, 1, 'registered', 'active', NULL, 0, 1700000000000)",
                      QString("PRAGMA application_id = %1").arg(WatchStore::kApplicationId), "PRAGMA user_version = 1"});
        WatchStore store(file);
        QString error;
        QVERIFY2(store.open(&error), qPrintable(error));
        QVERIFY(store.notice().isEmpty());
        const QList<WatchHistoryRow> rows = store.history("kqab.de");
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().result.statuses, QStringList{"active"});
        QCOMPARE(rows.first().lastSeenAt, rows.first().since);
        // The migrated file records as a new one does.
        QVERIFY(store.record("kqab.de", result(WatchState::Registered, {"active"})).ok);
        QCOMPARE(store.history("kqab.de").size(), 1);
        QVERIFY(store.history("kqab.de").first().lastSeenAt > rows.first().lastSeenAt);
    }

    void damagedOrForeignMovedAside_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: a database of another program
        QTest::newRow("not a database") << QByteArray("Das ist keine Datenbank, nur Text.\n").repeated(200);
        QTest::newRow("database header, garbage after")
            << QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\xa5');
        QTest::newRow("another program's database") << QByteArray();
    }

    void damagedOrForeignMovedAside()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString file = dir.filePath("watch.sqlite");
        if (content.isEmpty()) {
            runSql(file, {"CREATE TABLE photos (id INTEGER PRIMARY KEY, path TEXT)",
                          "INSERT INTO photos VALUES (1, 'urlaub.jpg')"});
        } else {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(content);
        }
        const QByteArray before = [&] {
            QFile in(file);
            return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
        }();

        WatchStore store(file);
        QString error;
        QVERIFY2(store.open(&error), qPrintable(error));
        QVERIFY(store.notice().contains("beiseitegelegt"));
        const QStringList aside = QDir(dir.path()).entryList({"watch.sqlite.beschädigt-*"});
        QCOMPARE(aside.size(), 1);
        QVERIFY(aside.first().startsWith("watch.sqlite.beschädigt-" + QDate::currentDate().toString(Qt::ISODate)));
        QVERIFY(store.notice().contains(aside.first()));
        // Nothing of the old file is lost: it lies there byte for byte.
        QFile kept(dir.filePath(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), before);
        // The new list works.
        QVERIFY(store.add({"kqab.de", "kqab.de"}));
        QCOMPARE(store.entries()->size(), 1);
    }

    // A file a newer program wrote is neither changed nor moved.
    void newerSchemaLeftAlone()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("watch.sqlite");
        runSql(file, {"CREATE TABLE names (id INTEGER PRIMARY KEY, ace TEXT)",
                      QString("PRAGMA application_id = %1").arg(WatchStore::kApplicationId),
                      QString("PRAGMA user_version = %1").arg(WatchStore::kSchemaVersion + 1)});
        WatchStore store(file);
        QString error;
        QVERIFY(!store.open(&error));
        QVERIFY(error.contains("neueren Version"));
        QVERIFY(QDir(dir.path()).entryList({"*beschädigt*"}).isEmpty());
        QVERIFY(QFile::exists(file));
    }

    // The window's store records checks while domfalke-cli processes add names: every change of both arrives.
    void twoProcessesAtOnce()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("watch.sqlite");
        WatchStore store(file);
        QString error;
        QVERIFY2(store.open(&error), qPrintable(error));
        for (int i = 0; i < 20; ++i)
            QVERIFY(store.add({QString("mine%1.de").arg(i), QString("mine%1.de").arg(i)}));

        QProcessEnvironment env = cleanCliEnvironment();
        env.insert("DOMFALKE_WATCH_FILE", file);
        QList<QProcess *> processes;
        for (int p = 0; p < 2; ++p) {
            QStringList args{"--watch", "add"};
            for (int i = 0; i < 100; ++i)
                args << QString("cli%1-%2.com").arg(p).arg(i);
            // Each name its own transaction: the processes and this store take turns for the write lock many times.
            for (int chunk = 0; chunk < 4; ++chunk) {
                auto *process = new QProcess(this);
                process->setProcessEnvironment(env);
                process->start(DOMFALKE_CLI, QStringList{"--watch", "add"} + args.mid(2 + chunk * 25, 25));
                processes << process;
            }
        }
        int recorded = 0;
        for (int round = 0; round < 10; ++round) {
            for (int i = 0; i < 20; ++i) {
                const WatchState state = round % 2 ? WatchState::Expiring : WatchState::Registered;
                if (store.record(QString("mine%1.de").arg(i), result(state, {}, {}, round * 60 + i)).ok)
                    ++recorded;
            }
        }
        for (QProcess *process : processes) {
            QVERIFY(process->waitForFinished(60000));
            QCOMPARE(process->exitCode(), 0);
            QVERIFY2(process->readAllStandardError().isEmpty(), "no message from domfalke-cli");
        }
        qDeleteAll(processes);
        QCOMPARE(recorded, 200);
        const auto entries = store.entries();
        QVERIFY(entries);
        QCOMPARE(entries->size(), 220);
        QCOMPARE(store.history("mine7.de").size(), 10);
    }
};

QTEST_GUILESS_MAIN(TestWatchStore)
#include "tst_watchstore.moc"

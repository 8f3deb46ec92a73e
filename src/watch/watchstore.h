#pragma once

#include "watchstate.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class QSqlDatabase;

// One watched name as the store holds it, with its newest known state.
struct WatchEntry
{
    QString written;
    QString ace;
    QDateTime addedAt;
    // The last check that gave an answer; invalid before the first one.
    QDateTime lastCheckedAt;
    // The newest state (Unknown before any answer), since when it holds, and its status values and expiration date.
    WatchResult current;
    QDateTime since;
    // The name became free or entered "expiring" and nobody has seen the list since.
    bool marked = false;
};

// One row of a name's history: a state, from its first check (since) to the last check that still saw it.
struct WatchHistoryRow
{
    WatchResult result;
    QDateTime since;
    QDateTime lastSeenAt;
};

// The watch list on disk: one SQLite file, shared by the window and domfalke-cli, possibly open in both at once.
//
// - Tables: the names (as written and in ASCII form, when added, when last checked, whether marked) and their history,
//   a row per change of state, status values or expiration date (not per check). A check without a usable answer
//   changes nothing.
// - The file carries its application id and a schema version (PRAGMA user_version); an older version is migrated
//   step by step on open, a newer one is left alone and refused (a newer program wrote it).
// - WAL journal and a busy time-out, so that a second process waits for the other's transaction instead of failing;
//   every change is one transaction (BEGIN IMMEDIATE: the write lock first, so that two writers never deadlock).
// - A file that is no SQLite database, fails its integrity check or belongs to another program is moved aside as
//   "NAME.beschädigt-DATUM" (its journal files with it) and a new one is begun; notice() says so in German.
//
// Each store has a database connection of its own, named uniquely; use it in the thread that opened it.
class WatchStore final
{
    Q_DISABLE_COPY_MOVE(WatchStore)

public:
    static constexpr int kSchemaVersion = 2;
    // "DomW": marks the file as ours.
    static constexpr int kApplicationId = 0x446f6d57;
    static constexpr int kBusyTimeoutMs = 10000;

    // The programs' file: DOMFALKE_WATCH_FILE when set (tests), else "beobachtung.sqlite" in the window's
    // AppDataLocation, spelled out so that domfalke-cli (another application name) shares it.
    static QString programFileName();

    explicit WatchStore(const QString &fileName);
    ~WatchStore();

    // Opens (creating the file and its folder where needed). False and a German message when the store cannot be
    // used at all; a damaged file is no reason: it is moved aside, and notice() tells.
    bool open(QString *error);
    bool isOpen() const { return m_open; }
    QString fileName() const { return m_fileName; }
    // What happened on open that a person must learn (a file moved aside); empty when nothing.
    QString notice() const { return m_notice; }
    // The last failure of a change or query, in German.
    QString lastError() const { return m_lastError; }

    // Adds a name; a name already watched stays as it is. False on a failure of the store.
    bool add(const WatchName &name);
    // Removes a name and its history; true also when it was not watched. False on a failure of the store.
    bool remove(const QString &ace);
    bool contains(const QString &ace) const;

    // Every watched name, in the order added, with its newest state; std::nullopt on a failure of the store.
    std::optional<QList<WatchEntry>> entries() const;
    std::optional<WatchEntry> entry(const QString &ace) const;
    // A name's history, oldest first.
    QList<WatchHistoryRow> history(const QString &ace) const;

    // What recording a check did.
    struct Recorded
    {
        bool ok = false;       // stored (or nothing to store)
        bool changed = false;  // a new history row
        WatchState previous = WatchState::Unknown; // the state before, Unknown when there was none
        bool becameFree = false;      // free now, something else before
        bool enteredExpiring = false; // expiring now, something else before
    };
    // Records a check of a watched name: an Unknown result changes nothing; the same state as the newest history
    // row moves only its "last seen" and the name's "last checked"; anything else adds a history row. A name no
    // longer watched (removed meanwhile) is not recorded, and ok stays true.
    Recorded record(const QString &ace, const WatchResult &result);

    // Unmarks every name (the list has been seen).
    bool clearMarks();
    // The oldest "last checked" of all names, invalid when a name was never checked or none is watched.
    QDateTime oldestCheck() const;

private:
    QSqlDatabase database() const;
    bool openFile();
    // Checks the file: true when it is ours (or new and empty), false when it must be moved aside; *refusal set when
    // it must be left alone (newer schema, busy).
    bool inspect(QString *refusal);
    bool migrate();
    void close();
    QString moveAside();
    bool begin();
    bool commit();
    void rollback();
    bool fail(const QString &what, const class QSqlQuery &query);

    QString m_fileName;
    QString m_connection;
    bool m_open = false;
    QString m_notice;
    mutable QString m_lastError;
};

Q_DECLARE_METATYPE(WatchStore::Recorded)

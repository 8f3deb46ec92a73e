#include "watchstore.h"

#include "product.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

namespace {

QAtomicInteger<quint64> g_connections = 0;

// SQLite's result codes as the Qt driver reports them (nativeErrorCode).
const QString kBusy = QStringLiteral("5");
const QString kLocked = QStringLiteral("6");
const QString kCorrupt = QStringLiteral("11");
const QString kNotADatabase = QStringLiteral("26");

// The schema of version 1, then each step to the next version; the index is the version a step starts from.
const char *const kCreateVersion1[] = {
    "CREATE TABLE names (id INTEGER PRIMARY KEY, ace TEXT NOT NULL UNIQUE, written TEXT NOT NULL,"
    " added_at INTEGER NOT NULL, last_checked_at INTEGER, marked INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE history (id INTEGER PRIMARY KEY, name_id INTEGER NOT NULL REFERENCES names(id) ON DELETE CASCADE,"
    " state TEXT NOT NULL, statuses TEXT NOT NULL, expires_at INTEGER, dns_only INTEGER NOT NULL, since INTEGER NOT NULL)",
};
// Version 2: when each state was last seen, and the history found by name without a scan.
const char *const kToVersion2[] = {
    "ALTER TABLE history ADD COLUMN last_seen_at INTEGER",
    "UPDATE history SET last_seen_at = since",
    "CREATE INDEX history_by_name ON history (name_id, id)",
};

QVariant toMs(const QDateTime &time)
{
    return time.isValid() ? QVariant(time.toMSecsSinceEpoch()) : QVariant(QMetaType(QMetaType::LongLong));
}

QDateTime fromMs(const QVariant &value)
{
    return value.isNull() ? QDateTime() : QDateTime::fromMSecsSinceEpoch(value.toLongLong(), Qt::UTC);
}

// Never a null text: Qt binds a null QString as NULL.
QString joinStatuses(const QStringList &statuses)
{
    return statuses.isEmpty() ? QStringLiteral("") : statuses.join(QLatin1Char('\n'));
}

QStringList splitStatuses(const QString &text)
{
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The newest history row of every name, beside the name.
const QString kEntryQuery = QStringLiteral(
    "SELECT n.written, n.ace, n.added_at, n.last_checked_at, n.marked, h.state, h.statuses, h.expires_at, h.dns_only,"
    " h.since FROM names n LEFT JOIN history h ON h.id = (SELECT max(id) FROM history WHERE name_id = n.id)");

WatchEntry readEntry(const QSqlQuery &query)
{
    WatchEntry entry;
    entry.written = query.value(0).toString();
    entry.ace = query.value(1).toString();
    entry.addedAt = fromMs(query.value(2));
    entry.lastCheckedAt = fromMs(query.value(3));
    entry.marked = query.value(4).toInt() != 0;
    if (!query.value(5).isNull()) {
        entry.current.state = watchStateFromWord(query.value(5).toString()).value_or(WatchState::Unknown);
        entry.current.statuses = splitStatuses(query.value(6).toString());
        entry.current.expiresAt = fromMs(query.value(7));
        entry.current.dnsOnly = query.value(8).toInt() != 0;
        entry.current.checkedAt = entry.lastCheckedAt;
        entry.since = fromMs(query.value(9));
    }
    return entry;
}

} // namespace

QString WatchStore::programFileName()
{
    const QString variable = qEnvironmentVariable("DOMFALKE_WATCH_FILE");
    if (!variable.isEmpty())
        return variable;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(kOrganizationName + QLatin1Char('/') + kProductName + QStringLiteral("/beobachtung.sqlite"));
}

WatchStore::WatchStore(const QString &fileName)
    : m_fileName(fileName), m_connection(QStringLiteral("domfalke-watch-%1").arg(++g_connections))
{
}

WatchStore::~WatchStore()
{
    close();
}

QSqlDatabase WatchStore::database() const
{
    return QSqlDatabase::database(m_connection, false);
}

void WatchStore::close()
{
    if (QSqlDatabase::contains(m_connection)) {
        {
            QSqlDatabase db = database();
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connection);
    }
    m_open = false;
}

bool WatchStore::openFile()
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_fileName);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    if (!db.open()) {
        m_lastError = db.lastError().text();
        return false;
    }
    QSqlQuery query(db);
    query.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(kBusyTimeoutMs));
    query.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    return true;
}

bool WatchStore::open(QString *error)
{
    if (m_open)
        return true;
    const QFileInfo info(m_fileName);
    if (!QDir().mkpath(info.absolutePath())) {
        *error = QStringLiteral("Der Ordner der Beobachtungsliste „%1“ kann nicht angelegt werden.").arg(info.absolutePath());
        return false;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!openFile()) {
            close();
            *error = QStringLiteral("Die Beobachtungsliste „%1“ kann nicht geöffnet werden: %2").arg(m_fileName, m_lastError);
            return false;
        }
        QString refusal;
        if (inspect(&refusal)) {
            if (migrate()) {
                m_open = true;
                return true;
            }
            refusal = QStringLiteral("Die Beobachtungsliste „%1“ kann nicht eingerichtet werden: %2").arg(m_fileName, m_lastError);
        }
        if (!refusal.isEmpty() || attempt > 0) {
            close();
            *error = refusal.isEmpty() ? QStringLiteral("Die Beobachtungsliste „%1“ kann nicht neu begonnen werden.")
                                             .arg(m_fileName)
                                       : refusal;
            return false;
        }
        close();
        const QString aside = moveAside();
        if (aside.isEmpty()) {
            *error = QStringLiteral("Die Beobachtungsliste „%1“ ist beschädigt und kann nicht beiseitegelegt werden.")
                         .arg(m_fileName);
            return false;
        }
        m_notice = QStringLiteral("Die Beobachtungsliste war beschädigt oder keine Datei von Domfalke. Sie wurde als "
                                  "„%1“ beiseitegelegt, eine neue, leere Liste wurde begonnen.")
                       .arg(aside);
    }
    return false;
}

bool WatchStore::inspect(QString *refusal)
{
    QSqlQuery query(database());
    const auto damaged = [&query, refusal, this](const QString &) {
        const QString code = query.lastError().nativeErrorCode();
        if (code == kNotADatabase || code == kCorrupt)
            return false;
        // Busy, locked, unreadable: the file may be fine; it is left alone.
        *refusal = QStringLiteral("Die Beobachtungsliste „%1“ kann nicht gelesen werden: %2")
                       .arg(m_fileName, query.lastError().text());
        return false;
    };
    if (!query.exec(QStringLiteral("PRAGMA quick_check")) || !query.next())
        return damaged({});
    if (query.value(0).toString() != QLatin1String("ok"))
        return false;
    if (!query.exec(QStringLiteral("PRAGMA application_id")) || !query.next())
        return damaged({});
    const int applicationId = query.value(0).toInt();
    if (!query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !query.next())
        return damaged({});
    const int objects = query.value(0).toInt();
    if (applicationId == 0 && objects == 0)
        return true; // new
    if (applicationId != kApplicationId)
        return false; // another program's database
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        return damaged({});
    if (query.value(0).toInt() > kSchemaVersion) {
        *refusal = QStringLiteral("Die Beobachtungsliste „%1“ stammt von einer neueren Version von Domfalke und wird "
                                  "nicht verändert.")
                       .arg(m_fileName);
        return false;
    }
    return true;
}

bool WatchStore::migrate()
{
    QSqlDatabase db = database();
    QSqlQuery query(db);
    // WAL outside a transaction; a second process may set it at the same time, which is harmless.
    if (!query.exec(QStringLiteral("PRAGMA journal_mode = WAL")))
        return fail(QStringLiteral("WAL"), query);
    query.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
    if (!begin())
        return false;
    // Read again inside the write lock: another process may have set the file up meanwhile.
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next()) {
        rollback();
        return fail(QStringLiteral("version"), query);
    }
    int version = query.value(0).toInt();
    query.finish();
    const auto run = [&query](const auto &statements) {
        for (const char *statement : statements)
            if (!query.exec(QString::fromLatin1(statement)))
                return false;
        return true;
    };
    bool ok = true;
    if (version < 1) {
        ok = run(kCreateVersion1) && query.exec(QStringLiteral("PRAGMA application_id = %1").arg(kApplicationId));
        version = 1;
    }
    if (ok && version < 2) {
        ok = run(kToVersion2);
        version = 2;
    }
    if (ok)
        ok = query.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
    if (!ok) {
        fail(QStringLiteral("schema"), query);
        rollback();
        return false;
    }
    return commit();
}

QString WatchStore::moveAside()
{
    const QString stem = m_fileName + QStringLiteral(".beschädigt-") + QDate::currentDate().toString(Qt::ISODate);
    QString target = stem;
    for (int n = 2; QFile::exists(target); ++n)
        target = stem + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(m_fileName, target))
        return {};
    // The journal files belong to the file moved aside; left in place, they would be read into the new one.
    for (const QLatin1String suffix : {QLatin1String("-wal"), QLatin1String("-shm"), QLatin1String("-journal")})
        if (QFile::exists(m_fileName + suffix))
            QFile::rename(m_fileName + suffix, target + suffix);
    return target;
}

bool WatchStore::begin()
{
    QSqlQuery query(database());
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return fail(QStringLiteral("begin"), query);
    return true;
}

bool WatchStore::commit()
{
    QSqlQuery query(database());
    if (!query.exec(QStringLiteral("COMMIT"))) {
        fail(QStringLiteral("commit"), query);
        rollback();
        return false;
    }
    return true;
}

void WatchStore::rollback()
{
    QSqlQuery query(database());
    query.exec(QStringLiteral("ROLLBACK"));
}

bool WatchStore::fail(const QString &what, const QSqlQuery &query)
{
    m_lastError = QStringLiteral("Die Beobachtungsliste konnte nicht gelesen oder geschrieben werden (%1: %2).")
                      .arg(what, query.lastError().text());
    return false;
}

bool WatchStore::add(const WatchName &name)
{
    if (!m_open || !begin())
        return false;
    QSqlQuery query(database());
    query.prepare(QStringLiteral("INSERT OR IGNORE INTO names (ace, written, added_at) VALUES (?, ?, ?)"));
    query.addBindValue(name.ace);
    query.addBindValue(name.written);
    query.addBindValue(QDateTime::currentMSecsSinceEpoch());
    if (!query.exec()) {
        fail(QStringLiteral("add"), query);
        rollback();
        return false;
    }
    return commit();
}

bool WatchStore::remove(const QString &ace)
{
    if (!m_open || !begin())
        return false;
    QSqlQuery query(database());
    query.prepare(QStringLiteral("DELETE FROM names WHERE ace = ?"));
    query.addBindValue(ace);
    if (!query.exec()) {
        fail(QStringLiteral("remove"), query);
        rollback();
        return false;
    }
    return commit();
}

bool WatchStore::contains(const QString &ace) const
{
    return entry(ace).has_value();
}

std::optional<QList<WatchEntry>> WatchStore::entries() const
{
    if (!m_open)
        return std::nullopt;
    QSqlQuery query(database());
    query.setForwardOnly(true);
    if (!query.exec(kEntryQuery + QStringLiteral(" ORDER BY n.id"))) {
        const_cast<WatchStore *>(this)->fail(QStringLiteral("list"), query);
        return std::nullopt;
    }
    QList<WatchEntry> list;
    while (query.next())
        list.append(readEntry(query));
    return list;
}

std::optional<WatchEntry> WatchStore::entry(const QString &ace) const
{
    if (!m_open)
        return std::nullopt;
    QSqlQuery query(database());
    query.prepare(kEntryQuery + QStringLiteral(" WHERE n.ace = ?"));
    query.addBindValue(ace);
    if (!query.exec() || !query.next())
        return std::nullopt;
    return readEntry(query);
}

QList<WatchHistoryRow> WatchStore::history(const QString &ace) const
{
    QList<WatchHistoryRow> rows;
    if (!m_open)
        return rows;
    QSqlQuery query(database());
    query.prepare(QStringLiteral("SELECT h.state, h.statuses, h.expires_at, h.dns_only, h.since, h.last_seen_at FROM "
                                 "history h JOIN names n ON n.id = h.name_id WHERE n.ace = ? ORDER BY h.id"));
    query.addBindValue(ace);
    if (!query.exec())
        return rows;
    while (query.next()) {
        WatchHistoryRow row;
        row.result.state = watchStateFromWord(query.value(0).toString()).value_or(WatchState::Unknown);
        row.result.statuses = splitStatuses(query.value(1).toString());
        row.result.expiresAt = fromMs(query.value(2));
        row.result.dnsOnly = query.value(3).toInt() != 0;
        row.since = fromMs(query.value(4));
        row.lastSeenAt = fromMs(query.value(5));
        row.result.checkedAt = row.lastSeenAt;
        rows.append(row);
    }
    return rows;
}

WatchStore::Recorded WatchStore::record(const QString &ace, const WatchResult &result)
{
    Recorded recorded;
    if (!m_open)
        return recorded;
    if (result.state == WatchState::Unknown) {
        recorded.ok = true;
        return recorded;
    }
    if (!begin())
        return recorded;
    QSqlQuery query(database());
    const auto failed = [&](const QString &what) {
        fail(what, query);
        rollback();
        return Recorded{};
    };
    query.prepare(QStringLiteral("SELECT n.id, h.id, h.state, h.statuses, h.expires_at, h.dns_only FROM names n LEFT "
                                 "JOIN history h ON h.id = (SELECT max(id) FROM history WHERE name_id = n.id) "
                                 "WHERE n.ace = ?"));
    query.addBindValue(ace);
    if (!query.exec())
        return failed(QStringLiteral("record"));
    if (!query.next()) {
        rollback();
        recorded.ok = true; // no longer watched
        return recorded;
    }
    const qint64 nameId = query.value(0).toLongLong();
    const bool hasHistory = !query.value(1).isNull();
    const qint64 historyId = query.value(1).toLongLong();
    WatchResult previous;
    if (hasHistory) {
        previous.state = watchStateFromWord(query.value(2).toString()).value_or(WatchState::Unknown);
        previous.statuses = splitStatuses(query.value(3).toString());
        previous.expiresAt = fromMs(query.value(4));
        previous.dnsOnly = query.value(5).toInt() != 0;
    }
    query.finish();
    const QDateTime checkedAt = result.checkedAt.isValid() ? result.checkedAt : QDateTime::currentDateTimeUtc();
    recorded.previous = previous.state;

    if (hasHistory && previous.sameStateAs(result)) {
        query.prepare(QStringLiteral("UPDATE history SET last_seen_at = ? WHERE id = ?"));
        query.addBindValue(checkedAt.toMSecsSinceEpoch());
        query.addBindValue(historyId);
        if (!query.exec())
            return failed(QStringLiteral("record"));
    } else {
        query.prepare(QStringLiteral("INSERT INTO history (name_id, state, statuses, expires_at, dns_only, since, "
                                     "last_seen_at) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        query.addBindValue(nameId);
        query.addBindValue(watchStateWord(result.state));
        query.addBindValue(joinStatuses(result.statuses));
        query.addBindValue(toMs(result.expiresAt));
        query.addBindValue(result.dnsOnly ? 1 : 0);
        query.addBindValue(checkedAt.toMSecsSinceEpoch());
        query.addBindValue(checkedAt.toMSecsSinceEpoch());
        if (!query.exec())
            return failed(QStringLiteral("record"));
        recorded.changed = true;
        // Only a change from a known state counts: a name added while free did not "become" free.
        recorded.becameFree = hasHistory && result.state == WatchState::Free && previous.state != WatchState::Free;
        recorded.enteredExpiring =
            hasHistory && result.state == WatchState::Expiring && previous.state != WatchState::Expiring;
    }
    query.prepare(QStringLiteral("UPDATE names SET last_checked_at = ?, marked = marked OR ? WHERE id = ?"));
    query.addBindValue(checkedAt.toMSecsSinceEpoch());
    query.addBindValue(recorded.becameFree || recorded.enteredExpiring ? 1 : 0);
    query.addBindValue(nameId);
    if (!query.exec())
        return failed(QStringLiteral("record"));
    if (!commit())
        return Recorded{};
    recorded.ok = true;
    return recorded;
}

bool WatchStore::clearMarks()
{
    if (!m_open || !begin())
        return false;
    QSqlQuery query(database());
    if (!query.exec(QStringLiteral("UPDATE names SET marked = 0 WHERE marked != 0"))) {
        fail(QStringLiteral("marks"), query);
        rollback();
        return false;
    }
    return commit();
}

QDateTime WatchStore::oldestCheck() const
{
    if (!m_open)
        return {};
    QSqlQuery query(database());
    if (!query.exec(QStringLiteral("SELECT count(*), count(last_checked_at), min(last_checked_at) FROM names")) ||
        !query.next())
        return {};
    if (query.value(0).toLongLong() == 0 || query.value(0).toLongLong() != query.value(1).toLongLong())
        return {};
    return fromMs(query.value(2));
}

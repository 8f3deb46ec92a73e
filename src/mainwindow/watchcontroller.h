#pragma once

#include "registryanswer.h"
#include "registryclient.h"
#include "watchstore.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class BootstrapLoader;
class Resolver;
class WatchChecker;

// The window's watch list: the store (opened when the file exists or a name is first watched, so that a window that
// never watches writes nothing), the checks (at start for names last checked more than six hours ago, then every six
// hours, and on request), the registry details of a taken name, and the announcement of a name that became free or
// entered "expiring": a desktop notification where the desktop offers one, else announcement() for the notice line.
//
// A check never runs while the search's own registry check does (the busy guard, and yieldRegistry() when that
// begins); it goes through a registry client of its own with the client's budget per registry. No widget.
class WatchController final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WatchController)

public:
    using ResolverFactory = std::function<std::unique_ptr<Resolver>(QString *error)>;

    static constexpr qint64 kRecheckMs = 6 * 3600 * 1000;
    // How soon a check held back by the busy guard is tried again.
    static constexpr int kRetryMs = 60 * 1000;

    WatchController(ResolverFactory resolverFactory, QObject *parent = nullptr);
    ~WatchController() override;

    // Whether the search's registry check is running (then no watch check starts).
    void setBusyGuard(std::function<bool()> busy) { m_busy = std::move(busy); }
    // Tests: the file of the store, and the age after which a name is due.
    void setFileName(const QString &fileName) { m_fileName = fileName; }
    void setRecheckInterval(qint64 ms) { m_recheckMs = ms; }

    // At program start: opens an existing store, checks what is due, and starts the six-hourly timer.
    void start();
    // The store, opened (and created) on demand; nullptr after a message through problem().
    WatchStore *store();

    // Watches a name typed or taken from a result list ("www." and a trailing dot dropped); false after a message.
    bool watch(const QString &host);
    bool remove(const QStringList &aceNames);
    // Checks these names now (or as soon as the search's registry check is over).
    void checkNow(const QStringList &aceNames);
    // Checks every name last checked longer ago than the interval.
    void checkDue();
    // The search's registry check begins: a watch check in progress stops (its unsettled names stay as they were)
    // and is tried again later.
    void yieldRegistry();
    bool isChecking() const { return m_checker != nullptr; }

    // Asks the registry about a taken name; registrationAnswered follows.
    void lookUpRegistration(const QString &aceDomain);

    // The texts of an announcement.
    static QString becameFreeText(const QString &name);
    static QString enteredExpiringText(const QString &name, const QStringList &statuses);

signals:
    // Names were added, removed or checked (ace: one name; empty: any).
    void entryChanged(const QString &ace);
    void listChanged();
    void checkingChanged(bool checking);
    // A change for the notice line, when no desktop notification could show it.
    void announcement(const QString &text);
    // A German message for a message box: the store cannot be used, a damaged file was moved aside, a name refused.
    void problem(const QString &text);
    void registrationAnswered(const QString &aceDomain, const RegistryAnswer &answer);

private:
    void ensureRegistry();
    void startCheck();
    // A registry answer: the registration details asked for by lookUpRegistration.
    void onRegistryAnswer(RegistryClient::CheckId id, const RegistryAnswer &answer);
    void onNameChecked(const QString &ace, const WatchResult &result, const WatchStore::Recorded &recorded);
    void onCheckFinished();

    ResolverFactory m_resolverFactory;
    std::function<bool()> m_busy;
    QString m_fileName;
    qint64 m_recheckMs = kRecheckMs;
    std::unique_ptr<WatchStore> m_store;
    std::unique_ptr<BootstrapLoader> m_loader;
    std::unique_ptr<RegistryClient> m_registry;
    std::unique_ptr<Resolver> m_resolver;
    WatchChecker *m_checker = nullptr;
    QStringList m_queued;
    QTimer m_timer;
    QTimer m_retry;
    quint64 m_nextLookup;
    QHash<quint64, QString> m_lookups; // registry details asked, by check id
};

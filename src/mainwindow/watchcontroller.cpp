#include "watchcontroller.h"

#include "bootstraploader.h"
#include "desktopnotifier.h"
#include "registryclient.h"
#include "resolver.h"
#include "watchchecker.h"

#include <QFile>

namespace {

// Registry details are asked with ids of their own, apart from the checker's.
constexpr quint64 kLookupBase = quint64(0x5752) << 48;

const QString kNotificationTitle = QStringLiteral("Domfalke – Beobachtungsliste");

} // namespace

WatchController::WatchController(ResolverFactory resolverFactory, QObject *parent)
    : QObject(parent), m_resolverFactory(std::move(resolverFactory)), m_fileName(WatchStore::programFileName()),
      m_nextLookup(kLookupBase)
{
    m_timer.setInterval(int(std::min<qint64>(m_recheckMs, std::numeric_limits<int>::max())));
    connect(&m_timer, &QTimer::timeout, this, &WatchController::checkDue);
    m_retry.setSingleShot(true);
    m_retry.setInterval(kRetryMs);
    connect(&m_retry, &QTimer::timeout, this, &WatchController::startCheck);
}

WatchController::~WatchController()
{
    if (m_checker)
        m_checker->stop();
    delete m_checker;
    if (m_registry)
        m_registry->cancelAll();
    if (m_resolver)
        m_resolver->cancelAll();
}

void WatchController::start()
{
    m_timer.setInterval(int(std::min<qint64>(m_recheckMs, std::numeric_limits<int>::max())));
    m_timer.start();
    // No file, nothing watched: nothing to open, nothing written.
    if (QFile::exists(m_fileName))
        checkDue();
}

WatchStore *WatchController::store()
{
    if (m_store && m_store->isOpen())
        return m_store.get();
    m_store = std::make_unique<WatchStore>(m_fileName);
    QString error;
    if (!m_store->open(&error)) {
        m_store.reset();
        emit problem(error);
        return nullptr;
    }
    if (!m_store->notice().isEmpty())
        emit problem(m_store->notice());
    return m_store.get();
}

bool WatchController::watch(const QString &host)
{
    const std::optional<WatchName> name = watchNameFor(host);
    if (!name) {
        emit problem(QStringLiteral("„%1“ ist kein Domainname, der beobachtet werden kann.").arg(host));
        return false;
    }
    WatchStore *watchStore = store();
    if (!watchStore)
        return false;
    const bool known = watchStore->contains(name->ace);
    if (!watchStore->add(*name)) {
        emit problem(watchStore->lastError());
        return false;
    }
    emit listChanged();
    // A new name learns its state at once.
    if (!known)
        checkNow({name->ace});
    return true;
}

bool WatchController::remove(const QStringList &aceNames)
{
    WatchStore *watchStore = store();
    if (!watchStore)
        return false;
    for (const QString &ace : aceNames) {
        m_queued.removeAll(ace);
        if (!watchStore->remove(ace)) {
            emit problem(watchStore->lastError());
            emit listChanged();
            return false;
        }
    }
    emit listChanged();
    return true;
}

void WatchController::checkNow(const QStringList &aceNames)
{
    for (const QString &ace : aceNames)
        if (!m_queued.contains(ace))
            m_queued.append(ace);
    startCheck();
}

void WatchController::checkDue()
{
    WatchStore *watchStore = store();
    if (!watchStore)
        return;
    const std::optional<QList<WatchEntry>> entries = watchStore->entries();
    if (!entries)
        return;
    const QDateTime dueBefore = QDateTime::currentDateTimeUtc().addMSecs(-m_recheckMs);
    QStringList due;
    for (const WatchEntry &entry : *entries)
        if (!entry.lastCheckedAt.isValid() || entry.lastCheckedAt <= dueBefore)
            due.append(entry.ace);
    if (!due.isEmpty())
        checkNow(due);
}

void WatchController::yieldRegistry()
{
    if (!m_checker)
        return;
    // What is still out goes back to the queue; the registry's pending answers for it are dropped.
    m_checker->stop();
}

void WatchController::ensureRegistry()
{
    if (m_registry)
        return;
    m_registry = std::make_unique<RegistryClient>();
    m_loader = std::make_unique<BootstrapLoader>(BootstrapLoader::programOptions());
    m_loader->supply(m_registry.get());
    connect(m_registry.get(), &RegistryClient::checked, this, &WatchController::onRegistryAnswer);
    m_loader->start();
}

void WatchController::onRegistryAnswer(RegistryClient::CheckId id, const RegistryAnswer &answer)
{
    if (id < kLookupBase)
        return;
    const QString ace = m_lookups.take(id);
    if (!ace.isEmpty())
        emit registrationAnswered(ace, answer);
}

void WatchController::startCheck()
{
    if (m_checker || m_queued.isEmpty())
        return;
    if (m_busy && m_busy()) {
        m_retry.start();
        return;
    }
    WatchStore *watchStore = store();
    if (!watchStore)
        return;
    QString error;
    m_resolver = m_resolverFactory(&error);
    if (!m_resolver) {
        emit problem(error);
        m_retry.start();
        return;
    }
    ensureRegistry();
    m_checker = new WatchChecker(watchStore, m_resolver.get(), m_registry.get(), this);
    connect(m_checker, &WatchChecker::nameChecked, this, &WatchController::onNameChecked);
    connect(m_checker, &WatchChecker::finished, this, &WatchController::onCheckFinished, Qt::QueuedConnection);
    emit checkingChanged(true);
    m_checker->check(m_queued);
}

void WatchController::onNameChecked(const QString &ace, const WatchResult &, const WatchStore::Recorded &recorded)
{
    m_queued.removeAll(ace);
    if (!recorded.ok && m_store)
        emit problem(m_store->lastError());
    emit entryChanged(ace);
    if (!recorded.becameFree && !recorded.enteredExpiring)
        return;
    const std::optional<WatchEntry> entry = m_store ? m_store->entry(ace) : std::nullopt;
    const QString name = entry ? entry->written : ace;
    const QString text = recorded.becameFree ? becameFreeText(name)
                                             : enteredExpiringText(name, entry ? entry->current.statuses : QStringList());
    if (!NotifyDesktop(kNotificationTitle, text))
        emit announcement(text);
}

void WatchController::onCheckFinished()
{
    if (!m_checker)
        return;
    m_checker->deleteLater();
    m_checker = nullptr;
    if (m_resolver) {
        m_resolver->cancelAll();
        m_resolver.release()->deleteLater();
    }
    emit checkingChanged(false);
    emit listChanged();
    // Names left over (the search's registry check began, or names were added meanwhile) come later.
    if (!m_queued.isEmpty())
        m_retry.start();
}

void WatchController::lookUpRegistration(const QString &aceDomain)
{
    ensureRegistry();
    const quint64 id = m_nextLookup++;
    m_lookups.insert(id, aceDomain);
    m_registry->check(id, aceDomain);
}

QString WatchController::becameFreeText(const QString &name)
{
    return QStringLiteral("„%1“ ist frei geworden.").arg(name);
}

QString WatchController::enteredExpiringText(const QString &name, const QStringList &statuses)
{
    return QStringLiteral("„%1“ läuft aus (%2).").arg(name, statuses.join(QStringLiteral(", ")));
}

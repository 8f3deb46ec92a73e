#include "watchcommand.h"

#include "bootstraploader.h"
#include "caresresolver.h"
#include "idn.h"
#include "registryclient.h"
#include "watchchecker.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace {

QString dateText(const QDateTime &time)
{
    return time.isValid() ? time.toUTC().date().toString(Qt::ISODate) : QString();
}

QString timeText(const QDateTime &time)
{
    return time.isValid() ? time.toUTC().toString(Qt::ISODate) : QString();
}

QByteArray csvField(const QString &text)
{
    QByteArray field = text.toUtf8();
    if (!field.contains(',') && !field.contains('"') && !field.contains('\n'))
        return field;
    field.replace("\"", "\"\"");
    return '"' + field + '"';
}

} // namespace

bool parseWatchAction(const QString &word, WatchAction *action)
{
    static const std::pair<const char *, WatchAction> kWords[] = {
        {"add", WatchAction::Add}, {"remove", WatchAction::Remove}, {"list", WatchAction::List},
        {"check", WatchAction::Check}};
    for (const auto &[text, value] : kWords) {
        if (word == QLatin1String(text)) {
            *action = value;
            return true;
        }
    }
    return false;
}

QString watchArgumentsProblem(WatchAction action, const QStringList &names)
{
    const bool takesNames = action == WatchAction::Add || action == WatchAction::Remove;
    if (takesNames && names.isEmpty())
        return QStringLiteral("--watch %1: mindestens ein Domainname fehlt.")
            .arg(action == WatchAction::Add ? QStringLiteral("add") : QStringLiteral("remove"));
    if (!takesNames && !names.isEmpty())
        return QStringLiteral("--watch %1 nimmt keine Namen: '%2' ist zu viel.")
            .arg(action == WatchAction::List ? QStringLiteral("list") : QStringLiteral("check"), names.first());
    return {};
}

WatchCommand::WatchCommand(const CliOptions &options, FILE *out, FILE *err)
    : m_options(options), m_out(out), m_err(err)
{
}

WatchCommand::~WatchCommand() = default;

QByteArray WatchCommand::csvHeader()
{
    return "host,state,status,expires,checked";
}

QByteArray WatchCommand::row(CliOptions::Format format, const WatchEntry &entry)
{
    const WatchResult &current = entry.current;
    switch (format) {
    case CliOptions::Format::Text:
        return (entry.written + QLatin1Char('\t') + watchStateWord(current.state) + QLatin1Char('\t') +
                current.statuses.join(QStringLiteral(", ")) + QLatin1Char('\t') + dateText(current.expiresAt) +
                QLatin1Char('\t') + timeText(entry.lastCheckedAt))
            .toUtf8();
    case CliOptions::Format::Csv:
        return csvField(entry.ace) + ',' + csvField(watchStateWord(current.state)) + ',' +
               csvField(current.statuses.join(QStringLiteral(", "))) + ',' + csvField(dateText(current.expiresAt)) +
               ',' + csvField(timeText(entry.lastCheckedAt));
    case CliOptions::Format::Json:
    case CliOptions::Format::Ndjson: {
        QJsonObject object{{"host", entry.ace},
                           {"state", watchStateWord(current.state)},
                           {"status", QJsonArray::fromStringList(current.statuses)},
                           {"expires", current.expiresAt.isValid() ? QJsonValue(dateText(current.expiresAt))
                                                                   : QJsonValue(QJsonValue::Null)},
                           {"checked", entry.lastCheckedAt.isValid() ? QJsonValue(timeText(entry.lastCheckedAt))
                                                                     : QJsonValue(QJsonValue::Null)}};
        if (current.dnsOnly)
            object.insert("dnsOnly", true);
        if (isInternationalised(entry.ace))
            object.insert("unicode", toUnicodeHost(entry.ace));
        return QJsonDocument(object).toJson(QJsonDocument::Compact);
    }
    }
    return {};
}

void WatchCommand::printMessage(const QString &text)
{
    std::fputs((text + QLatin1Char('\n')).toUtf8().constData(), m_err);
    std::fflush(m_err);
}

void WatchCommand::printRows(const QList<WatchEntry> &entries)
{
    QByteArray text;
    const CliOptions::Format format = m_options.format;
    if (format == CliOptions::Format::Csv)
        text += csvHeader() + '\n';
    if (format == CliOptions::Format::Json)
        text += '[';
    bool first = true;
    for (const WatchEntry &entry : entries) {
        if (format == CliOptions::Format::Json)
            text += first ? "\n" : ",\n";
        text += row(format, entry);
        if (format != CliOptions::Format::Json)
            text += '\n';
        first = false;
    }
    if (format == CliOptions::Format::Json)
        text += first ? "]\n" : "\n]\n";
    std::fwrite(text.constData(), 1, size_t(text.size()), m_out);
    std::fflush(m_out);
}

int WatchCommand::run()
{
    WatchStore store(WatchStore::programFileName());
    QString error;
    if (!store.open(&error)) {
        printMessage(error);
        return ExitDnsSetupFailed;
    }
    if (!store.notice().isEmpty())
        printMessage(store.notice());

    switch (m_options.watch) {
    case WatchAction::None:
        return ExitCompleted;
    case WatchAction::Add:
    case WatchAction::Remove: {
        QList<WatchName> names;
        for (const QString &typed : std::as_const(m_options.watchNames)) {
            const std::optional<WatchName> name = watchNameFor(typed);
            if (!name) {
                printMessage(QStringLiteral("'%1' ist kein Domainname (zum Beispiel kqab.de).").arg(typed));
                return ExitRefused;
            }
            names.append(*name);
        }
        for (const WatchName &name : std::as_const(names)) {
            if (!(m_options.watch == WatchAction::Add ? store.add(name) : store.remove(name.ace))) {
                printMessage(store.lastError());
                return ExitDnsSetupFailed;
            }
        }
        return ExitCompleted;
    }
    case WatchAction::List: {
        const std::optional<QList<WatchEntry>> entries = store.entries();
        if (!entries) {
            printMessage(store.lastError());
            return ExitDnsSetupFailed;
        }
        printRows(*entries);
        return ExitCompleted;
    }
    case WatchAction::Check:
        return check(store);
    }
    return ExitCompleted;
}

int WatchCommand::check(WatchStore &store)
{
    const std::optional<QList<WatchEntry>> before = store.entries();
    if (!before) {
        printMessage(store.lastError());
        return ExitDnsSetupFailed;
    }
    QStringList names;
    for (const WatchEntry &entry : *before)
        names.append(entry.ace);

    int status = ExitCompleted;
    QSet<QString> unanswered;
    if (!names.isEmpty()) {
        QString error;
        std::unique_ptr<Resolver> resolver = CaresResolver::create({m_options.caresServers}, &error);
        if (!resolver) {
            printMessage(error);
            return ExitDnsSetupFailed;
        }
        RegistryClient registry;
        BootstrapLoader bootstrap(BootstrapLoader::programOptions());
        bootstrap.supply(&registry);
        QObject::connect(&bootstrap, &BootstrapLoader::warning, &bootstrap,
                         [this](const QString &text) { printMessage(text); });
        WatchChecker checker(&store, resolver.get(), &registry);
        bool storeFailed = false;
        QObject::connect(&checker, &WatchChecker::nameChecked, &checker,
                         [&](const QString &ace, const WatchResult &result, const WatchStore::Recorded &recorded) {
                             if (result.state == WatchState::Unknown)
                                 unanswered.insert(ace);
                             if (!recorded.ok && !storeFailed) {
                                 storeFailed = true;
                                 printMessage(store.lastError());
                             }
                             if (recorded.becameFree)
                                 status = ExitWatchedNameFree;
                         });
        QEventLoop loop;
        QObject::connect(&checker, &WatchChecker::finished, &loop, &QEventLoop::quit);
        bootstrap.start();
        checker.check(names);
        if (checker.isRunning())
            loop.exec();
        if (storeFailed && status == ExitCompleted)
            status = ExitDnsSetupFailed;
    }
    std::optional<QList<WatchEntry>> after = store.entries();
    if (!after) {
        printMessage(store.lastError());
        return ExitDnsSetupFailed;
    }
    // A name this check could not settle says so; its status values, expiration date and last check stay those of
    // the last check that could.
    for (WatchEntry &entry : *after)
        if (unanswered.contains(entry.ace))
            entry.current.state = WatchState::Unknown;
    printRows(*after);
    return status;
}

// The window at the end of a DNS search with the registry check on: how long from the end of the search to an enabled
// "Suche beginnen" (the slots the end of the search runs, the last batch of entries included), and to the event loop's
// next turn, when the user's click can land. The registry is a scripted RDAP server on loopback that the bootstrap
// names for .de; the check it starts goes on in the background.
//
//   bench_registryphase [PATTERN ...]   letters under .de, every name free (default: "kq??" "k???" "q????")
#include "mainwindow.h"
#include "messagebox.h"
#include "rdaptestserver.h"
#include "scriptedresolver.h"
#include "searchsession.h"
#include "settings.h"
#include "startinfodialogmodule.h"
#include "tldlist.h"
#include "version.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

struct Figures
{
    qint64 entries = 0;
    double enabledMs = -1;
    double loopMs = -1;
};

// Records when a control becomes enabled.
class EnabledClock final : public QObject
{
public:
    EnabledClock(QWidget *control, const QElapsedTimer &clock) : m_clock(clock) { control->installEventFilter(this); }
    double ms = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::EnabledChange && static_cast<QWidget *>(watched)->isEnabled() && m_clock.isValid())
            ms = double(m_clock.nsecsElapsed()) / 1e6;
        return false;
    }

private:
    const QElapsedTimer &m_clock;
};

Figures measure(const QString &pattern, bool check)
{
    Figures f;
    MainWindow window([](QString *) -> std::unique_ptr<Resolver> { return std::make_unique<ScriptedResolver>(); });
    window.setAutomaticRegistryCheck(check, false);
    window.load();
    window.findChild<QLineEdit *>(QStringLiteral("patternField"))->setText(pattern);
    auto *tlds = window.findChild<TldList *>(QStringLiteral("tldList"));
    for (int i = 0; i < tlds->count(); ++i)
        tlds->setTldSelected(i, tlds->item(i)->text() == QLatin1String(".de"));
    auto *start = window.findChild<QPushButton *>(QStringLiteral("startButton"));
    auto *session = window.findChild<SearchSession *>(QStringLiteral("SearchSession"));
    QApplication::processEvents();

    QElapsedTimer sinceEnd;
    // "Ende" is locked during the search and enabled with the rest of the inputs at its end.
    EnabledClock enabled(window.findChild<QPushButton *>(QStringLiteral("endButton")), sinceEnd);
    QEventLoop loop;
    // The phase leaves Searching before the window hears of the end: the clock starts there.
    QObject::connect(session, &SearchSession::phaseChanged, &loop, [&](SearchSession::Phase phase) {
        if (phase != SearchSession::Phase::Searching && !sinceEnd.isValid())
            sinceEnd.start();
    });
    // Connected after the window's own slot: it runs once the window has handled the end.
    QObject::connect(session, &SearchSession::searchFinished, &loop, [&] {
        if (start->isEnabled() && start->text() == QLatin1String("&Suche beginnen"))
            f.enabledMs = enabled.ms;
        QTimer::singleShot(0, &loop, [&] {
            f.loopMs = double(sinceEnd.nsecsElapsed()) / 1e6;
            loop.quit();
        });
    });
    start->click();
    loop.exec();
    const auto *free = window.findChild<QAbstractItemView *>(QStringLiteral("freeList"));
    f.entries = free->model()->rowCount();
    return f;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
    SaveUserSetting(kFirstRunNoticeKey, VersionText(1));
    setQuestionHandler([](const QString &) { return true; });

    RdapTestServer registry(QHostAddress(QStringLiteral("127.0.99.1")));
    if (!registry.isListening()) {
        std::fprintf(stderr, "no RDAP server on 127.0.99.1\n");
        return 1;
    }
    registry.setFallback(RdapTestServer::Answer::notFound());
    QFile bootstrap(folder.filePath(QStringLiteral("dns.json")));
    if (!bootstrap.open(QIODevice::WriteOnly))
        return 1;
    bootstrap.write(QStringLiteral(R"({"services":[[["de"],["%1"]]]})").arg(registry.baseUrl().toString()).toUtf8());
    bootstrap.close();
    qputenv("DOMFALKE_RDAP_BOOTSTRAP", bootstrap.fileName().toUtf8());
    qputenv("XDG_CACHE_HOME", folder.filePath(QStringLiteral("cache")).toUtf8());

    QStringList patterns = app.arguments().mid(1);
    if (patterns.isEmpty())
        patterns = {QStringLiteral("kq??"), QStringLiteral("k???"), QStringLiteral("q????")};
    std::printf("%-8s %-9s %10s %22s %22s\n", "pattern", "registry", "entries", "end to enabled (ms)",
                "end to event loop (ms)");
    for (const QString &pattern : patterns) {
        for (const bool check : {true, false}) {
            const Figures f = measure(pattern, check);
            std::printf("%-8s %-9s %10lld %22.2f %22.2f\n", qPrintable(pattern), check ? "on" : "off",
                        static_cast<long long>(f.entries), f.enabledMs, f.loopMs);
            std::fflush(stdout);
        }
    }
    return 0;
}

// The watch list's store and window at scale.
//
//   bench_watch store [NAMES]    a year of daily checks of NAMES watched names (default 1,000), states changing rarely:
//                                the file's size per name, the time per recorded check
//   bench_watch window [NAMES]   the list window over NAMES watched names (default 10,000), offscreen: resident memory
//                                before and after it is shown
//   bench_watch show             the list window over a few names and a registration dialog on the screen for ten
//                                seconds, for a look (xvfb-run -a, then import -window root)
#include "registrationdialog.h"
#include "residentmemory.h"
#include "resolver.h"
#include "watchcontroller.h"
#include "watchlistwindow.h"
#include "watchstore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

namespace {

const QDateTime kStart(QDate(2026, 1, 1), QTime(6, 0), Qt::UTC);

QString nameFor(int i)
{
    return QStringLiteral("kqbench%1.com").arg(i, 5, 10, QLatin1Char('0'));
}

// Day d's state of name i: registered all year, renewed once (a new expiration date) in its month; one name in ten
// goes into redemption period at day 300, pending delete at day 330 and is free from day 335.
WatchResult dailyResult(int i, int day)
{
    WatchResult result;
    result.checkedAt = kStart.addDays(day);
    const bool drops = i % 10 == 0;
    if (drops && day >= 335) {
        result.state = WatchState::Free;
        return result;
    }
    result.state = drops && day >= 300 ? WatchState::Expiring : WatchState::Registered;
    result.statuses = {drops && day >= 330   ? QStringLiteral("pending delete")
                       : drops && day >= 300 ? QStringLiteral("redemption period")
                                             : QStringLiteral("client transfer prohibited")};
    const int renewal = 30 * (i % 12);
    result.expiresAt = QDateTime(QDate(2026, 1, 1).addDays(renewal), QTime(0, 0), Qt::UTC).addYears(day >= renewal ? 1 : 0);
    return result;
}

int benchStore(int names)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("watch.sqlite");
    qint64 changes = 0;
    double seconds = 0;
    {
        WatchStore store(file);
        QString error;
        if (!store.open(&error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        for (int i = 0; i < names; ++i)
            store.add({nameFor(i), nameFor(i)});
        QElapsedTimer clock;
        clock.start();
        for (int day = 0; day < 365; ++day)
            for (int i = 0; i < names; ++i)
                changes += store.record(nameFor(i), dailyResult(i, day)).changed ? 1 : 0;
        seconds = double(clock.nsecsElapsed()) / 1e9;
    }
    // What stays on disk once no process has the file open: the WAL is folded in and removed on close.
    const qint64 bytes = QFileInfo(file).size();
    std::printf("names %d, checks %d, history rows %lld, file %lld bytes = %.0f bytes per name; %.1f s, %.0f us per "
                "recorded check\n",
                names, names * 365, changes, bytes, double(bytes) / names, seconds, seconds * 1e6 / (names * 365.0));
    return 0;
}

int benchWindow(int argc, char **argv, int names)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("watch.sqlite");
    {
        WatchStore store(file);
        QString error;
        if (!store.open(&error))
            return 1;
        for (int i = 0; i < names; ++i) {
            store.add({nameFor(i), nameFor(i)});
            store.record(nameFor(i), dailyResult(i, 0));
        }
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QWidget dummy;
    dummy.show();
    QApplication::processEvents();
    const auto [peakBefore, before] = residentKb();
    WatchController controller([](QString *) { return std::unique_ptr<Resolver>(); });
    controller.setFileName(file);
    controller.setBusyGuard([] { return true; });
    QElapsedTimer clock;
    clock.start();
    WatchListWindow window(&controller);
    window.show();
    QApplication::processEvents();
    const qint64 shownMs = clock.elapsed();
    // Sorting by expiration date, as a person would.
    window.table()->sortByColumn(2, Qt::DescendingOrder);
    QApplication::processEvents();
    const auto [peakAfter, after] = residentKb();
    std::printf("names %d: resident %lld kB before the window, %lld kB with it (+%lld kB, %.0f bytes per name), peak "
                "%lld kB; read and shown in %lld ms\n",
                names, before, after, after - before, (after - before) * 1024.0 / names, peakAfter, shownMs);
    Q_UNUSED(peakBefore);
    return 0;
}

int show(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString file = dir.filePath("watch.sqlite");
    {
        WatchStore store(file);
        QString error;
        if (!store.open(&error))
            return 1;
        const QList<std::pair<int, int>> picks{{3, 0}, {10, 302}, {20, 331}, {30, 340}, {7, 0}};
        for (const auto &[i, day] : picks) {
            store.add({nameFor(i), nameFor(i)});
            store.record(nameFor(i), dailyResult(i, 0));
            store.record(nameFor(i), dailyResult(i, day));
        }
        store.add({QStringLiteral("müller-bäckerei.de"), QStringLiteral("xn--mller-bckerei-wib2h.de")});
    }
    WatchController controller([](QString *) { return std::unique_ptr<Resolver>(); });
    controller.setFileName(file);
    controller.setBusyGuard([] { return true; });
    WatchListWindow window(&controller);
    window.move(20, 20);
    window.show();
    RegistryAnswer answer;
    answer.kind = RegistryAnswer::Registered;
    answer.statuses = {QStringLiteral("client transfer prohibited"), QStringLiteral("server hold")};
    answer.registeredAt = QDateTime(QDate(2009, 4, 17), QTime(10, 0), Qt::UTC);
    answer.lastChangedAt = QDateTime(QDate(2026, 2, 3), QTime(10, 0), Qt::UTC);
    answer.registrar = QStringLiteral("Beispiel Registrar eG");
    answer.nameServers = {QStringLiteral("ns1.example.net"), QStringLiteral("ns2.example.net")};
    auto *dialog = new RegistrationDialog;
    dialog->showAnswer(QStringLiteral("kqab.de"), answer);
    dialog->move(460, 470);
    dialog->show();
    QTimer::singleShot(10000, &app, &QApplication::quit);
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("store");
    const int names = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 0;
    if (mode == QLatin1String("store"))
        return benchStore(names > 0 ? names : 1000);
    if (mode == QLatin1String("window"))
        return benchWindow(argc, argv, names > 0 ? names : 10000);
    if (mode == QLatin1String("show"))
        return show(argc, argv);
    std::fprintf(stderr, "usage: bench_watch store|window [NAMES] | show\n");
    return 2;
}

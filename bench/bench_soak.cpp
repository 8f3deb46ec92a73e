// A long search through the main window (offscreen): at least a million host names against a scripted resolver that
// answers at once, filed into the window's result lists. Measures entries per second, the longest stall of the event
// loop while filing (a 1 ms timer records the gaps between its ticks), the resident memory per filed entry, and how
// long the stop button takes to end the search.
//
//   bench_soak [ENTRIES]             stops once ENTRIES entries are in the lists (default 1,000,000)
//   bench_soak --run-only [ENTRIES]  the same search without the window, for comparison
//   bench_soak --idle [SECONDS]      the meter on an idle event loop: the stalls the machine itself causes
#include "mainwindow.h"
#include "messagebox.h"
#include "residentmemory.h"
#include "resultlistmodel.h"
#include "resultlistview.h"
#include "scriptedresolver.h"
#include "searchrun.h"
#include "settings.h"
#include "startinfodialogmodule.h"
#include "tldlist.h"
#include "version.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

// Gaps between the ticks of a 1 ms timer: the longest, how many exceeded 16 and 50 ms, and their distribution. A gap
// is work of ours or time the machine gave to other processes; --idle shows how much of the latter there is.
class StallMeter final : public QObject
{
public:
    StallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    }
    void start(std::function<qint64()> entries)
    {
        m_entries = std::move(entries);
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    void stop() { m_timer.stop(); }

    // The gap that this share of all gaps does not exceed (0.999: all but one in a thousand).
    qint64 percentile(double share) const
    {
        qint64 total = 0;
        for (const qint64 n : m_histogram)
            total += n;
        qint64 seen = 0;
        for (std::size_t ms = 0; ms < m_histogram.size(); ++ms) {
            seen += m_histogram[ms];
            if (double(seen) >= share * double(total))
                return qint64(ms);
        }
        return qint64(m_histogram.size()) - 1;
    }

    qint64 longestMs = 0;
    qint64 longestAtEntries = 0;
    int over16 = 0;
    int over50 = 0;

private:
    void tick()
    {
        const qint64 now = m_clock.elapsed();
        const qint64 gap = now - m_last;
        m_last = now;
        if (gap > longestMs) {
            longestMs = gap;
            longestAtEntries = m_entries();
        }
        ++m_histogram[std::size_t(qMin<qint64>(gap, qint64(m_histogram.size()) - 1))];
        over16 += gap > 16;
        over50 += gap > 50;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    std::array<qint64, 1001> m_histogram{}; // gaps by whole milliseconds, the last slot for 1 s and more
    std::function<qint64()> m_entries;
};

// Pattern "a?????" over letters, digits and the hyphen under .com: 37^5 = 69,343,957 host names, more than any run
// here files. Names whose first "?" (the fastest wheel) is a "z" do not exist (two attempts and the bare domain: a
// free entry), every other one has an address; the probes and bare domains do not exist, as with an honest resolver.
std::unique_ptr<ScriptedResolver> makeResolver(qint64 *lookups)
{
    auto resolver = std::make_unique<ScriptedResolver>();
    resolver->setRecording(false);
    resolver->setAnswer(QStringLiteral("www.az????.com"), LookupResult::NoSuchName);
    resolver->setAnswer(QStringLiteral("www.a?????.com"), LookupResult::Address, QStringLiteral("192.0.2.1"));
    QObject::connect(resolver.get(), &ScriptedResolver::lookupStarted, [lookups] { ++*lookups; });
    return resolver;
}

SearchRequest makeRequest()
{
    SearchRequest request;
    request.pattern = QStringLiteral("a?????");
    request.useLetters = request.useDigits = request.useHyphen = true;
    request.tlds = {QStringLiteral(".com")};
    return request;
}

struct Figures
{
    qint64 filed = 0;
    qint64 taken = 0;
    qint64 free = 0;
    qint64 lookups = 0;
    double seconds = 0;
    qint64 entriesAtStop = 0;
    qint64 stopLatencyMs = -1;
    qint64 rssBefore = 0;
    qint64 rssAt100k = -1;
    qint64 rssAfter = 0;
    qint64 peakAfter = 0;
    qint64 textBytes = 0;
    QList<double> batchMs; // sorted
    double clearMs = -1;
};

// Entries per batch in the filing-cost measurement: about what 100 ms of a fast search file.
constexpr int kBatch = 10000;

void print(const char *title, const Figures &f, const StallMeter &stalls)
{
    std::printf("%s\n", title);
    std::printf("  entries filed      %lld (taken %lld, free %lld), %lld lookups\n", f.filed, f.taken, f.free,
                f.lookups);
    std::printf("  time               %.2f s, %.0f entries per second\n", f.seconds, double(f.filed) / f.seconds);
    std::printf("  longest stall      %lld ms (at %lld entries); gaps over 16 ms: %d, over 50 ms: %d; 99.9%% of gaps "
                "at most %lld ms\n",
                stalls.longestMs, stalls.longestAtEntries, stalls.over16, stalls.over50, stalls.percentile(0.999));
    std::printf("  stop               at %lld entries, search ended %lld ms later, %lld entries filed after\n",
                f.entriesAtStop, f.stopLatencyMs, f.filed - f.entriesAtStop);
    std::printf("  resident memory    before %.1f MB, at 100,000 entries %.1f MB, after %.1f MB; peak %.1f MB\n",
                double(f.rssBefore) / 1024, double(f.rssAt100k) / 1024, double(f.rssAfter) / 1024,
                double(f.peakAfter) / 1024);
    if (f.filed > 100000 && f.rssAt100k > 0) {
        std::printf("  bytes per entry    %.0f (resident growth from 100,000 entries on)",
                    double(f.rssAfter - f.rssAt100k) * 1024 / double(f.filed - 100000));
        if (f.textBytes > 0)
            std::printf("; entry text alone (UTF-8) %.0f", double(f.textBytes) / double(f.filed));
        std::printf("\n");
    }
    if (!f.batchMs.isEmpty())
        std::printf("  a batch of %d more entries, filed and shown after the stop: median %.1f ms, slowest %.1f ms\n",
                    kBatch, f.batchMs.at(f.batchMs.size() / 2), f.batchMs.last());
    if (f.clearMs >= 0)
        std::printf("  the next search    empties the lists in %.1f ms\n", f.clearMs);
    std::fflush(stdout);
}

// The search run alone, entries counted and dropped: what the window adds is the difference.
Figures searchRunOnly(qint64 target, StallMeter &stalls)
{
    Figures f;
    f.rssBefore = residentKb().second;
    std::unique_ptr<ScriptedResolver> resolver = makeResolver(&f.lookups);
    SearchRun run(makeRequest(), resolver.get());
    QElapsedTimer stopClock;
    QObject::connect(&run, &SearchRun::hostFiled, &run, [&](const Verdict &verdict) {
        ++(verdict.list() == TakenList ? f.taken : f.free);
        if (++f.filed == 100000)
            f.rssAt100k = residentKb().second;
        if (f.filed == target) {
            f.entriesAtStop = f.filed;
            stopClock.start();
            run.requestStop();
        }
    });
    QObject::connect(&run, &SearchRun::finished, &run, [&] {
        f.stopLatencyMs = stopClock.isValid() ? stopClock.elapsed() : -1;
        QApplication::quit();
    });
    QElapsedTimer clock;
    stalls.start([&f] { return f.filed; });
    clock.start();
    run.start();
    QApplication::exec();
    stalls.stop();
    f.seconds = double(clock.nsecsElapsed()) / 1e9;
    std::tie(f.peakAfter, f.rssAfter) = residentKb();
    return f;
}

Figures throughWindow(qint64 target, StallMeter &stalls)
{
    Figures f;
    // A store of its own, with the first-run notice switched off, so that start-up does not wait for it.
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    SaveUserSetting(kFirstRunNoticeKey, VersionText(1));

    MainWindow window([&f](QString *) -> std::unique_ptr<Resolver> { return makeResolver(&f.lookups); });
    // Nothing leaves the machine: no registry is asked after the search.
    window.setAutomaticRegistryCheck(false, false);
    window.load();
    const SearchRequest request = makeRequest();
    window.findChild<QLineEdit *>(QStringLiteral("patternField"))->setText(request.pattern);
    for (const char *name : {"lettersBox", "digitsBox", "hyphenBox"})
        window.findChild<QCheckBox *>(QLatin1String(name))->setChecked(true);
    auto *tlds = window.findChild<TldList *>(QStringLiteral("tldList"));
    for (int i = 0; i < tlds->count(); ++i)
        tlds->setTldSelected(i, request.tlds.contains(tlds->item(i)->text()));
    auto *start = window.findChild<QPushButton *>(QStringLiteral("startButton"));
    // The window asks before a search of millions; the answer here is always yes.
    setQuestionHandler([](const QString &) { return true; });
    QApplication::processEvents();

    const std::array<QAbstractItemModel *, 2> models{
        window.findChild<QAbstractItemView *>(QStringLiteral("takenList"))->model(),
        window.findChild<QAbstractItemView *>(QStringLiteral("freeList"))->model()};
    const auto entries = [&models] { return qint64(models[0]->rowCount()) + models[1]->rowCount(); };

    f.rssBefore = residentKb().second;
    QElapsedTimer stopClock;
    // A loop of its own: quitting the application would close the window.
    QEventLoop loop;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const qint64 n = entries();
        if (f.rssAt100k < 0 && n >= 100000)
            f.rssAt100k = residentKb().second;
        if (n >= target && !stopClock.isValid()) {
            f.entriesAtStop = n;
            stopClock.start();
            start->click(); // "&Stop"
        }
        if (stopClock.isValid() && !window.searchActive()) {
            f.stopLatencyMs = stopClock.elapsed();
            watch.stop();
            loop.quit();
        }
    });

    QElapsedTimer clock;
    stalls.start(entries);
    clock.start();
    start->click();
    if (!window.searchActive())
        qFatal("the search did not start");
    watch.start();
    loop.exec();
    stalls.stop();
    f.seconds = double(clock.nsecsElapsed()) / 1e9;
    std::tie(f.peakAfter, f.rssAfter) = residentKb();
    f.taken = models[0]->rowCount();
    f.free = models[1]->rowCount();
    f.filed = f.taken + f.free;
    for (QAbstractItemModel *model : models) {
        for (int row = 0; row < model->rowCount(); ++row)
            f.textBytes += model->index(row, 0).data().toString().toUtf8().size();
    }

    // What one batch of filed entries costs the window once the list is long: the same steps as the window's own
    // filing (append, select the last entry, repaint), timed one by one.
    auto *model = qobject_cast<ResultListModel *>(models[0]);
    auto *view = window.findChild<ResultListView *>(QStringLiteral("takenList"));
    QList<Verdict> batch;
    for (int i = 0; i < kBatch; ++i) {
        Verdict taken;
        taken.host = taken.displayHost = QStringLiteral("www.b%1.com").arg(i, 4, 36, QLatin1Char('0'));
        taken.kind = VerdictKind::TakenAddress;
        taken.address = QStringLiteral("192.0.2.1");
        batch << taken;
    }
    // The selection the program makes would open the result menu when it does not come from the window itself.
    const QSignalBlocker quiet(view);
    for (int round = 0; round < 20; ++round) {
        QElapsedTimer timer;
        timer.start();
        model->append(batch);
        view->selectLast();
        window.repaint();
        f.batchMs.append(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(f.batchMs.begin(), f.batchMs.end());

    // The next search begins by emptying both lists.
    QElapsedTimer timer;
    timer.start();
    start->click();
    f.clearMs = double(timer.nsecsElapsed()) / 1e6;
    start->click(); // "&Stop"
    return f;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = QApplication::arguments().mid(1);
    const bool runOnly = args.removeAll(QStringLiteral("--run-only")) > 0;
    const bool idle = args.removeAll(QStringLiteral("--idle")) > 0;
    const qint64 target = args.isEmpty() ? 1000000 : args.first().toLongLong();

    StallMeter stalls;
    if (idle) {
        // The machine's own noise: the same meter on an event loop with nothing to do.
        const int seconds = args.isEmpty() ? 10 : args.first().toInt();
        stalls.start([] { return qint64(0); });
        QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
        QApplication::exec();
        std::printf(
            "Idle event loop, %d s:\n  longest stall      %lld ms; gaps over 16 ms: %d, over 50 ms: %d; 99.9%% of "
            "gaps at most %lld ms\n",
            seconds, stalls.longestMs, stalls.over16, stalls.over50, stalls.percentile(0.999));
    } else if (runOnly) {
        print("The search run alone (entries counted, not kept):", searchRunOnly(target, stalls), stalls);
    } else {
        print("Through the main window's result lists:", throughWindow(target, stalls), stalls);
    }
    return 0;
}

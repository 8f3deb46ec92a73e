// The main window under bad input, broken settings and help files, repeated starts and stops, and closing at
// awkward moments. The sanitizer build runs these too: a use after free or a leak fails it there.
#include "caresresolver.h"
#include "dnsresponder.h"
#include "hostname.h"
#include "mainwindow.h"
#include "opendocument.h"
#include "ownloopback.h"
#include "paths.h"
#include "recorders.h"
#include "resultmenu.h"
#include "scopedenvironment.h"
#include "scriptedresolver.h"
#include "settings.h"
#include "startinfodialog.h"
#include "startinfodialogmodule.h"
#include "statusbar.h"
#include "tldlist.h"
#include "version.h"
#include "windowharness.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

Q_DECLARE_METATYPE(MessageIcon)

namespace {

using Answer = ScriptedResolver::Answer;

const QString kHelpMissing = QStringLiteral("Die Online-Hilfe konnte leider nicht gefunden werden ...");

// Deletes what the window handed to deleteLater.
void processDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Turns the event loop until done() holds, for at most five seconds. In loops of hundreds of rounds, the 50 ms steps
// of QTRY_VERIFY would add up to minutes.
bool spinUntil(const std::function<bool()> &done)
{
    const QDeadlineTimer deadline(5000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents();
    }
    return true;
}

int openDescriptors()
{
    return int(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
}

// Answers the first-run notice from inside its modal loop, if it shows: ticks "never again" when asked, then OK.
class NoticeAnswerer final
{
    Q_DISABLE_COPY_MOVE(NoticeAnswerer)

public:
    explicit NoticeAnswerer(bool tick)
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this, tick] {
            auto *dialog = qobject_cast<StartInfoDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            ++shown;
            if (tick)
                dialog->findChild<QCheckBox *>(QStringLiteral("NeverShowAgainChk"))->setChecked(true);
            dialog->findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
        });
        m_timer.start();
    }

    int shown = 0;

private:
    QTimer m_timer;
};

} // namespace

class TestRobustness final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void pastedPattern_data();
    void pastedPattern();
    void malformedDnsServer_data();
    void malformedDnsServer();
    void brokenSettings_data();
    void brokenSettings();
    void brokenHelp_data();
    void brokenHelp();
    void helpVanishesBeforeOpening();
    void copyLongListDuringSearch();

    void startStopCycles();
    void startStopCyclesReleaseSockets();
    void closeDuringSearch_data();
    void closeDuringSearch();
    void closeDuringMessage_data();
    void closeDuringMessage();
    void closeDuringFirstRunNotice();

private:
    TemporarySettings m_settings;
    // Messages that no test waits for are recorded here instead of blocking the run in a modal box.
    MessageRecorder m_unexpected;
};

void TestRobustness::initTestCase()
{
    // The first-run notice is switched off for this version, so start-up never waits for it.
    SaveUserSetting(kFirstRunNoticeKey, VersionText(1));
    // The about dialog and the notice may outlive a window here; neither ends the test's application.
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestRobustness::cleanup()
{
    processDeferredDeletes();
    QVERIFY2(m_unexpected.messages.isEmpty(), qPrintable(m_unexpected.messages.value(0).text));
}

void TestRobustness::pastedPattern_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("field");     // the pattern field afterwards
    QTest::addColumn<QString>("message");   // the refusal, or empty when the search runs
    QTest::addColumn<QStringList>("taken"); // entries in the taken list when the search runs

    const QString letters(10000, QLatin1Char('a'));

    // A label may hold 63 characters: the field's 64 make only names too long, and the search is refused.
    QTest::newRow("10,000 letters") << letters << letters.left(64)
                                    << "Alle Namen dieses Musters sind länger als 63 Zeichen (ab Stelle 64)."
                                    << QStringList();
    QTest::newRow("63 letters") << letters.left(63) << letters.left(63) << QString() << QStringList();
    QTest::newRow("empty paste") << QString() << QString() << kTooShort << QStringList();
    QTest::newRow("only spaces") << QStringLiteral("     ") << QStringLiteral("     ") << kTooShort << QStringList();
    QTest::newRow("tab") << QStringLiteral("ab\tcd") << QStringLiteral("ab\tcd") << forbidden("\t") << QStringList();
    QTest::newRow("line break") << QStringLiteral("abc\r\ndef") << QStringLiteral("abc\r\ndef") << forbidden("\r")
                                << QStringList();
    QTest::newRow("NUL") << QStringLiteral("abc") + QChar(0) + QStringLiteral("def")
                         << QStringLiteral("abc") + QChar(0) + QStringLiteral("def") << forbidden(QString(QChar(0)))
                         << QStringList();
    QTest::newRow("Greek") << QStringLiteral("λόγος") << QStringLiteral("λόγος") << forbidden("λ") << QStringList();
    QTest::newRow("Cyrillic") << QStringLiteral("домен") << QStringLiteral("домен") << forbidden("д") << QStringList();
    QTest::newRow("emoji") << QStringLiteral("ab\U0001F600cd") << QStringLiteral("ab\U0001F600cd")
                           << forbidden("\U0001F600") << QStringList();
    const QString lone = QStringLiteral("ab") + QChar(0xD800) + QStringLiteral("cd");
    QTest::newRow("lone surrogate") << lone << lone << forbidden(QString(QChar(0xD800))) << QStringList();
    QTest::newRow("address with dots") << QStringLiteral("www.example.com") << QStringLiteral("www.example.com")
                                       << forbidden(".") << QStringList();
    QTest::newRow("10,000 characters, one of them bad")
        << QStringLiteral("abc_") + letters << (QStringLiteral("abc_") + letters).left(64) << forbidden("_")
        << QStringList();
}

void TestRobustness::pastedPattern()
{
    QFETCH(QString, pasted);
    QFETCH(QString, field);
    QFETCH(QString, message);
    QFETCH(QStringList, taken);

    WindowHarness h;
    h.window.load();
    MessageRecorder messages;
    h.pattern()->clear();
    QGuiApplication::clipboard()->setText(pasted);
    sendKey(h.pattern(), Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    QCOMPARE(h.pattern()->text(), field);
    QVERIFY(h.pattern()->text().size() <= 64);
    // Pasting into the full field changes nothing.
    if (field.size() == 64) {
        sendKey(h.pattern(), Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
        QCOMPARE(h.pattern()->text(), field);
    }

    h.startButton()->click();
    QVERIFY(h.waitForIdle());
    if (message.isEmpty()) {
        QVERIFY(messages.messages.isEmpty());
        QCOMPARE(h.entries(0), taken);
    } else {
        QCOMPARE(messages.messages.size(), 1);
        QCOMPARE(messages.messages.at(0).text, message);
        QCOMPARE(messages.messages.at(0).icon, message == kTooShort ? MessageIcon::Information : MessageIcon::Error);
        QVERIFY(h.lookups.isEmpty());
    }
    for (const QString &name : std::as_const(h.lookups))
        QVERIFY2(isValidHostName(name), qPrintable(name));
    QVERIFY(h.atRest());
}

void TestRobustness::malformedDnsServer_data()
{
    QTest::addColumn<QString>("value");   // "PORT" stands for a silent server on 127.0.0.1
    QTest::addColumn<QString>("culprit"); // what the message quotes; empty: the whole value

    // Every row names loopback, so that even a lenient reading would not send a query elsewhere.
    QTest::newRow("host name") << QStringLiteral("localhost") << QString();
    QTest::newRow("three numbers") << QStringLiteral("127.0.1") << QString();
    QTest::newRow("port 0") << QStringLiteral("127.0.0.1:0") << QString();
    QTest::newRow("port too large") << QStringLiteral("127.0.0.1:65536") << QString();
    QTest::newRow("port with letters") << QStringLiteral("127.0.0.1:53x") << QString();
    QTest::newRow("empty port") << QStringLiteral("127.0.0.1:") << QString();
    QTest::newRow("unclosed bracket") << QStringLiteral("[::1:53") << QString();
    QTest::newRow("space instead of comma") << QStringLiteral("127.0.0.1 127.0.0.2") << QString();
    QTest::newRow("trailing comma") << QStringLiteral("127.0.0.1,") << QString();
    QTest::newRow("good server, then a bad one")
        << QString::fromLatin1(kOwnLoopback) + QStringLiteral(":PORT,127.0.0.2:x") << QStringLiteral("127.0.0.2:x");
}

void TestRobustness::malformedDnsServer()
{
    QFETCH(QString, value);
    QFETCH(QString, culprit);
    if (culprit.isEmpty())
        culprit = value;

    // A server that would receive the queries if the bad part were skipped.
    DnsResponder server(kOwnLoopback, DnsResponder::Behaviour::Silent);
    QVERIFY(server.isListening());
    const ScopedEnvironment servers(kDnsServerVariable,
                                    value.replace(QLatin1String("PORT"), QString::number(server.port())).toUtf8());

    WindowHarness h(MainWindow::ResolverFactory{}); // the system's resolver, configured from the environment
    h.window.load();
    h.pattern()->setText(QStringLiteral("abc"));
    MessageRecorder messages;
    h.startButton()->click();

    QCOMPARE(messages.messages.size(), 1);
    QCOMPARE(messages.messages.at(0).icon, MessageIcon::Warning);
    const QString text = messages.messages.at(0).text;
    QVERIFY2(text.startsWith(QStringLiteral("Die Namensauflösung lässt sich nicht einrichten, daher kann die Suche "
                                            "nicht beginnen.")),
             qPrintable(text));
    QVERIFY2(text.contains(QLatin1String(kDnsServerVariable)) && text.contains(culprit), qPrintable(text));
    QVERIFY(h.atRest());
    QTest::qWait(50);
    QCOMPARE(server.queries(), 0);
    QCOMPARE(h.entries(FreeList), QStringList());
}

void TestRobustness::brokenSettings_data()
{
    QTest::addColumn<QString>("store"); // how the store is broken
    QTest::addColumn<bool>("shown");    // whether the notice shows at start-up

    QTest::newRow("intact, switched off for this version") << "intact" << false;
    QTest::newRow("garbage bytes") << "garbage" << true;
    // What the store can still read counts: the switch before the garbage keeps the notice off.
    QTest::newRow("switch, then garbage") << "switch in garbage" << false;
    QTest::newRow("stored value of a foreign type") << "variant" << true;
    QTest::newRow("10 MB value") << "huge" << true;
    QTest::newRow("folder in place of the file") << "folder" << true;
    QTest::newRow("folder below a regular file") << "under a file" << true;
    QTest::newRow("named pipe in place of the file") << "pipe" << true;
}

void TestRobustness::brokenSettings()
{
    QFETCH(QString, store);
    QFETCH(bool, shown);

    QTemporaryDir dir;
    QString folder = dir.path();
    const QString file = folder + QStringLiteral("/Quarkwerk Software/Domfalke.ini");
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/Quarkwerk Software")));
    const auto write = [&file](const QByteArray &bytes) {
        QFile out(file);
        return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
    };
    const QByteArray version = VersionText(1).toLatin1();
    QByteArray garbage;
    for (int i = 0; i < 4096; ++i)
        garbage.append(char((i * 7919 + 13) % 256));
    if (store == QLatin1String("intact"))
        QVERIFY(write("[Domfalke]\n_SID=" + version + "\n"));
    else if (store == QLatin1String("garbage"))
        QVERIFY(write(garbage));
    else if (store == QLatin1String("switch in garbage"))
        QVERIFY(write("[Domfalke]\n_SID=" + version + "\n" + garbage));
    else if (store == QLatin1String("variant"))
        QVERIFY(write("[Domfalke]\n_SID=@Variant(\\0\\0\\0\\x7f\\xff\\xff\\xff\\xff)\n"));
    else if (store == QLatin1String("huge"))
        QVERIFY(write("[Domfalke]\n_SID=" + QByteArray(10 * 1024 * 1024, '5') + "\n"));
    else if (store == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(file));
    else if (store == QLatin1String("pipe"))
        QCOMPARE(mkfifo(QFile::encodeName(file).constData(), 0600), 0); // opening it to read waits for a writer
    else if (store == QLatin1String("under a file")) {
        QVERIFY(write("not a folder"));
        folder = file; // the store's folder would lie inside this file
    }
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
    auto restore =
        qScopeGuard([this] { QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.folder()); });

    {
        // Ticking "never again" writes to the broken store, which must not hurt either.
        NoticeAnswerer answer(true);
        WindowHarness h;
        h.window.load();
        QCOMPARE(answer.shown, shown ? 1 : 0);
        QVERIFY(h.window.isVisible());
        QVERIFY(h.atRest());
    }
    // The store is as unusable as before, or holds the switch now; either way the next start comes up.
    NoticeAnswerer answer(false);
    WindowHarness h;
    h.window.load();
    QVERIFY(answer.shown <= 1);
    QVERIFY(h.window.isVisible());
}

void TestRobustness::brokenHelp_data()
{
    QTest::addColumn<QString>("hilfe"); // what stands at hilfe.htm: "", "file", "folder", "dangling link"
    QTest::addColumn<bool>("index");    // whether index.htm is there
    QTest::addColumn<QString>("opened");

    QTest::newRow("no help at all") << "" << false << "";
    QTest::newRow("hilfe.htm is a folder") << "folder" << false << "";
    QTest::newRow("hilfe.htm is a folder, index.htm there") << "folder" << true << "index.htm";
    QTest::newRow("hilfe.htm is a dangling link") << "dangling link" << false << "";
    QTest::newRow("hilfe.htm is a dangling link, index.htm there") << "dangling link" << true << "index.htm";
    QTest::newRow("hilfe.htm is empty") << "empty" << false << "hilfe.htm";
}

void TestRobustness::brokenHelp()
{
    QFETCH(QString, hilfe);
    QFETCH(bool, index);
    QFETCH(QString, opened);

    // This test has a program folder of its own (see CMakeLists.txt): what it puts there no one else sees.
    const QString hilfePath = AppFolder() + QStringLiteral("hilfe.htm");
    const QString indexPath = AppFolder() + QStringLiteral("index.htm");
    auto tidy = qScopeGuard([&] {
        QDir(hilfePath).removeRecursively();
        QFile::remove(hilfePath);
        QFile::remove(indexPath);
    });
    QVERIFY(!QFileInfo::exists(hilfePath) && !QFileInfo::exists(indexPath));
    if (hilfe == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(hilfePath));
    else if (hilfe == QLatin1String("dangling link"))
        QVERIFY(QFile::link(AppFolder() + QStringLiteral("gone.htm"), hilfePath));
    else if (hilfe == QLatin1String("empty"))
        QVERIFY(QFile(hilfePath).open(QIODevice::WriteOnly));
    if (index) {
        QFile file(indexPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<html></html>");
    }

    WindowHarness h;
    h.window.load();
    MessageRecorder messages;
    DocumentRecorder documents;
    h.helpButton()->click();
    if (opened.isEmpty()) {
        QVERIFY(documents.opened.isEmpty());
        QCOMPARE(messages.messages.size(), 1);
        QCOMPARE(messages.messages.at(0).icon, MessageIcon::Information);
        QCOMPARE(messages.messages.at(0).text, kHelpMissing);
    } else {
        QVERIFY(messages.messages.isEmpty());
        QCOMPARE(documents.opened.size(), 1);
        QCOMPARE(documents.opened.at(0).target, AppFolder() + opened);
    }
    QVERIFY(h.atRest());
}

void TestRobustness::helpVanishesBeforeOpening()
{
    const QString hilfePath = AppFolder() + QStringLiteral("hilfe.htm");
    auto tidy = qScopeGuard([&] { QFile::remove(hilfePath); });
    QVERIFY(QFile(hilfePath).open(QIODevice::WriteOnly));

    // The file is gone by the time the desktop would open it; the window neither remembers nor trusts it.
    QStringList targets;
    const DocumentOpener previous = setDocumentOpener([&](const QString &target, int) {
        targets << target;
        QFile::remove(target);
    });
    auto restore = qScopeGuard([&] { setDocumentOpener(previous); });
    MessageRecorder messages;
    WindowHarness h;
    h.window.load();
    h.helpButton()->click();
    QCOMPARE(targets, QStringList{hilfePath});
    QVERIFY(messages.messages.isEmpty());
    h.helpButton()->click();
    QCOMPARE(targets.size(), 1);
    QCOMPARE(messages.messages.size(), 1);
    QCOMPARE(messages.messages.at(0).text, kHelpMissing);
    QVERIFY(h.atRest());
}

void TestRobustness::copyLongListDuringSearch()
{
    // The first 26^3 = 17,576 host names (the last wheel, the slowest, still at "a") are taken and answer at once;
    // every later one hangs, so the search is still running.
    WindowHarness h([](ScriptedResolver &resolver) {
        resolver.setAnswer(QStringLiteral("www.a???a.com"), LookupResult::Address, QStringLiteral("192.0.2.7"));
        resolver.setAnswers(QStringLiteral("www.a????.com"), {Answer{LookupResult::NoSuchName, {}, -1}});
    });
    h.window.load();
    h.pattern()->setText(QStringLiteral("a????"));
    h.selectOnly({QStringLiteral(".com")});
    QuestionRecorder longSearch(true); // 456,976 names
    h.startButton()->click();
    QCOMPARE(longSearch.questions.size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(h.entries(0).size(), 26 * 26 * 26, 30000);
    QVERIFY(!h.idle());

    // The copy the menu makes while the search goes on holds exactly the entries shown. (Offscreen the clipboard
    // belongs to this process alone: a clipboard that another program holds open cannot be simulated here.)
    QAbstractItemView *taken = h.list(0);
    QTest::mouseClick(taken->viewport(), Qt::LeftButton, {}, taken->visualRect(taken->currentIndex()).center());
    h.find<QMenu>(QStringLiteral("resultMenu"))->close();
    h.find<QAction>(QStringLiteral("copyListAction"))->trigger();
    const QStringList shown = h.entries(0);
    QCOMPARE(QGuiApplication::clipboard()->text(), shown.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));

    h.startButton()->click();
    QVERIFY(h.waitForIdle());
    QCOMPARE(h.resolver->inFlight(), 0);
}

void TestRobustness::startStopCycles()
{
    // The probes and "www.aba.com" answer at once, every other host name hangs: every stop finds lookups in flight.
    WindowHarness h([](ScriptedResolver &resolver) {
        resolver.setAnswer(QStringLiteral("www.aba.com"), LookupResult::Address, QStringLiteral("192.0.2.1"));
        resolver.setAnswer(QStringLiteral("aba.com"), LookupResult::NoAddress);
        resolver.setAnswers(QStringLiteral("www.ab?.*"), {Answer{LookupResult::NoSuchName, {}, -1}});
        resolver.setAnswers(QStringLiteral("ab?.*"), {Answer{LookupResult::NoSuchName, {}, -1}});
    });
    h.window.load();
    h.pattern()->setText(QStringLiteral("ab?"));
    h.selectOnly({QStringLiteral(".com"), QStringLiteral(".de")});
    processDeferredDeletes();
    const qsizetype objects = h.window.findChildren<QObject *>().size();

    for (int cycle = 0; cycle < 200; ++cycle) {
        h.startButton()->click();
        QVERIFY(!h.idle());
        // Stop at different moments: before the run's first turn, once lookups are out, once an entry is shown (which
        // takes a batch of 100 ms, so only every tenth time).
        const bool shown = cycle % 10 == 9;
        if (shown)
            QVERIFY(spinUntil([&h] { return !h.entries(0).isEmpty(); }));
        else if (cycle % 2 == 1)
            QVERIFY(spinUntil([&h] { return h.resolver->inFlight() > 0; }));
        h.startButton()->click();
        QVERIFY(h.idle());
        QVERIFY(h.resolver);
        QCOMPARE(h.resolver->inFlight(), 0);
        QCOMPARE(h.statusBar()->panelText(StatusBar::Activity), QStringLiteral("Abbruch durch Anwender."));
        if (shown)
            QCOMPARE(h.entries(0), QStringList{QStringLiteral("www.aba.com [192.0.2.1]")});
    }
    processDeferredDeletes();
    QCOMPARE(h.resolversAlive, 0);
    QCOMPARE(h.window.findChildren<QObject *>().size(), objects);
    QVERIFY(h.atRest());
}

void TestRobustness::startStopCyclesReleaseSockets()
{
    // The real resolver against a server on loopback that never answers: every stop finds queries on the wire.
    DnsResponder server(kOwnLoopback, DnsResponder::Behaviour::Silent);
    QVERIFY(server.isListening());
    QPointer<CaresResolver> resolver;
    WindowHarness h([&](QString *error) -> std::unique_ptr<Resolver> {
        CaresResolver::Options options;
        options.servers = server.server();
        std::unique_ptr<CaresResolver> made = CaresResolver::create(options, error);
        resolver = made.get();
        return made;
    });
    MainWindow &window = h.window;
    window.load();
    QPushButton *start = h.startButton();
    h.pattern()->setText(QStringLiteral("ab?"));

    const auto cycle = [&] {
        const int before = server.queries();
        start->click();
        QVERIFY(window.searchActive());
        QVERIFY(spinUntil([&] { return server.queries() > before; }));
        QVERIFY(resolver && resolver->inFlight() > 0);
        start->click();
        QVERIFY(!window.searchActive());
        QVERIFY(resolver);
        QCOMPARE(resolver->inFlight(), 0);
        processDeferredDeletes();
    };
    // One cycle first: whatever the libraries open once and keep is not the window's.
    cycle();
    const int descriptors = openDescriptors();
    for (int i = 0; i < 200; ++i) {
        cycle();
        if (QTest::currentTestFailed())
            return;
    }
    QVERIFY(!resolver);
    QCOMPARE(openDescriptors(), descriptors);
}

void TestRobustness::closeDuringSearch_data()
{
    QTest::addColumn<QString>("moment");
    QTest::addColumn<bool>("destroy"); // delete the window instead of closing it

    for (const bool destroy : {false, true}) {
        const char *how = destroy ? "destroyed" : "closed";
        for (const char *moment :
             {"before the first turn", "probes out", "entries waiting to be shown", "entries shown, lookups out"})
            QTest::addRow("%s, %s", how, moment) << QString::fromLatin1(moment) << destroy;
    }
    // A run's receivers must not delete it during its signals, so the window is only closed there.
    QTest::newRow("closed inside the status text of the last lookup") << "inside a status text" << false;
}

void TestRobustness::closeDuringSearch()
{
    QFETCH(QString, moment);
    QFETCH(bool, destroy);

    // The probes and the bare domains hang until released (they exist); "www.abc.com" answers, the other www names
    // hang.
    auto h = std::make_unique<WindowHarness>([](ScriptedResolver &resolver) {
        resolver.setAnswers(QStringLiteral("*.invalid"), {Answer{LookupResult::NoSuchName, {}, -1}});
        resolver.setAnswer(QStringLiteral("www.abc.com"), LookupResult::Address, QStringLiteral("192.0.2.1"));
        resolver.setAnswers(QStringLiteral("abc.*"), {Answer{LookupResult::NoAddress, {}, -1}});
        resolver.setDefaultAnswer(Answer{LookupResult::NoSuchName, {}, -1});
    });
    h->window.load();
    h->pattern()->setText(QStringLiteral("abc"));
    if (moment.startsWith(QLatin1String("inside"))) {
        // While the run is still starting its lookups: a close from within one of its own signals.
        connect(h->statusBar(), &StatusBar::panelTextChanged, &h->window,
                [&h](StatusBar::Panel panel, const QString &text) {
                    if (panel == StatusBar::Activity && text.startsWith(QLatin1String("www.abc.org ")))
                        h->window.close();
                });
        h->startButton()->click();
        QTRY_VERIFY(h->idle());
        QVERIFY(!h->window.isVisible());
        QTest::qWait(20);
        QCOMPARE(h->statusBar()->panelText(StatusBar::Activity), QStringLiteral("Abbruch durch Anwender."));
        QVERIFY(h->entries(0).isEmpty() && h->entries(1).isEmpty());
        processDeferredDeletes();
        QCOMPARE(h->resolversAlive, 0);
        return;
    }
    h->startButton()->click();
    if (moment != QLatin1String("before the first turn"))
        QTRY_VERIFY(h->resolver && h->resolver->inFlight() > 0);
    if (moment.startsWith(QLatin1String("entries"))) {
        // The probe answers, "www.abc.com" is filed at once and reaches the list with the next batch.
        QVERIFY(h->resolver->release() > 0);
        // The released bare domains exist: their www names are asked in the same turn that files "www.abc.com".
        QTRY_COMPARE(h->lookups.count(QStringLiteral("www.abc.de")), 1);
        if (moment.startsWith(QLatin1String("entries shown")))
            QTRY_COMPARE(h->entries(0).size(), 1);
    }
    QVERIFY(!h->idle());
    QPointer<ScriptedResolver> resolver = h->resolver;

    if (destroy) {
        h.reset();
        processDeferredDeletes();
        QVERIFY(!resolver);
        return;
    }
    QVERIFY(h->window.close());
    QVERIFY(!h->window.isVisible());
    QVERIFY(h->idle());
    QCOMPARE(h->statusBar()->panelText(StatusBar::Activity), QStringLiteral("Abbruch durch Anwender."));
    // What was filed before the stop is in the list, nothing after it.
    QCOMPARE(h->entries(0).size(), moment.startsWith(QLatin1String("entries")) ? 1 : 0);
    QCOMPARE(resolver->inFlight(), 0);
    processDeferredDeletes();
    QVERIFY(!resolver);
    QCOMPARE(h->resolversAlive, 0);
}

void TestRobustness::closeDuringMessage_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("resolver");    // false: the resolver cannot be set up
    QTest::addColumn<MessageIcon>("icon"); // of the message during which the window closes

    // A running search shows no box (its notices stand in the window), so only these can be open.
    QTest::newRow("refusal") << "ab" << true << MessageIcon::Information;
    QTest::newRow("forbidden character") << "a.b" << true << MessageIcon::Error;
    QTest::newRow("no resolver") << "abc" << false << MessageIcon::Warning;
}

void TestRobustness::closeDuringMessage()
{
    QFETCH(QString, pattern);
    QFETCH(bool, resolver);
    QFETCH(MessageIcon, icon);

    QPointer<ScriptedResolver> made;
    WindowHarness h([&](QString *error) -> std::unique_ptr<Resolver> {
        if (!resolver) {
            *error = QStringLiteral("Kein Resolver.");
            return nullptr;
        }
        auto scripted = std::make_unique<ScriptedResolver>();
        made = scripted.get();
        return scripted;
    });
    MainWindow &window = h.window;
    window.load();
    h.pattern()->setText(pattern);

    MessageRecorder messages;
    // The message box is still open: the window may put off closing until it can, but must close.
    messages.onMessage = [&](const MessageRecorder::Message &) { window.close(); };
    h.startButton()->click();
    QTRY_COMPARE(messages.messages.size(), 1);
    QCOMPARE(messages.messages.at(0).icon, icon);
    QTRY_VERIFY(!window.isVisible());
    QVERIFY(!window.searchActive());
    if (made)
        QCOMPARE(made->inFlight(), 0);
    // Nothing is left to run: no further message, no search starting again.
    QTest::qWait(20);
    QCOMPARE(messages.messages.size(), 1);
    QVERIFY(!window.searchActive());
}

void TestRobustness::closeDuringFirstRunNotice()
{
    // The notice shows at this start, and the window is closed while it is open (as a session's end does).
    QTemporaryDir dir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    auto restore =
        qScopeGuard([this] { QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.folder()); });

    WindowHarness h;
    bool closed = false;
    QTimer closer;
    closer.setInterval(0);
    connect(&closer, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<StartInfoDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (!closed) {
            closed = h.window.close();
            return;
        }
        dialog->findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
    });
    closer.start();
    h.window.load();
    closer.stop();
    QVERIFY(closed);
    // Start-up does not bring the closed window back.
    QVERIFY(!h.window.isVisible());
    QVERIFY(!QApplication::activeModalWidget());
}

QTEST_MAIN(TestRobustness)
#include "tst_robustness.moc"

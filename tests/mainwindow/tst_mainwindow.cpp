#include "geometry.h"
#include "infoformfreeware.h"
#include "mainwindow.h"
#include "noticeline.h"
#include "recorders.h"
#include "resultlistmodel.h"
#include "resultmenu.h"
#include "scriptedresolver.h"
#include "settings.h"
#include "startinfodialogmodule.h"
#include "statusbar.h"
#include "tldlist.h"
#include "version.h"
#include "windowharness.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

Q_DECLARE_METATYPE(MessageIcon)

namespace {

using Answer = ScriptedResolver::Answer;

const QStringList kStartTlds{".com", ".de", ".net", ".org"};

void moveMouseOver(QWidget *widget)
{
    const QPoint local(widget->width() / 2, widget->height() / 2);
    QMouseEvent move(QEvent::MouseMove, local, widget->mapToGlobal(local), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

} // namespace

class TestMainWindow final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startUp();
    void layout_data();
    void layout();
    void wholeSearch();
    void requestFromControls_data();
    void requestFromControls();
    void refusals_data();
    void refusals();
    void longSearchAsksFirst_data();
    void longSearchAsksFirst();
    void stopDuringSearch();
    void closeDuringSearch();
    void notices_data();
    void notices();
    void noticeKeepsStopWithinReach();
    void patternFilter_data();
    void patternFilter();
    void countLine_data();
    void countLine();
    void countLinePace();
    void resultMenu();
    void menuTargets_data();
    void menuTargets();
    void entriesLeaveTheList_data();
    void entriesLeaveTheList();
    void saveList_data();
    void saveList();
    void saveListFails_data();
    void saveListFails();
    void copyAndSaveTakeWaitingEntries();
    void commandButtons();
    void enterOnFocusedControl_data();
    void enterOnFocusedControl();
    void accessibleNames_data();
    void accessibleNames();
    void accessibleLists();
    void tldToggles_data();
    void tldToggles();
    void animationAndBanner();

private:
    TemporarySettings m_settings;
};

void TestMainWindow::initTestCase()
{
    // The first-run notice is switched off for this version, so start-up never waits for it.
    QCOMPARE(VersionText(1), QStringLiteral("5.0.222"));
    SaveUserSetting(kFirstRunNoticeKey, VersionText(1));
}

void TestMainWindow::startUp()
{
    WindowHarness h;
    h.window.load();

    QCOMPARE(h.window.windowTitle(), QStringLiteral("Domfalke"));
    QVERIFY(h.window.isVisible());
    // Centred by its outer frame (offscreen windows have a frame of two pixels).
    const QRect frame = h.window.frameGeometry();
    QVERIFY(frame.size() != h.window.size());
    QCOMPARE(frame.topLeft(), centeredFramePosition(h.window.screen()->geometry(), frame.size()));
    QCOMPARE(h.window.minimumSize(), QSize(550, 367));
    QCOMPARE(h.window.maximumSize(), QSize(550, 367));
    QVERIFY(!(h.window.windowFlags() & Qt::WindowMaximizeButtonHint));

    QCOMPARE(h.pattern()->text(), QStringLiteral("micros?ft"));
    QCOMPARE(h.pattern()->maxLength(), 64);
    QList<bool> classes;
    for (int i = 0; i < 4; ++i)
        classes << h.classBox(i)->isChecked();
    QCOMPARE(classes, (QList<bool>{true, false, false, false}));
    QCOMPARE(h.classBox(3)->text(), QStringLiteral("Umlaute (ä, ö, ü, ß)"));
    QCOMPARE(h.startButton()->text(), QStringLiteral("&Suche beginnen"));
    QCOMPARE(h.statusBar()->panelText(StatusBar::HitCount), QStringLiteral("Keine Treffer"));
    QCOMPARE(h.statusBar()->panelText(StatusBar::Activity), QString());
    QCOMPARE(h.progress()->maximum(), 100);
    QCOMPARE(h.progress()->value(), 0);

    TldList *list = h.tlds();
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        shown << list->item(i)->text();
    QCOMPARE(shown, (QStringList{".ag", ".at", ".be", ".biz", ".cc", ".ch", ".co.uk", ".com", ".de", ".info", ".li",
                                 ".me.uk", ".net", ".org", ".org.uk", ".tv", ".ws"}));
    QCOMPARE(list->selectedTlds(), kStartTlds);
    QCOMPARE(list->currentRow(), 0);

    // Unfolded at the end of start-up; every movement over the list restarts the count of ten ticks.
    const int unfolded = 17 * 240 / 15;
    const int folded = 315 / 15;
    QCOMPARE(list->height(), unfolded);
    QVERIFY(h.find<QTimer>("tldFoldTimer")->isActive());
    for (int tick = 0; tick < 9; ++tick)
        list->tldCollapseTick();
    moveMouseOver(list->viewport());
    for (int tick = 0; tick < 9; ++tick)
        list->tldCollapseTick();
    QCOMPARE(list->height(), unfolded);
    list->tldCollapseTick();
    QCOMPARE(list->height(), folded);
    QVERIFY(!h.find<QTimer>("tldFoldTimer")->isActive());
    QCOMPARE(list->selectedTlds(), kStartTlds);
    QCOMPARE(list->pos(), QPoint(5940 / 15, 360 / 15));

    // The keyboard visits the inputs in this order, the pattern field first.
    QStringList tabOrder;
    QWidget *widget = h.pattern();
    do {
        if (widget->focusPolicy() & Qt::TabFocus)
            tabOrder << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != h.pattern());
    QCOMPARE(tabOrder, (QStringList{"patternField", "tldList", "allButton", "noneButton", "lettersBox", "digitsBox",
                                    "hyphenBox", "umlautsBox", "freeList", "takenList", "infoButton", "helpButton",
                                    "endButton", "startButton", "speedSlider", "prefixField"}));
}

void TestMainWindow::layout_data()
{
    QTest::addColumn<bool>("notice");
    QTest::newRow("as designed") << false;
    QTest::newRow("notice line shown") << true;
}

void TestMainWindow::layout()
{
    QFETCH(bool, notice);
    // A resolver that invents answers, for the notice line.
    WindowHarness h([](ScriptedResolver &resolver) {
        resolver.setDefaultAnswer(Answer{LookupResult::Address, "203.0.113.66", 0});
    });
    h.window.load();
    if (notice) {
        h.pattern()->setText(QStringLiteral("abc"));
        h.startButton()->click();
        QVERIFY(h.waitForIdle());
        QVERIFY(h.notice()->isVisible());
    }
    for (int tick = 0; tick < 10; ++tick)
        h.tlds()->tldCollapseTick();

    // Siblings never overlap, and every control lies inside its container.
    QList<QWidget *> containers{&h.window};
    for (const char *frame : {"resultFrame", "classFrame", "patternFrame", "animationFrame"})
        containers << h.find<QWidget>(frame);
    for (QWidget *container : containers) {
        QList<QWidget *> controls;
        for (QWidget *child : container->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (child->isVisible() && !child->isWindow())
                controls << child;
        }
        for (qsizetype i = 0; i < controls.size(); ++i) {
            const QRect rect = controls.at(i)->geometry();
            QVERIFY2(QRect(QPoint(0, 0), container->size()).contains(rect), qPrintable(controls.at(i)->objectName()));
            for (qsizetype j = i + 1; j < controls.size(); ++j) {
                const QSet<QString> pair{controls.at(i)->objectName(), controls.at(j)->objectName()};
                if (pair == QSet<QString>{"tldList", "patternFrame"})
                    continue; // designed to lie over the pattern's frame, checked against its controls below
                QVERIFY2(!rect.intersects(controls.at(j)->geometry()),
                         qPrintable(controls.at(i)->objectName() + " / " + controls.at(j)->objectName()));
            }
        }
    }
    // The domain list lies over a frame only where the frame has no control: right of the pattern field.
    const QRect list = h.tlds()->geometry();
    const QRect pattern(h.pattern()->mapTo(&h.window, QPoint(0, 0)), h.pattern()->size());
    QVERIFY(!list.intersects(pattern));
    for (int i = 4; i <= 5; ++i)
        QVERIFY(!list.intersects(QRect(h.button(i)->mapTo(&h.window, QPoint(0, 0)), h.button(i)->size())));
    QCOMPARE(h.statusBar()->geometry(), QRect(0, 350, 550, 17));

    // German captions are not cut off.
    auto fits = [](const QWidget *control, const QString &caption, int room) {
        QString shown = caption;
        shown.remove(QLatin1Char('&'));
        return QFontMetrics(control->font()).horizontalAdvance(shown) <= room;
    };
    for (QLabel *label : h.window.findChildren<QLabel *>(QRegularExpression("Label$")))
        QVERIFY2(fits(label, label->text(), label->width()), qPrintable(label->text()));
    for (QCheckBox *box : h.window.findChildren<QCheckBox *>())
        QVERIFY2(fits(box, box->text(), box->width() - 20), qPrintable(box->text()));
    for (QPushButton *button : h.window.findChildren<QPushButton *>())
        QVERIFY2(fits(button, button->text(), button->width() - 4), qPrintable(button->text()));
    for (QGroupBox *frame : h.window.findChildren<QGroupBox *>())
        QVERIFY2(fits(frame, frame->title(), frame->width() - 12), qPrintable(frame->title()));
}

void TestMainWindow::wholeSearch()
{
    // Every third host name is taken; the rest are free.
    auto taken = [](int letter, int tld) { return (letter + tld) % 3 == 0; };
    auto address = [](int letter) { return QStringLiteral("192.0.2.%1").arg(letter + 1); };
    auto host = [](int letter, const QString &tld) {
        return QStringLiteral("www.micros") + QChar(u'a' + letter) + QStringLiteral("ft") + tld;
    };
    WindowHarness h([&](ScriptedResolver &resolver) {
        for (int letter = 0; letter < 26; ++letter) {
            for (int tld = 0; tld < 4; ++tld) {
                if (taken(letter, tld))
                    resolver.setAnswer(host(letter, kStartTlds.at(tld)), LookupResult::Address, address(letter));
            }
        }
    });
    h.window.load();
    QSignalSpy menuShown(h.menu(), &QMenu::aboutToShow);

    QStringList expectedHosts;
    QStringList expectedFree;
    QStringList expectedTaken;
    for (int letter = 0; letter < 26; ++letter) {
        for (int tld = 0; tld < 4; ++tld) {
            const QString name = host(letter, kStartTlds.at(tld));
            expectedHosts << name;
            if (taken(letter, tld))
                expectedTaken << name + QStringLiteral(" [") + address(letter) + QStringLiteral("]");
            else
                expectedFree << name;
        }
    }

    h.startButton()->click();
    QVERIFY(h.window.searchActive());
    QCOMPARE(h.startButton()->text(), QStringLiteral("&Stop"));
    QVERIFY(h.startButton()->isEnabled());
    QCOMPARE(h.inputsEnabled(), QList<bool>(11, false));
    QVERIFY(h.list(0)->isEnabled() && h.list(1)->isEnabled());
    QCOMPARE(h.progress()->maximum(), 26);

    QVERIFY(h.waitForIdle());
    QCOMPARE(h.hostsLookedUp().size(), 104);
    QCOMPARE(h.hostsLookedUp(), expectedHosts);
    QCOMPARE(h.entries(1), expectedFree);
    QCOMPARE(h.entries(0), expectedTaken);
    QCOMPARE(h.statusBar()->panelText(StatusBar::HitCount), QStringLiteral("%1 Treffer").arg(expectedFree.size()));
    QCOMPARE(h.statusBar()->panelText(StatusBar::Activity), QStringLiteral("Fertig."));
    QCOMPARE(h.progress()->value(), 0);
    QCOMPARE(h.startButton()->text(), QStringLiteral("&Suche beginnen"));
    QCOMPARE(h.inputsEnabled(), QList<bool>(11, true));
    // The search selected each entry it filed, the last one stays selected, and none of it opened the menu.
    QCOMPARE(h.list(0)->currentIndex().row(), expectedTaken.size() - 1);
    QCOMPARE(h.list(1)->currentIndex().row(), expectedFree.size() - 1);
    QCOMPARE(menuShown.count(), 0);
}

void TestMainWindow::requestFromControls_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<bool>>("classes"); // letters, digits, hyphen, umlauts
    QTest::addColumn<QStringList>("tlds");
    QTest::addColumn<QStringList>("asked"); // the www host names as DNS is asked
    QTest::addColumn<QStringList>("free");  // the free list, names as written; empty: as asked
    QTest::addColumn<QStringList>("taken");

    const QList<bool> none{false, false, false, false};
    const QList<bool> letters{true, false, false, false};
    QTest::newRow("no wildcard needs no class")
        << "abc" << none << kStartTlds << QStringList{"www.abc.com", "www.abc.de", "www.abc.net", "www.abc.org"}
        << QStringList() << QStringList();
    QTest::newRow("trimmed and lower-cased")
        << "  WeB  " << letters << QStringList{".de"} << QStringList{"www.web.de"} << QStringList() << QStringList();
    QStringList digits;
    for (const char c : QByteArray("0123456789"))
        digits << QStringLiteral("www.a%1b.co.uk").arg(QChar::fromLatin1(c));
    QTest::newRow("digits only") << "a?b" << QList<bool>{false, true, false, false} << QStringList{".co.uk"} << digits
                                 << QStringList() << QStringList();
    QTest::newRow("hyphen only") << "a?b" << QList<bool>{false, false, true, false} << QStringList{".ws"}
                                 << QStringList{"www.a-b.ws"} << QStringList() << QStringList();

    // Names with umlauts are asked in their ASCII form and shown as written.
    const QStringList umlautsAsked{"www.xn--mller-gra.de", "www.xn--mller-jua.de", "www.xn--mller-kva.de",
                                   "www.xn--mller-lqa.de"};
    const QStringList umlautsShown{"www.mäller.de", "www.möller.de", "www.müller.de", "www.mßller.de"};
    QTest::newRow("umlauts only") << "m?ller" << QList<bool>{false, false, false, true} << QStringList{".de"}
                                  << umlautsAsked << umlautsShown << QStringList();
    QStringList lettersAsked;
    for (char c = 'a'; c <= 'z'; ++c)
        lettersAsked << QStringLiteral("www.m%1ller.de").arg(QLatin1Char(c));
    QTest::newRow("letters and umlauts: 30 names")
        << "m?ller" << QList<bool>{true, false, false, true} << QStringList{".de"} << lettersAsked + umlautsAsked
        << lettersAsked + umlautsShown << QStringList();
    QTest::newRow("upper case folds") << "MÜLLER" << letters << QStringList{".de"}
                                      << QStringList{"www.xn--mller-kva.de"} << QStringList{"www.müller.de"}
                                      << QStringList();
    QTest::newRow("sharp s stays") << "straße" << letters << QStringList{".de"} << QStringList{"www.xn--strae-oqa.de"}
                                   << QStringList{"www.straße.de"} << QStringList();
    QTest::newRow("a domain without umlauts refuses them unasked")
        << "müller" << letters << QStringList{".co.uk", ".de"} << QStringList{"www.xn--mller-kva.de"}
        << QStringList{"www.müller.de"} << QStringList{"www.müller.co.uk [ungültig]"};
}

void TestMainWindow::requestFromControls()
{
    QFETCH(QString, typed);
    QFETCH(QList<bool>, classes);
    QFETCH(QStringList, tlds);
    QFETCH(QStringList, asked);
    QFETCH(QStringList, free);
    QFETCH(QStringList, taken);

    MessageRecorder messages;
    WindowHarness h;
    h.window.load();
    h.pattern()->setText(typed);
    for (int i = 0; i < 4; ++i)
        h.classBox(i)->setChecked(classes.at(i));
    h.selectOnly(tlds);

    h.startButton()->click();
    QVERIFY(h.waitForIdle());
    QCOMPARE(messages.messages.size(), 0);
    QCOMPARE(h.hostsLookedUp(), asked);
    // Nothing resolves here, so every name asked is free.
    QCOMPARE(h.entries(FreeList), free.isEmpty() ? asked : free);
    QCOMPARE(h.entries(TakenList), taken);
}

void TestMainWindow::refusals_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<bool>>("classes");
    QTest::addColumn<QString>("domains"); // "start", "none" (button "&Keine") or one domain
    QTest::addColumn<MessageIcon>("icon");
    QTest::addColumn<QString>("message");

    const QList<bool> letters{true, false, false};
    const QList<bool> none{false, false, false};
    QTest::newRow("trimmed to two characters")
        << "  ab  " << letters << "start" << MessageIcon::Information << kTooShort;
    QTest::newRow("two wildcards") << "??" << letters << "start" << MessageIcon::Information << kTooShort;
    QTest::newRow("too short before no domain") << "ab" << letters << "none" << MessageIcon::Information << kTooShort;
    QTest::newRow("no domain before no class") << "abc" << none << "none" << MessageIcon::Information << kNoTld;
    QTest::newRow("wildcard without class") << "A?C" << none << ".de" << MessageIcon::Information << kNoClass;
    QTest::newRow("pasted full stop") << "ab.cd" << letters << "start" << MessageIcon::Error << forbidden(".");
}

void TestMainWindow::refusals()
{
    QFETCH(QString, typed);
    QFETCH(QList<bool>, classes);
    QFETCH(QString, domains);
    QFETCH(MessageIcon, icon);
    QFETCH(QString, message);

    WindowHarness h;
    h.window.load();
    // A search first, so that the refusal has lists to clear.
    h.pattern()->setText(QStringLiteral("abc"));
    h.startButton()->click();
    QVERIFY(h.waitForIdle());
    QCOMPARE(h.entries(1).size(), 4);

    h.pattern()->setText(typed);
    for (int i = 0; i < 3; ++i)
        h.classBox(i)->setChecked(classes.at(i));
    if (domains == QLatin1String("none"))
        h.noneButton()->click();
    else if (domains != QLatin1String("start"))
        h.selectOnly({domains});

    MessageRecorder messages;
    QString captionDuringMessage;
    QList<bool> inputsDuringMessage;
    messages.onMessage = [&](const MessageRecorder::Message &) {
        captionDuringMessage = h.startButton()->text();
        inputsDuringMessage = h.inputsEnabled();
    };
    h.startButton()->click();

    QCOMPARE(messages.messages.size(), 1);
    QCOMPARE(messages.messages.at(0).icon, icon);
    QCOMPARE(messages.messages.at(0).text, message);
    QCOMPARE(captionDuringMessage, QStringLiteral("&Stop"));
    QCOMPARE(inputsDuringMessage, QList<bool>(11, false));
    QCOMPARE(h.startButton()->text(), QStringLiteral("&Suche beginnen"));
    QCOMPARE(h.inputsEnabled(), QList<bool>(11, true));
    QVERIFY(!h.window.searchActive());
    QVERIFY(h.entries(0).isEmpty());
    QVERIFY(h.entries(1).isEmpty());
    QCOMPARE(h.statusBar()->panelText(StatusBar::HitCount), QStringLiteral("Keine Treffer"));
    QCOMPARE(h.resolversMade, 1);
}

void TestMainWindow::longSearchAsksFirst_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<bool>>("classes"); // letters, digits, hyphen, umlauts
    QTest::addColumn<QStringList>("tlds");
    QTest::addColumn<QString>("question"); // empty: the search starts unasked
    QTest::addColumn<bool>("answer");

    const QList<bool> letters{true, false, false, false};
    const QList<bool> digits{false, true, false, false};
    const QString question = QStringLiteral("Diese Suche prüft %1 Namen. Das kann lange dauern. Trotzdem beginnen?");
    QTest::newRow("the start pattern") << "micros?ft" << letters << kStartTlds << QString() << false;
    QTest::newRow("100,000 names") << "?????" << digits << QStringList{".de"} << QString() << false;
    QTest::newRow("200,000 names, yes") << "?????" << digits << QStringList{".de", ".at"} << question.arg("200.000")
                                        << true;
    QTest::newRow("456,976 names, no") << "ab????" << letters << QStringList{".de"} << question.arg("456.976") << false;
    QTest::newRow("letters, digits and umlauts on five domains")
        << "abc????" << QList<bool>{true, true, false, true} << QStringList{".at", ".ch", ".com", ".de", ".li"}
        << question.arg("12.800.000") << false;
    QTest::newRow("more than anyone could check")
        << "a??????????" << letters << QStringList{".de"} << question.arg("141.167.095.653.376") << false;
}

void TestMainWindow::longSearchAsksFirst()
{
    QFETCH(QString, typed);
    QFETCH(QList<bool>, classes);
    QFETCH(QStringList, tlds);
    QFETCH(QString, question);
    QFETCH(bool, answer);

    WindowHarness h([](ScriptedResolver &resolver) {
        resolver.setDefaultAnswer(Answer{LookupResult::NoSuchName, {}, -1});
    });
    h.window.load();
    h.pattern()->setText(typed);
    for (int i = 0; i < 4; ++i)
        h.classBox(i)->setChecked(classes.at(i));
    h.selectOnly(tlds);

    QuestionRecorder questions(answer);
    MessageRecorder messages;
    h.startButton()->click();
    QCOMPARE(questions.questions, question.isEmpty() ? QStringList() : QStringList{question});
    QVERIFY(messages.messages.isEmpty());
    const bool started = question.isEmpty() || answer;
    QCOMPARE(h.window.searchActive(), started);
    QCOMPARE(h.resolversMade, started ? 1 : 0);
    if (started) {
        h.startButton()->click();
        QVERIFY(h.waitForIdle());
    }
    QVERIFY(h.atRest());
}

void TestMainWindow::stopDuringSearch()
{
    // The first candidate's host names answer at once; every other candidate's lookup hangs until the stop.
    WindowHarness h([](ScriptedResolver &resolver) {
        for (const QString &tld : kStartTlds) {
            resolver.setAnswer(QStringLiteral("www.microsaft") + tld, LookupResult::Address, "203.0.113.5");
            resolver.setAnswer(QStringLiteral("microsaft") + tld, LookupResult::NoAddress);
        }
        resolver.setAnswers(QStringLiteral("www.micros?ft.*"), {Answer{LookupResult::NoSuchName, {}, -1}});
        resolver.setAnswers(QStringLiteral("micros?ft.*"), {Answer{LookupResult::NoSuchName, {}, -1}});
    });
    h.window.load();
    h.startButton()->click();
    QTRY_COMPARE(h.entries(0).size(), 4);
    QVERIFY(h.window.searchActive());

    QStringList panel2;
    connect(h.statusBar(), &StatusBar::panelTextChanged, this, [&](StatusBar::Panel panel, const QString &text) {
        if (panel == StatusBar::Activity)
            panel2 << text;
    });
    QCOMPARE(h.startButton()->text(), QStringLiteral("&Stop"));
    h.startButton()->click();

    QCOMPARE(panel2.value(0), QStringLiteral("OK, Abbruch wird vorbereitet ..."));
    QTRY_COMPARE(h.statusBar()->panelText(StatusBar::Activity), QStringLiteral("Abbruch durch Anwender."));
    QVERIFY(!h.window.searchActive());
    QCOMPARE(h.entries(0).size(), 4);
    QVERIFY(h.entries(1).isEmpty());
    QCOMPARE(h.progress()->value(), 0);
    QCOMPARE(h.startButton()->text(), QStringLiteral("&Suche beginnen"));
    QCOMPARE(h.inputsEnabled(), QList<bool>(11, true));

    // The next search starts without the old stop request: it runs until stopped again.
    h.startButton()->click();
    QVERIFY(h.window.searchActive());
    QTRY_COMPARE(h.entries(0).size(), 4);
    QVERIFY(h.window.searchActive());
}

void TestMainWindow::closeDuringSearch()
{
    WindowHarness h([](ScriptedResolver &resolver) {
        resolver.setDefaultAnswer(Answer{LookupResult::NoSuchName, {}, -1});
    });
    h.window.load();
    h.startButton()->click();
    QTRY_VERIFY(!h.lookups.isEmpty());

    QVERIFY(h.window.close());
    QVERIFY(!h.window.isVisible());
    QVERIFY(!h.window.searchActive());
    QCOMPARE(h.statusBar()->panelText(StatusBar::Activity), QStringLiteral("Abbruch durch Anwender."));
}

void TestMainWindow::notices_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QStringList>("notices");
    QTest::addColumn<QString>("endText");

    QTest::newRow("resolver invents answers") << "invents" << QStringList{kRedirectionWarning} << "Fertig.";
    QTest::newRow("honest resolver") << "honest" << QStringList() << "Fertig.";
    QTest::newRow("two domains answer every name")
        << "wildcards" << QStringList{wildcardNotice(".de"), wildcardNotice(".org")} << "Fertig.";
    QTest::newRow("server silent") << "silent" << QStringList{kServerNotAnswering} << kServerNotAnswering;
}

void TestMainWindow::notices()
{
    QFETCH(QString, server);
    QFETCH(QStringList, notices);
    QFETCH(QString, endText);

    WindowHarness h([server](ScriptedResolver &resolver) {
        if (server == QLatin1String("invents"))
            resolver.setDefaultAnswer(Answer{LookupResult::Address, "203.0.113.66", 0});
        else if (server == QLatin1String("wildcards")) {
            resolver.setAnswer("*.de", LookupResult::Address, "192.0.2.9");
            resolver.setAnswer("*.org", LookupResult::Address, "192.0.2.10");
        } else if (server == QLatin1String("silent"))
            resolver.setDefaultAnswer(Answer{LookupResult::TimedOut, {}, 20});
    });
    h.window.setPatience({10, 20, 300});
    MessageRecorder messages;
    h.window.load();
    const QList<QRect> designs{h.list(0)->geometry(), h.list(1)->geometry()};
    h.pattern()->setText(QStringLiteral("ab?"));
    h.startButton()->click();
    QVERIFY(h.waitForIdle());

    // No box: every notice stands in the notice line, the latest in view, all of them in its tooltip.
    QVERIFY(messages.messages.isEmpty());
    QCOMPARE(h.statusBar()->panelText(StatusBar::Activity), endText);
    NoticeLine *line = h.notice();
    QCOMPARE(line->notices(), notices);
    QCOMPARE(line->isVisible(), !notices.isEmpty());
    // While it shows, the lists are a line shorter, their labels right above them.
    for (int i = 0; i < 2; ++i) {
        const QRect list = h.list(i)->geometry();
        QCOMPARE(list.bottom(), designs.at(i).bottom());
        QCOMPARE(list.top(), designs.at(i).top() + (notices.isEmpty() ? 0 : line->height()));
        QCOMPARE(h.listLabel(i)->geometry().bottom(), list.top() - 1);
    }
    if (notices.isEmpty())
        return;
    QCOMPARE(line->toolTip(), notices.join('\n'));
    const QString shown = line->shownText();
    QVERIFY2(shown == notices.last() || (shown.endsWith(QChar(0x2026)) && notices.last().startsWith(shown.chopped(1))),
             qPrintable(shown));
    QVERIFY(QFontMetrics(line->font()).horizontalAdvance(shown) <= line->width());
    QVERIFY(line->geometry().bottom() < h.find<QLabel>(QStringLiteral("freeLabel"))->geometry().top());

    // The next search starts without them.
    h.startButton()->click();
    QVERIFY(!line->isVisible());
    QVERIFY(line->notices().isEmpty());
    QCOMPARE(h.list(0)->geometry(), designs.at(0));
    h.startButton()->click();
    QVERIFY(h.waitForIdle());
}

void TestMainWindow::noticeKeepsStopWithinReach()
{
    // The resolver invents addresses; the host names themselves hang, so the search runs on under the notice.
    WindowHarness h([](ScriptedResolver &resolver) {
        resolver.setDefaultAnswer(Answer{LookupResult::Address, "203.0.113.66", 0});
        resolver.setAnswers(QStringLiteral("www.ab?.*"), {Answer{LookupResult::NoSuchName, {}, -1}});
        resolver.setAnswers(QStringLiteral("ab?.*"), {Answer{LookupResult::NoSuchName, {}, -1}});
    });
    MessageRecorder messages;
    h.window.load();
    QVERIFY(h.activate());
    h.pattern()->setText(QStringLiteral("ab?"));
    QTest::keyClick(h.pattern(), Qt::Key_Return);
    QVERIFY(h.window.searchActive());
    QTRY_VERIFY(h.notice()->isVisible());
    QCOMPARE(h.notice()->notices(), QStringList{kRedirectionWarning});
    QVERIFY(messages.messages.isEmpty());
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(QApplication::activeWindow(), &h.window);
    QVERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == &h.window);

    // Alt+S, wherever the focus is, stops the search.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY(h.idle());
    QCOMPARE(h.statusBar()->panelText(StatusBar::Activity), QStringLiteral("Abbruch durch Anwender."));
    QVERIFY(h.notice()->isVisible());
}

void TestMainWindow::patternFilter_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");  // what the keyboard delivers
    QTest::addColumn<QString>("field"); // the field afterwards; it held "ab" with the cursor at the end
    QTest::addColumn<QString>("message");

    const int none = Qt::NoModifier;
    QTest::newRow("lower-case letter") << int(Qt::Key_X) << none << "x"
                                       << "abx"
                                       << "";
    QTest::newRow("upper-case letter stays") << int(Qt::Key_Q) << int(Qt::ShiftModifier) << "Q"
                                             << "abQ"
                                             << "";
    QTest::newRow("digit") << int(Qt::Key_7) << none << "7"
                           << "ab7"
                           << "";
    QTest::newRow("hyphen") << int(Qt::Key_Minus) << none << "-"
                            << "ab-"
                            << "";
    QTest::newRow("question mark") << int(Qt::Key_Question) << int(Qt::ShiftModifier) << "?"
                                   << "ab?"
                                   << "";
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << none << "\b"
                               << "a"
                               << "";
    QTest::newRow("arrow key passes") << int(Qt::Key_Left) << none << ""
                                      << "ab"
                                      << "";
    QTest::newRow("full stop") << int(Qt::Key_Period) << none << "."
                               << "ab" << forbidden(".");
    QTest::newRow("space") << int(Qt::Key_Space) << none << " "
                           << "ab" << forbidden(" ");
    QTest::newRow("underscore") << int(Qt::Key_Underscore) << int(Qt::ShiftModifier) << "_"
                                << "ab" << forbidden("_");
    QTest::newRow("slash") << int(Qt::Key_Slash) << none << "/"
                           << "ab" << forbidden("/");
    QTest::newRow("a-umlaut") << int(Qt::Key_Adiaeresis) << none << "ä"
                              << "abä"
                              << "";
    QTest::newRow("capital a-umlaut") << int(Qt::Key_Adiaeresis) << int(Qt::ShiftModifier) << "Ä"
                                      << "abÄ"
                                      << "";
    QTest::newRow("sharp s") << int(Qt::Key_ssharp) << none << "ß"
                             << "abß"
                             << "";
    QTest::newRow("e acute") << int(Qt::Key_Eacute) << none << "é"
                             << "abé"
                             << "";
    QTest::newRow("opening bracket") << int(Qt::Key_BracketLeft) << none << "["
                                     << "ab["
                                     << "";
    QTest::newRow("closing bracket") << int(Qt::Key_BracketRight) << none << "]"
                                     << "ab]"
                                     << "";
    QTest::newRow("caret") << int(Qt::Key_AsciiCircum) << none << "^"
                           << "ab^"
                           << "";
    QTest::newRow("opening brace") << int(Qt::Key_BraceLeft) << none << "{"
                                   << "ab{"
                                   << "";
    QTest::newRow("closing brace") << int(Qt::Key_BraceRight) << none << "}"
                                   << "ab}"
                                   << "";
    QTest::newRow("comma") << int(Qt::Key_Comma) << none << ","
                           << "ab,"
                           << "";
    QTest::newRow("euro sign") << int(Qt::Key_unknown) << none << "€"
                               << "ab" << forbidden("€");
    // Enter starts the search, which refuses the two-character pattern with its own message.
    QTest::newRow("enter starts the search") << int(Qt::Key_Return) << none << "\r"
                                             << "ab" << kTooShort;
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "\r"
                                  << "ab" << kTooShort;
    QTest::newRow("ctrl+enter is dropped") << int(Qt::Key_Return) << int(Qt::ControlModifier) << "\n"
                                           << "ab"
                                           << "";
    QTest::newRow("ctrl+v pastes") << int(Qt::Key_V) << int(Qt::ControlModifier) << "\x16"
                                   << "ab.cd"
                                   << "";
}

void TestMainWindow::patternFilter()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(QString, field);
    QFETCH(QString, message);

    QGuiApplication::clipboard()->setText(QStringLiteral(".cd"));
    MessageRecorder messages;
    WindowHarness h;
    h.window.load();
    h.pattern()->setText(QStringLiteral("ab"));
    h.pattern()->setCursorPosition(1);
    h.pattern()->end(false);

    sendKey(h.pattern(), key, Qt::KeyboardModifiers(modifiers), text);

    QCOMPARE(h.pattern()->text(), field);
    QCOMPARE(messages.messages.size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty()) {
        QCOMPARE(messages.messages.at(0).text, message);
        const bool fromSearch = message == kTooShort;
        QCOMPARE(messages.messages.at(0).icon, fromSearch ? MessageIcon::Information : MessageIcon::Error);
    }
    QVERIFY(!h.window.searchActive());
}

void TestMainWindow::countLine_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<bool>>("classes"); // letters, digits, hyphen, umlauts
    QTest::addColumn<QString>("domains");     // "start", "none" (button "&Keine") or one domain
    QTest::addColumn<QString>("line");

    const QList<bool> letters{true, false, false, false};
    QTest::newRow("the start pattern") << "micros?ft" << letters << "start"
                                       << "26 Namen je Endung, 104 insgesamt";
    QTest::newRow("consonant between vowels") << "k[aeiou][^aeiou][aeiou]" << letters << "start"
                                              << "525 Namen je Endung, 2.100 insgesamt";
    QTest::newRow("digits join the negated set")
        << "k[aeiou][^aeiou][aeiou]" << QList<bool>{true, true, false, false} << "start"
        << "775 Namen je Endung, 3.100 insgesamt";
    QTest::newRow("one domain") << "{blau,rot}falke" << letters << ".de"
                                << "2 Namen";
    QTest::newRow("no domain") << "[a-f]??" << letters << "none"
                               << "4.056 Namen je Endung";
    QTest::newRow("umlaut box") << "m?ller" << QList<bool>{false, false, false, true} << ".de"
                                << "4 Namen";
    QTest::newRow("beyond 64 bits") << "a" + QString(19, '?') << letters << "start"
                                    << "etwa 766 Quadrillionen Namen je Endung, etwa 3,1 Quadrilliarden insgesamt";
    QTest::newRow("a refusal says where") << "ab[cd" << letters << "start"
                                          << "Die eckige Klammer '[' an Stelle 3 wird nicht geschlossen.";
    QTest::newRow("too short: nothing yet") << "ab" << letters << "start"
                                            << "";
    QTest::newRow("no class for the wildcard") << "ab?" << QList<bool>{false, false, false, false} << "start"
                                               << "";
}

void TestMainWindow::countLine()
{
    QFETCH(QString, typed);
    QFETCH(QList<bool>, classes);
    QFETCH(QString, domains);
    QFETCH(QString, line);

    WindowHarness h;
    h.window.load();
    auto *count = h.find<QLabel>(QStringLiteral("countLine"));
    QCOMPARE(count->text(), QStringLiteral("26 Namen je Endung, 104 insgesamt"));
    // The line follows every input as it changes.
    h.pattern()->setText(typed);
    for (int i = 0; i < 4; ++i)
        h.classBox(i)->setChecked(classes.at(i));
    if (domains == QLatin1String("none"))
        h.noneButton()->click();
    else if (domains != QLatin1String("start"))
        h.selectOnly({domains});
    QCOMPARE(count->toolTip(), line);
    QVERIFY(count->fontMetrics().horizontalAdvance(count->text()) <= count->width());
}

void TestMainWindow::countLinePace()
{
    // After a search its pace gives the time; the question for a long search counts as the line does.
    WindowHarness h([](ScriptedResolver &resolver) {
        resolver.setDefaultAnswer(Answer{LookupResult::NoSuchName, {}, 0});
    });
    h.window.load();
    auto *count = h.find<QLabel>(QStringLiteral("countLine"));
    h.pattern()->setText(QStringLiteral("ab?"));
    h.startButton()->click();
    QVERIFY(h.waitForIdle());
    QVERIFY2(count->text().startsWith(QStringLiteral("26 Namen je Endung, 104 insgesamt, etwa ")),
             qPrintable(count->text()));

    h.pattern()->setText("a" + QString(19, '?'));
    QuestionRecorder questions(false);
    h.startButton()->click();
    QCOMPARE(questions.questions,
             QStringList{"Diese Suche prüft 3.065.869.060.801.447.561.898.491.904 Namen. Das kann lange dauern. "
                         "Trotzdem beginnen?"});
    QVERIFY(h.atRest());
}

void TestMainWindow::resultMenu()
{
    WindowHarness h([](ScriptedResolver &resolver) {
        resolver.setAnswer("www.abc.com", LookupResult::Address, "192.0.2.1");
        resolver.setAnswer("www.abc.net", LookupResult::Address, "198.51.100.2");
    });
    h.window.load();
    h.pattern()->setText(QStringLiteral("abc"));
    h.startButton()->click();
    QVERIFY(h.waitForIdle());
    QCOMPARE(h.entries(1), (QStringList{"www.abc.de", "www.abc.org"}));
    QCOMPARE(h.entries(0), (QStringList{"www.abc.com [192.0.2.1]", "www.abc.net [198.51.100.2]"}));

    QSignalSpy shown(h.menu(), &QMenu::aboutToShow);
    DocumentRecorder documents;
    QClipboard *clipboard = QGuiApplication::clipboard();

    // The menu's last item is the bold default "Abbrechen", after a separator.
    QCOMPARE(h.action(QStringLiteral("cancelAction"))->text(), QStringLiteral("Abbrechen"));
    QCOMPARE(h.menu()->defaultAction(), h.action(QStringLiteral("cancelAction")));
    QVERIFY(h.action(QStringLiteral("cancelAction"))->font().bold());
    QVERIFY(h.action(QStringLiteral("cancelSeparator"))->isSeparator());

    // A click on a free name.
    QAbstractItemView *free = h.list(1);
    QTest::mouseClick(free->viewport(), Qt::LeftButton, {}, free->visualRect(free->model()->index(0, 0)).center());
    QCOMPARE(shown.count(), 1);
    h.menu()->close();
    QCOMPARE(h.window.resultMenu().lastResultList(), 1);
    QCOMPARE(h.action(QStringLiteral("openAction"))->text(),
             QStringLiteral("Diesen Namen erneut prüfen / reservieren"));
    QCOMPARE(h.action(QStringLiteral("copyListAction"))->text(), QStringLiteral("Die Trefferliste kopieren"));
    h.action(QStringLiteral("openAction"))->trigger();
    QCOMPARE(documents.opened.size(), 1);
    QCOMPARE(documents.opened.at(0).target,
             QStringLiteral("https://www.quarkwerk.de/cgi-bin/order-domain-name.pl?www.abc.de_by_dfk5.0b"));
    QCOMPARE(documents.opened.at(0).showMode, 1);
    h.action(QStringLiteral("copyListAction"))->trigger();
    QCOMPARE(clipboard->text(), QStringLiteral("www.abc.de\r\nwww.abc.org\r\n"));

    // A click on the entry that is already selected opens the menu as well.
    QTest::mouseClick(free->viewport(), Qt::LeftButton, {}, free->visualRect(free->model()->index(0, 0)).center());
    QCOMPARE(shown.count(), 2);
    h.menu()->close();

    // The keyboard moves the selection in the taken list; every step opens the menu.
    QAbstractItemView *takenList = h.list(0);
    takenList->setFocus();
    QTest::keyClick(takenList, Qt::Key_Up);
    QCOMPARE(takenList->currentIndex().row(), 0);
    QCOMPARE(shown.count(), 3);
    h.menu()->close();
    QCOMPARE(h.window.resultMenu().lastResultList(), 0);
    QCOMPARE(h.action(QStringLiteral("openAction"))->text(), QStringLiteral("Diese Site im Browser öffnen"));
    QCOMPARE(h.action(QStringLiteral("copyListAction"))->text(), QStringLiteral("Die Fehlliste kopieren"));
    h.action(QStringLiteral("openAction"))->trigger();
    QCOMPARE(documents.opened.size(), 2);
    QCOMPARE(documents.opened.at(1).target, QStringLiteral("www.abc.com"));
    QCOMPARE(documents.opened.at(1).showMode, 1);
    h.action(QStringLiteral("copyListAction"))->trigger();
    QCOMPARE(clipboard->text(), QStringLiteral("www.abc.com [192.0.2.1]\r\nwww.abc.net [198.51.100.2]\r\n"));

    // "Abbrechen" does nothing.
    h.action(QStringLiteral("cancelAction"))->trigger();
    QCOMPARE(documents.opened.size(), 2);
    QCOMPARE(clipboard->text(), QStringLiteral("www.abc.com [192.0.2.1]\r\nwww.abc.net [198.51.100.2]\r\n"));

    // A new search clears both lists without opening the menu.
    h.startButton()->click();
    QVERIFY(h.waitForIdle());
    QCOMPARE(shown.count(), 3);
}

void TestMainWindow::menuTargets_data()
{
    QTest::addColumn<Verdict>("verdict");
    QTest::addColumn<QString>("opened"); // empty: the item is disabled

    const auto filed = [](const QString &host, VerdictKind kind, const QString &address = {}) {
        Verdict verdict;
        verdict.host = verdict.displayHost = host;
        verdict.kind = kind;
        verdict.address = address;
        return verdict;
    };
    const QString order = QStringLiteral("https://www.quarkwerk.de/cgi-bin/order-domain-name.pl?%1_by_dfk5.0b");
    QTest::newRow("free name") << filed("www.abc.de", VerdictKind::Free) << order.arg("www.abc.de");
    QTest::newRow("free name with an umlaut")
        << filed("www.müller.de", VerdictKind::Free) << order.arg("www.xn--mller-kva.de");
    QTest::newRow("address") << filed("www.abc.com", VerdictKind::TakenAddress, "192.0.2.1") << "www.abc.com";
    QTest::newRow("IPv6 address, sharp s")
        << filed("www.straße.de", VerdictKind::TakenAddress, "2001:db8::1") << "www.xn--strae-oqa.de";
    QTest::newRow("no address") << filed("www.abc.com", VerdictKind::TakenNoAddress) << "www.abc.com";
    QTest::newRow("no answer") << filed("www.abc.com", VerdictKind::Unanswered) << "www.abc.com";
    QTest::newRow("wildcard domain") << filed("www.abc.cc", VerdictKind::WildcardDomain) << "www.abc.cc";
    // No www host: the domain itself.
    QTest::newRow("registered") << filed("www.abc.com", VerdictKind::Registered) << "abc.com";
    QTest::newRow("registered, not in DNS")
        << filed("www.bücher.de", VerdictKind::RegisteredNotInDns) << "xn--bcher-kva.de";
    QTest::newRow("invalid") << filed("www.-ab.com", VerdictKind::Invalid) << "";
    QTest::newRow("invalid with an umlaut") << filed("www.müller.co.uk", VerdictKind::Invalid) << "";
}

void TestMainWindow::menuTargets()
{
    QFETCH(Verdict, verdict);
    QFETCH(QString, opened);

    WindowHarness h;
    h.window.load();
    QAbstractItemView *view = h.list(verdict.list());
    auto *model = qobject_cast<ResultListModel *>(view->model());
    model->append({verdict});
    DocumentRecorder documents;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(model->index(0, 0)).center());
    QVERIFY(h.menu()->isVisible());
    h.menu()->close();

    QCOMPARE(h.action(QStringLiteral("openAction"))->isEnabled(), !opened.isEmpty());
    h.action(QStringLiteral("openAction"))->trigger();
    QCOMPARE(documents.opened.size(), opened.isEmpty() ? 0 : 1);
    if (!opened.isEmpty())
        QCOMPARE(documents.opened.at(0).target, opened);
}

void TestMainWindow::entriesLeaveTheList_data()
{
    QTest::addColumn<QList<int>>("removed"); // slots, in the order they leave
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("none") << QList<int>{} << QStringList{"a0", "a1", "a2", "a3", "a4", "a5"};
    QTest::newRow("the first") << QList<int>{0} << QStringList{"a1", "a2", "a3", "a4", "a5"};
    QTest::newRow("the last") << QList<int>{5} << QStringList{"a0", "a1", "a2", "a3", "a4"};
    QTest::newRow("neighbours, the later first") << QList<int>{3, 2} << QStringList{"a0", "a1", "a4", "a5"};
    QTest::newRow("apart, out of order") << QList<int>{4, 0, 2} << QStringList{"a1", "a3", "a5"};
    QTest::newRow("twice the same") << QList<int>{1, 1} << QStringList{"a0", "a2", "a3", "a4", "a5"};
    QTest::newRow("all") << QList<int>{5, 0, 3, 1, 4, 2} << QStringList{};
}

void TestMainWindow::entriesLeaveTheList()
{
    // An entry that leaves a list leaves its model: rows close up, slots stay, a copy holds what is shown.
    QFETCH(QList<int>, removed);
    QFETCH(QStringList, shown);
    ResultListModel model;
    QList<Verdict> verdicts;
    for (int i = 0; i < 6; ++i) {
        Verdict free;
        free.host = free.displayHost = QStringLiteral("a%1").arg(i);
        verdicts << free;
    }
    model.append(verdicts);
    for (const int slot : removed)
        model.remove(slot);

    QCOMPARE(model.rowCount(), shown.size());
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        rows << model.index(row).data().toString();
        const qint64 slot = model.slotOfRow(row);
        QCOMPARE(model.verdictAt(slot).displayHost, rows.last());
        QCOMPARE(model.rowOfSlot(slot), row);
    }
    QCOMPARE(rows, shown);
    for (const int slot : removed)
        QCOMPARE(model.rowOfSlot(slot), -1);
    QCOMPARE(model.slotOfRow(int(shown.size())), -1);
    QCOMPARE(model.clipboardText(), shown.isEmpty() ? QString() : shown.join("\r\n") + "\r\n");
}

namespace {

// Free and taken names of every kind a search files, some with umlauts: "m?ller" with the umlauts under .co.uk
// (no umlauts there) and .de.
std::unique_ptr<WindowHarness> searchedUmlautNames()
{
    auto h = std::make_unique<WindowHarness>([](ScriptedResolver &resolver) {
        resolver.setAnswer("www.xn--mller-kva.de", LookupResult::Address, "203.0.113.5"); // müller
        resolver.setAnswer("xn--mller-jua.de", LookupResult::NoAddress);                  // möller
    });
    h->window.load();
    h->pattern()->setText(QStringLiteral("m?ller"));
    h->classBox(0)->setChecked(false);
    h->classBox(3)->setChecked(true);
    h->selectOnly({".co.uk", ".de"});
    h->startButton()->click();
    if (!h->waitForIdle())
        return {};
    return h;
}

const QStringList kUmlautFree{"www.mäller.de", "www.mßller.de"};
const QStringList kUmlautTaken{"www.mäller.co.uk [ungültig]", "www.möller.co.uk [ungültig]",
                               "www.möller.de [registriert]", "www.müller.co.uk [ungültig]",
                               "www.müller.de [203.0.113.5]", "www.mßller.co.uk [ungültig]"};

QByteArray readFile(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

} // namespace

void TestMainWindow::saveList_data()
{
    QTest::addColumn<int>("list");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");

    const QByteArray takenText = kUmlautTaken.join("\r\n").toUtf8() + "\r\n";
    // As domfalke-cli --format csv prints them: the ASCII form, the verdict word, the address, the registry's word.
    const QByteArray takenCsv = "host,verdict,address,registry\n"
                                "www.xn--mller-gra.co.uk,invalid,,unchecked\n"
                                "www.xn--mller-jua.co.uk,invalid,,unchecked\n"
                                "www.xn--mller-jua.de,taken,,unchecked\n"
                                "www.xn--mller-kva.co.uk,invalid,,unchecked\n"
                                "www.xn--mller-kva.de,taken,203.0.113.5,unchecked\n"
                                "www.xn--mller-lqa.co.uk,invalid,,unchecked\n";
    const QByteArray freeCsv = "host,verdict,address,registry\n"
                               "www.xn--mller-gra.de,free,,unchecked\n"
                               "www.xn--mller-lqa.de,free,,unchecked\n";
    QTest::newRow("taken, text") << int(TakenList) << "liste.txt" << takenText;
    QTest::newRow("taken, csv") << int(TakenList) << "liste.csv" << takenCsv;
    QTest::newRow("free, csv in capitals") << int(FreeList) << "LISTE.CSV" << freeCsv;
    QTest::newRow("free, no suffix: text")
        << int(FreeList) << "liste" << QByteArray("www.mäller.de\r\nwww.mßller.de\r\n");
    QTest::newRow("replaces a file") << int(FreeList) << "vorhanden.csv" << freeCsv;
    QTest::newRow("cancelled") << int(FreeList) << "" << QByteArray();
}

void TestMainWindow::saveList()
{
    QFETCH(int, list);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);

    std::unique_ptr<WindowHarness> h = searchedUmlautNames();
    QVERIFY(h);
    QCOMPARE(h->entries(FreeList), kUmlautFree);
    QCOMPARE(h->entries(TakenList), kUmlautTaken);

    QTemporaryDir dir;
    const QString path = fileName.isEmpty() ? QString() : dir.filePath(fileName);
    QFile existing(dir.filePath("vorhanden.csv"));
    QVERIFY(existing.open(QIODevice::WriteOnly) && existing.write("host,verdict,address\nwww.alt.de,free,\n") > 0);
    existing.close();
    MessageRecorder messages;
    SaveDialogAnswerer dialog(path);
    QAbstractItemView *view = h->list(list);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, 0)).center());
    h->menu()->close();
    // After the copy item.
    const QList<QAction *> items = h->menu()->actions();
    QCOMPARE(items.indexOf(h->action(QStringLiteral("saveListAction"))),
             items.indexOf(h->action(QStringLiteral("copyListAction"))) + 1);
    QCOMPARE(h->action(QStringLiteral("saveListAction"))->text(), QStringLiteral("Liste speichern ..."));
    h->action(QStringLiteral("saveListAction"))->trigger();

    QCOMPARE(dialog.suggested.size(), 1);
    QCOMPARE(dialog.filters, (QStringList{"Textdateien (*.txt)", "CSV-Dateien (*.csv)"}));
    QVERIFY(messages.messages.isEmpty());
    QStringList expectedFiles{"vorhanden.csv"};
    if (!path.isEmpty() && !expectedFiles.contains(fileName))
        expectedFiles.prepend(fileName);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase), expectedFiles);
    if (!path.isEmpty())
        QCOMPARE(readFile(path), content);
}

void TestMainWindow::saveListFails_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::newRow("a folder in the way") << "folder";
    QTest::newRow("no such folder") << "missing";
    QTest::newRow("a file where the folder should be") << "file";
}

void TestMainWindow::saveListFails()
{
    QFETCH(QString, obstacle);

    std::unique_ptr<WindowHarness> h = searchedUmlautNames();
    QVERIFY(h);
    QTemporaryDir dir;
    QString path = dir.filePath("liste.csv");
    if (obstacle == QLatin1String("folder"))
        QVERIFY(QDir(dir.path()).mkdir("liste.csv"));
    else if (obstacle == QLatin1String("missing"))
        path = dir.filePath("fehlt/liste.csv");
    else {
        QFile file(dir.filePath("datei"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        path = dir.filePath("datei/liste.csv");
    }
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    MessageRecorder messages;
    SaveDialogAnswerer dialog(path);
    QAbstractItemView *view = h->list(TakenList);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, 0)).center());
    h->menu()->close();
    h->action(QStringLiteral("saveListAction"))->trigger();

    QCOMPARE(messages.messages.size(), 1);
    const QString text = messages.messages.at(0).text;
    const QString lead = QStringLiteral("Die Liste konnte nicht gespeichert werden:\n");
    QVERIFY2(text.startsWith(lead) && text.size() > lead.size(), qPrintable(text));
    // Nothing half written is left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    QVERIFY(!QFileInfo(path).isFile());
}

void TestMainWindow::copyAndSaveTakeWaitingEntries()
{
    // ".com" answers at once; ".de", ".net" and ".org" wait until released, so the search is still running.
    WindowHarness h([](ScriptedResolver &resolver) {
        resolver.setAnswer("www.abc.com", LookupResult::Address, "192.0.2.1");
        for (const char *domain : {"abc.de", "abc.net", "abc.org"}) {
            resolver.setAnswer(domain, LookupResult::NoAddress);
            resolver.setAnswers(QStringLiteral("www.") + domain, {Answer{LookupResult::Address, "192.0.2.2", -1}});
        }
    });
    h.window.load();
    h.pattern()->setText(QStringLiteral("abc"));
    h.startButton()->click();
    QTRY_COMPARE(h.entries(TakenList), QStringList{"www.abc.com [192.0.2.1]"});
    QAbstractItemView *view = h.list(TakenList);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, 0)).center());
    h.menu()->close();

    // An answer comes in and is filed; the copy, made before the next batch reaches the list, holds it.
    QTRY_VERIFY(h.lookups.contains("www.abc.de"));
    QCOMPARE(h.resolver->release("www.abc.de"), 1);
    QTest::qWait(20);
    h.action(QStringLiteral("copyListAction"))->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("www.abc.com [192.0.2.1]\r\nwww.abc.de [192.0.2.2]\r\n"));

    // Likewise for a saved list.
    QTemporaryDir dir;
    SaveDialogAnswerer dialog(dir.filePath("liste.txt"));
    QCOMPARE(h.resolver->release("www.abc.net"), 1);
    QTest::qWait(20);
    h.action(QStringLiteral("saveListAction"))->trigger();
    QCOMPARE(readFile(dir.filePath("liste.txt")),
             QByteArray("www.abc.com [192.0.2.1]\r\nwww.abc.de [192.0.2.2]\r\nwww.abc.net [192.0.2.2]\r\n"));
    QVERIFY(h.window.searchActive());
    h.startButton()->click();
    QVERIFY(h.waitForIdle());
}

void TestMainWindow::commandButtons()
{
    WindowHarness h;
    h.window.load();
    TldList *list = h.tlds();
    for (int tick = 0; tick < 10; ++tick)
        list->tldCollapseTick();
    QVERIFY(!list->isUnfolded());

    h.allButton()->click();
    QCOMPARE(list->selectedTlds().size(), 17);
    QVERIFY(list->isUnfolded());
    for (int tick = 0; tick < 10; ++tick)
        list->tldCollapseTick();
    h.noneButton()->click();
    QVERIFY(list->selectedTlds().isEmpty());
    QVERIFY(list->isUnfolded());

    // "&Info" shows the about dialog; "&Ende" then closes only the main window.
    h.infoButton()->click();
    QPointer<InfoFormFreeware> about = InfoFormFreeware::instance();
    QVERIFY(about);
    QVERIFY(about->isVisible());
    h.endButton()->click();
    QVERIFY(!h.window.isVisible());
    QVERIFY(about && about->isVisible());
    about->close();
}

void TestMainWindow::enterOnFocusedControl_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("effect");

    QTest::newRow("Info, Enter") << "infoButton" << int(Qt::Key_Return) << "about";
    QTest::newRow("Info, keypad Enter") << "infoButton" << int(Qt::Key_Enter) << "about";
    QTest::newRow("Alle") << "allButton" << int(Qt::Key_Return) << "all";
    QTest::newRow("Keine") << "noneButton" << int(Qt::Key_Return) << "none";
    QTest::newRow("Suche beginnen") << "startButton" << int(Qt::Key_Return) << "search";
    QTest::newRow("Ende") << "endButton" << int(Qt::Key_Return) << "closed";
    // No button is the window's default: Enter elsewhere presses nothing.
    QTest::newRow("check box") << "digitsBox" << int(Qt::Key_Return) << "nothing";
    QTest::newRow("slider") << "speedSlider" << int(Qt::Key_Return) << "nothing";
}

void TestMainWindow::enterOnFocusedControl()
{
    QFETCH(QString, control);
    QFETCH(int, key);
    QFETCH(QString, effect);

    WindowHarness h([](ScriptedResolver &resolver) {
        resolver.setDefaultAnswer(Answer{LookupResult::NoSuchName, {}, -1});
    });
    h.window.load();
    QVERIFY(h.activate());
    QVERIFY(!InfoFormFreeware::instance());
    auto *widget = h.find<QWidget>(control);
    widget->setFocus();
    QVERIFY(widget->hasFocus());
    QTest::keyClick(widget, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);

    QPointer<InfoFormFreeware> about = InfoFormFreeware::instance();
    QCOMPARE(bool(about), effect == QLatin1String("about"));
    if (about)
        about->close();
    QCOMPARE(h.window.searchActive(), effect == QLatin1String("search"));
    QCOMPARE(h.window.isVisible(), effect != QLatin1String("closed"));
    const int ticked = effect == QLatin1String("all") ? 17 : effect == QLatin1String("none") ? 0 : 4;
    QCOMPARE(h.tlds()->selectedTlds().size(), ticked);
    if (h.window.searchActive()) {
        h.startButton()->click();
        QVERIFY(h.waitForIdle());
    }
}

void TestMainWindow::accessibleNames_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");

    QTest::newRow("free list") << "freeList"
                               << "Noch freie Domain-Namen";
    QTest::newRow("taken list") << "takenList"
                                << "Belegte oder ungültige Namen";
    QTest::newRow("banner") << "banner"
                            << "Quarkwerk Software";
    QTest::newRow("picture") << "animationPicture"
                             << "Landschaftsbild";
    QTest::newRow("slider") << "speedSlider"
                            << "Geschwindigkeit der Animation";
    QTest::newRow("prefix") << "prefixField"
                            << "Präfix www.";
    QTest::newRow("pattern") << "patternField"
                             << "Muster";
    QTest::newRow("domains") << "tldList"
                             << "Top-Level-Domains";
    QTest::newRow("progress") << "progressBar"
                              << "Fortschritt der Suche";
    QTest::newRow("button, by its caption") << "infoButton"
                                            << "Info";
    QTest::newRow("class box, by its caption") << "hyphenBox"
                                               << "Bindestrich ( - )";
}

void TestMainWindow::accessibleNames()
{
    QFETCH(QString, control);
    QFETCH(QString, name);

    WindowHarness h;
    h.window.load();
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(h.find<QWidget>(control));
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), name);
}

void TestMainWindow::accessibleLists()
{
    WindowHarness h;
    h.window.load();
    // Every control a user reaches by keyboard has a name of its own.
    QStringList names;
    for (QWidget *widget : h.window.findChildren<QWidget *>()) {
        if (!widget->isVisible() || !(widget->focusPolicy() & Qt::TabFocus))
            continue;
        const QString name = QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
        QVERIFY2(!name.isEmpty(), qPrintable(widget->objectName()));
        QVERIFY2(!names.contains(name), qPrintable(name));
        names << name;
    }

    // The lists' hidden headers, as a screen reader still finds them: the label over the column, no row numbers.
    h.pattern()->setText(QStringLiteral("abc"));
    h.startButton()->click();
    QVERIFY(h.waitForIdle());
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(h.list(FreeList));
    QCOMPARE(table->role(), QAccessible::Table);
    int columnHeaders = 0;
    int rows = 0;
    for (int i = 0; i < table->childCount(); ++i) {
        QAccessibleInterface *child = table->child(i);
        const QString text = child->text(QAccessible::Name);
        if (child->role() == QAccessible::ColumnHeader) {
            ++columnHeaders;
            QCOMPARE(text, QStringLiteral("Noch freie Domain-Namen"));
        } else if (child->role() == QAccessible::RowHeader) {
            QCOMPARE(text, QString());
        } else if (child->role() == QAccessible::Cell) {
            QCOMPARE(text, h.entries(FreeList).value(rows++));
        }
    }
    QCOMPARE(columnHeaders, 1);
    QCOMPARE(rows, 4);
}

void TestMainWindow::tldToggles_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("toggles");

    QTest::newRow("click on the text") << "text" << true;
    QTest::newRow("click on the check square") << "square" << true;
    QTest::newRow("click right of the text") << "right" << true;
    QTest::newRow("space on the current entry") << "space" << true;
    QTest::newRow("pressed on one entry, released on the next") << "drag" << false;
}

void TestMainWindow::tldToggles()
{
    QFETCH(QString, how);
    QFETCH(bool, toggles);

    WindowHarness h;
    h.window.load();
    TldList *list = h.tlds();
    QWidget *viewport = list->viewport();
    const int at = 1;
    QCOMPARE(list->item(at)->text(), QStringLiteral(".at"));
    QVERIFY(!list->isTldSelected(at));
    // Nothing looks chosen that is not ticked: no entry is highlighted, the current one included.
    QVERIFY(list->selectionModel()->selectedIndexes().isEmpty());

    const QRect rect = list->visualItemRect(list->item(at));
    const int textLeft = rect.left() + rect.height(); // the check square is about as wide as the row is high
    const QPoint text(textLeft + list->fontMetrics().horizontalAdvance(".at") / 2, rect.center().y());
    auto act = [&] {
        if (how == QLatin1String("text"))
            QTest::mouseClick(viewport, Qt::LeftButton, {}, text);
        else if (how == QLatin1String("square"))
            QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(rect.left() + rect.height() / 2, rect.center().y()));
        else if (how == QLatin1String("right"))
            QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(rect.right() - 2, rect.center().y()));
        else if (how == QLatin1String("space")) {
            list->setCurrentRow(at);
            QTest::keyClick(list, Qt::Key_Space);
        } else {
            QTest::mousePress(viewport, Qt::LeftButton, {}, text);
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, text + QPoint(0, rect.height()));
        }
    };
    act();
    QCOMPARE(list->isTldSelected(at), toggles);
    QCOMPARE(list->currentRow(), at);
    act();
    QVERIFY(!list->isTldSelected(at));
    QVERIFY(list->selectionModel()->selectedIndexes().isEmpty());
    QCOMPARE(list->selectedTlds(), kStartTlds);
}

void TestMainWindow::animationAndBanner()
{
    WindowHarness h;
    h.window.load();
    auto *slider = h.find<QSlider>("speedSlider");
    auto *tick = h.find<QTimer>("animationTimer");
    QCOMPARE(slider->minimum(), 1);
    QCOMPARE(slider->maximum(), 13);
    QCOMPARE(slider->value(), 11);
    QCOMPARE(tick->interval(), 1331);
    slider->setValue(13);
    QCOMPARE(tick->interval(), 2197);
    QVERIFY(tick->isActive());

    // At 1 ms per step the picture moves, always within one period left of the viewport's edge.
    auto *wic = h.find<QWidget>("animationPicture");
    QCOMPARE(h.window.animation().animationPeriod(), wic->width() / 2);
    slider->setValue(1);
    QCOMPARE(tick->interval(), 1);
    const int start = wic->x();
    QTRY_VERIFY(wic->x() != start);
    QVERIFY(wic->x() <= 0 && wic->x() > -h.window.animation().animationPeriod());
    QCOMPARE(wic->y(), 0);

    DocumentRecorder documents;
    auto *banner = h.find<QWidget>("banner");
    QVERIFY(!banner->toolTip().isEmpty());
    QTest::mouseClick(banner, Qt::LeftButton);
    QCOMPARE(documents.opened.size(), 1);
    QCOMPARE(documents.opened.at(0).target, QStringLiteral("www.quarkwerk.de"));
    QCOMPARE(documents.opened.at(0).showMode, 3);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"

#pragma once

#include "expectedtexts.h"
#include "mainwindow.h"
#include "noticeline.h"
#include "scriptedresolver.h"
#include "statusbar.h"
#include "tldlist.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>

#include <array>
#include <functional>

using namespace Expected;

// A key press and release, with the text the key types.
inline void sendKey(QWidget *widget, int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(widget, &release);
}

// A main window for tests. Its searches ask scripted resolvers (set up by a script), or the resolvers a given factory
// makes (an empty one: the system's, as the program does). Records every name a scripted resolver is asked, keeps the
// latest one in view, and counts the resolvers made and those still alive. Controls are found by their names.
class WindowHarness final
{
    Q_DISABLE_COPY_MOVE(WindowHarness)

public:
    using Script = std::function<void(ScriptedResolver &)>;

    explicit WindowHarness(Script script = {})
        : WindowHarness(MainWindow::ResolverFactory([this](QString *) -> std::unique_ptr<Resolver> {
              auto made = std::make_unique<ScriptedResolver>();
              if (m_script)
                  m_script(*made);
              QObject::connect(made.get(), &ScriptedResolver::lookupStarted, &window,
                               [this](const QString &host) { lookups << host; });
              resolver = made.get();
              return made;
          }))
    {
        m_script = std::move(script);
    }

    explicit WindowHarness(MainWindow::ResolverFactory factory)
        : window(factory ? MainWindow::ResolverFactory([this, factory](QString *error) {
              std::unique_ptr<Resolver> made = factory(error);
              if (made) {
                  ++resolversMade;
                  ++resolversAlive;
                  // The window is the context: a harness that is gone is not told.
                  QObject::connect(made.get(), &QObject::destroyed, &window, [this] { --resolversAlive; });
              }
              return made;
          })
                         : MainWindow::ResolverFactory())
    {
        // The registry check reaches out to the registries: tests that check it switch it on themselves.
        window.setAutomaticRegistryCheck(false, false);
    }

    template <class T> T *find(const QString &name) const
    {
        T *child = window.findChild<T *>(name);
        if (!child)
            qFatal("no control %s", qPrintable(name));
        return child;
    }

    QLineEdit *pattern() const { return find<QLineEdit>(QStringLiteral("patternField")); }
    TldList *tlds() const { return find<TldList>(QStringLiteral("tldList")); }
    QPushButton *startButton() const { return find<QPushButton>(QStringLiteral("startButton")); }
    QPushButton *endButton() const { return find<QPushButton>(QStringLiteral("endButton")); }
    QPushButton *infoButton() const { return find<QPushButton>(QStringLiteral("infoButton")); }
    QPushButton *helpButton() const { return find<QPushButton>(QStringLiteral("helpButton")); }
    QPushButton *allButton() const { return find<QPushButton>(QStringLiteral("allButton")); }
    QPushButton *noneButton() const { return find<QPushButton>(QStringLiteral("noneButton")); }
    // The buttons in their order: start, end, info, help, all, none.
    QPushButton *button(int i) const
    {
        static const std::array<const char *, 6> names{"startButton", "endButton", "infoButton",
                                                       "helpButton",  "allButton", "noneButton"};
        return find<QPushButton>(QLatin1String(names.at(std::size_t(i))));
    }
    // The replacement classes in their order: letters, digits, hyphen, umlauts.
    QCheckBox *classBox(int i) const
    {
        static const std::array<const char *, 4> names{"lettersBox", "digitsBox", "hyphenBox", "umlautsBox"};
        return find<QCheckBox>(QLatin1String(names.at(std::size_t(i))));
    }
    // By ResultList: TakenList, FreeList.
    QAbstractItemView *list(int i) const
    {
        return find<QAbstractItemView>(i == FreeList ? QStringLiteral("freeList") : QStringLiteral("takenList"));
    }
    QLabel *listLabel(int i) const
    {
        return find<QLabel>(i == FreeList ? QStringLiteral("freeLabel") : QStringLiteral("takenLabel"));
    }
    NoticeLine *notice() const { return find<NoticeLine>(QStringLiteral("noticeLine")); }
    StatusBar *statusBar() const { return find<StatusBar>(QStringLiteral("statusBar")); }
    QProgressBar *progress() const { return find<QProgressBar>(QStringLiteral("progressBar")); }
    QMenu *menu() const { return find<QMenu>(QStringLiteral("resultMenu")); }
    QAction *action(const QString &name) const { return find<QAction>(name); }

    QStringList entries(int i) const
    {
        QStringList texts;
        const QAbstractItemModel *model = list(i)->model();
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, 0).data().toString();
        return texts;
    }

    // The entries the list shows: without those the registry check moved away.
    QStringList shownEntries(int i) const
    {
        QStringList texts;
        const auto *view = qobject_cast<QTableView *>(list(i));
        const QAbstractItemModel *model = view->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (!view->isRowHidden(row))
                texts << model->index(row, 0).data().toString();
        }
        return texts;
    }

    // The host names in the order their first question started (about the www name or the bare domain, shown as the
    // www name), without the search's probes (random labels of 20 characters or more).
    QStringList hostsLookedUp() const
    {
        static const QRegularExpression probe(QStringLiteral("^(www\\.)?[a-z0-9]{20,}\\."));
        QStringList hosts;
        for (const QString &question : lookups) {
            const QString name = question.section(QLatin1Char(' '), 0, 0);
            if (probe.match(name).hasMatch())
                continue;
            const QString host = name.startsWith(QLatin1String("www.")) ? name : QStringLiteral("www.") + name;
            if (!hosts.contains(host))
                hosts << host;
        }
        return hosts;
    }

    // Makes the window the active one, so that focus, keys and shortcuts reach it as they reach a user's window.
    bool activate()
    {
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

    bool idle() const { return !window.searchActive(); }
    bool waitForIdle() const
    {
        return QTest::qWaitFor([this] { return idle(); }, 10000);
    }

    // The window at rest: no search, the start caption, every input enabled again.
    bool atRest() const
    {
        if (!idle() || startButton()->text() != QLatin1String("&Suche beginnen") || !pattern()->isEnabled())
            return false;
        for (int i = 1; i < 6; ++i) {
            if (!button(i)->isEnabled())
                return false;
        }
        return true;
    }

    void selectOnly(const QStringList &chosen) const
    {
        TldList *list = tlds();
        for (int i = 0; i < list->count(); ++i)
            list->setTldSelected(i, chosen.contains(list->item(i)->text()));
    }

    // Enabled states of the inputs a running search locks, in a fixed order.
    QList<bool> inputsEnabled() const
    {
        QList<bool> states;
        for (int i = 1; i < 6; ++i)
            states << button(i)->isEnabled();
        for (int i = 0; i < 4; ++i)
            states << classBox(i)->isEnabled();
        states << pattern()->isEnabled() << tlds()->isEnabled();
        return states;
    }

private:
    Script m_script;

public:
    QStringList lookups;
    QPointer<ScriptedResolver> resolver;
    int resolversMade = 0;
    int resolversAlive = 0;
    MainWindow window;
};

#pragma once

#include "verdict.h"

#include <QObject>
#include <QString>

#include <array>

class QAction;
class QMenu;
class QWidget;
class ResultListModel;

// The link that asks the maker's order script about a free name once more; host in its ASCII form.
QString orderLink(const QString &host);

// The host name DNS knows a name by: the ASCII ("xn--") form of a name written with letters beyond a-z, any other
// name unchanged.
QString asciiHost(const QString &host);

// What "Diese Site im Browser öffnen" opens for an entry of the taken list: the bare domain for a registered name
// without a www host, nothing for an invalid name, else the www host; always in the ASCII form.
QString siteTarget(const QString &host, VerdictKind kind);

// The pop-up menu of the result lists, "resultMenu". Preparing it (captions for the list, the entry it acts on) is
// separate from showing it, so that its commands can be triggered without an open menu.
class ResultMenu final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResultMenu)

public:
    // The models are indexed by list: TakenList, FreeList.
    ResultMenu(QWidget *window, std::array<const ResultListModel *, 2> lists);
    ~ResultMenu() override;

    QMenu *menu() const { return m_menu; }

    // The list the menu acts on, its captions, and the entry at row, which the first command acts on.
    void prepare(int list, int row);
    // Opens the menu at a global position and returns at once; the chosen item runs its command later.
    void popup(const QPoint &globalPos);

    int lastResultList() const { return m_lastResultList; }

    // Puts every entry of the list on the clipboard, each followed by carriage return and line feed.
    void copyListToClipboard(int list);
    // Asks for a file and saves every entry of the list to it (see saveListFile); says so when that fails.
    void saveList(int list);

    // The item that says whether free names are checked at their registry after every search.
    QAction *automaticCheckAction() const { return m_automaticCheckAction; }

signals:
    // Before a command reads a whole list: the window hands over the entries still waiting to be shown.
    void aboutToReadLists();
    // "Bei der Registry prüfen": every name of the list that has not been asked yet.
    void registryCheckRequested(int list);
    // "Beobachten": the entry's name goes on the watch list; "Registrierungsdaten anzeigen": the registry's details of
    // a taken name; "Beobachtungsliste ...": the watch list window. Hosts as listed ("www.kqab.de").
    void watchRequested(const QString &host);
    void registrationDetailsRequested(const QString &host);
    void watchListRequested();

private:
    void setCaptions(int list);
    // The first item: a free name goes to the maker's order page, a taken one opens its site.
    void openInBrowser();
    // The other items, on the list and entry prepared last.
    void copyLastList();
    void saveLastList();
    void requestRegistryCheck();
    void requestWatch();
    void requestRegistrationDetails();

    QMenu *m_menu;
    QAction *m_openAction;
    QAction *m_copyAction;
    QAction *m_saveAction;
    QAction *m_registryAction;
    QAction *m_automaticCheckAction;
    QAction *m_watchAction;
    QAction *m_detailsAction;
    QAction *m_watchListAction;
    QAction *m_cancelAction;
    std::array<const ResultListModel *, 2> m_lists;
    int m_lastResultList = 0;
    QString m_host;
    VerdictKind m_kind = VerdictKind::Free;
};

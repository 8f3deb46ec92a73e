#pragma once

#include <QObject>
#include <QString>

#include <array>

class QAction;
class QMenu;
class QWidget;
class ResultListModel;

// The link that asks the maker's order script about a free name once more.
QString orderLink(const QString &entry);

// The pop-up menu of the result lists, "pummain". Preparing it (captions for the list, the entry it acts on) is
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

    // The list the menu acts on; the captions for that list; entry is what the first command acts on.
    void prepare(int list, const QString &entry);
    // Opens the menu at a global position and returns at once; the chosen item runs its command later.
    void popup(const QPoint &globalPos);

    int lastResultList() const { return m_lastResultList; }

    // Puts every entry of the list on the clipboard, each followed by carriage return and line feed.
    void copyListToClipboard(int list);

private:
    // The first item: a free name goes to the maker's order page, a taken one opens its site.
    void openInBrowser();
    void copyList();

    QMenu *m_menu;
    QAction *m_openAction;
    QAction *m_copyAction;
    QAction *m_cancelAction;
    std::array<const ResultListModel *, 2> m_lists;
    int m_lastResultList = 0;
    QString m_entry;
};

#pragma once

#include <QObject>
#include <QString>

#include <array>

class QAction;
class QMenu;
class QWidget;
class ResultListModel;

// The link that asks the maker's order script about a free name once more.
QString OrderLink(const QString &entry);

// The pop-up menu of the result lists, "pummain". Preparing it (captions for the list, the entry it acts on) is
// separate from showing it, so that its commands can be triggered without an open menu.
class ResultMenu final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResultMenu)

public:
    // The models are indexed by list: 0 taken, 1 free.
    ResultMenu(QWidget *window, std::array<const ResultListModel *, 2> lists);
    ~ResultMenu() override;

    QMenu *menu() const { return m_menu; }
    QAction *item(int k) const { return m_items.at(std::size_t(k)); }

    // LastResultList := list; the captions for that list; entry is what the first command acts on.
    void Prepare(int list, const QString &entry);
    // Opens the menu at a global position and returns at once; the chosen item runs its command later.
    void Popup(const QPoint &globalPos);

    int LastResultList() const { return m_lastResultList; }

    // Puts every entry of the list on the clipboard, each followed by carriage return and line feed.
    void CopyListToClipboard(int list);

private:
    void onItem(int k);

    QMenu *m_menu;
    std::array<QAction *, 4> m_items{};
    std::array<const ResultListModel *, 2> m_lists;
    int m_lastResultList = 0;
    QString m_entry;
};

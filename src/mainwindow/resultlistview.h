#pragma once

#include <QColor>
#include <QTableView>

// A result list: one entry selectable, black text on the given background. Reports every selection the user makes
// with the mouse or the keyboard through entryClicked, a click on the entry that is already selected included.
// Selections the program makes also move the current entry and are reported too; the receiver tells them apart.
//
// A table of one stretched column without headers or grid, rows of one fixed height: it looks and behaves as a list,
// but takes in appended rows at a cost that does not grow with the rows already there. (A QListView lays out every
// row again after each insertion, so with a million entries each batch held up the window for tens of milliseconds.)
class ResultListView final : public QTableView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResultListView)

public:
    ResultListView(int index, const QColor &background, QWidget *parent = nullptr);

    int listIndex() const { return m_index; }
    // Selects the last entry and scrolls it into view.
    void selectLast();

signals:
    void entryClicked(int list, int row);

protected:
    void changeEvent(QEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void updateRowHeight();

    int m_index;
};

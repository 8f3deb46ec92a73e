#pragma once

#include "verdict.h"

#include <QColor>
#include <QTableView>

// A result list: one entry selectable, black text on the given background. Reports every entry the user picks with
// the mouse or the keyboard through entryActivated, a click on the entry that is already selected included; the
// selections the program makes (selectLast) are never reported.
//
// A table of one stretched column without headers or grid, rows of one fixed height: it looks and behaves as a list,
// but takes in appended rows at a cost that does not grow with the rows already there. (A QListView lays out every
// row again after each insertion, so with a million entries each batch held up the window for tens of milliseconds.)
class ResultListView final : public QTableView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResultListView)

public:
    ResultListView(ResultList list, const QColor &background, QWidget *parent = nullptr);

    ResultList list() const { return m_list; }
    // Selects the last entry and scrolls it into view.
    void selectLast();

signals:
    void entryActivated(int list, int row);

protected:
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void updateRowHeight();

    ResultList m_list;
};

#include "resultlistview.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

ResultListView::ResultListView(ResultList list, const QColor &background, QWidget *parent)
    : QTableView(parent), m_list(list)
{
    setObjectName(list == FreeList ? QStringLiteral("freeList") : QStringLiteral("takenList"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the list, as it leaves every other control, instead of walking its rows.
    setTabKeyNavigation(false);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    updateRowHeight();

    QPalette colours = palette();
    colours.setColor(QPalette::Base, background);
    colours.setColor(QPalette::Text, Qt::black);
    setPalette(colours);
}

void ResultListView::selectLast()
{
    if (!model() || model()->rowCount() == 0)
        return;
    const QModelIndex last = model()->index(model()->rowCount() - 1, 0);
    setCurrentIndex(last);
    scrollTo(last);
}

void ResultListView::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateRowHeight();
}

void ResultListView::updateRowHeight()
{
    // One line of text and a pixel above and below it, as a list box draws its entries.
    const int height = fontMetrics().height() + 2;
    verticalHeader()->setMinimumSectionSize(height);
    verticalHeader()->setDefaultSectionSize(height);
}

void ResultListView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex before = currentIndex();
    QTableView::keyPressEvent(event);
    // Every step of the selection with the keyboard picks an entry.
    if (currentIndex().isValid() && currentIndex() != before)
        emit entryActivated(m_list, currentIndex().row());
}

void ResultListView::mousePressEvent(QMouseEvent *event)
{
    QTableView::mousePressEvent(event);
    // A press on an entry picks it, the one that was already current included.
    const QModelIndex at = indexAt(event->position().toPoint());
    if (at.isValid() && at == currentIndex())
        emit entryActivated(m_list, at.row());
}

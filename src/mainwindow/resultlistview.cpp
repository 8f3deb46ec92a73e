#include "resultlistview.h"

#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>

ResultListView::ResultListView(int index, const QColor &background, QWidget *parent)
    : QTableView(parent), m_index(index)
{
    setObjectName(QStringLiteral("NameList_%1").arg(index));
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

void ResultListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (current.isValid())
        emit entryClicked(m_index, current.row());
}

void ResultListView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex before = currentIndex();
    QTableView::mousePressEvent(event);
    // A press on the entry that is already current changes nothing, yet the user asked for the menu.
    const QModelIndex at = indexAt(event->position().toPoint());
    if (at.isValid() && at == before && at == currentIndex())
        emit entryClicked(m_index, at.row());
}

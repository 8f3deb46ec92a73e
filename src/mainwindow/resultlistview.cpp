#include "resultlistview.h"

#include <QMouseEvent>

ResultListView::ResultListView(int index, const QColor &background, QWidget *parent)
    : QListView(parent), m_index(index)
{
    setObjectName(QStringLiteral("NameList_%1").arg(index));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Uniform rows keep filing and scrolling fast with a hundred thousand entries.
    setUniformItemSizes(true);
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

void ResultListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QListView::currentChanged(current, previous);
    if (current.isValid())
        emit entryClicked(m_index, current.row());
}

void ResultListView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex before = currentIndex();
    QListView::mousePressEvent(event);
    // A press on the entry that is already current changes nothing, yet the user asked for the menu.
    const QModelIndex at = indexAt(event->position().toPoint());
    if (at.isValid() && at == before && at == currentIndex())
        emit entryClicked(m_index, at.row());
}

#include "tldlist.h"

#include "geometry.h"

#include <QMouseEvent>

TldList::TldList(QWidget *parent, const QPoint &topLeft, int width) : QListWidget(parent)
{
    setObjectName(QStringLiteral("EndungList"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    // Folded, a scroll bar would leave no room for the entry; unfolded, every entry is visible anyway.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setGeometry(topLeft.x(), topLeft.y(), width, twipsToPixels(kFoldedHeightTwips));

    m_timer.setObjectName(QStringLiteral("TldListTimer"));
    m_timer.setParent(this);
    m_timer.setInterval(kTimerIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &TldList::tldCollapseTick);
    m_timer.start();
}

int TldList::addTld(const QString &tld)
{
    int index = 0;
    while (index < count() && QString::compare(item(index)->text(), tld, Qt::CaseInsensitive) <= 0)
        ++index;
    auto *entry = new QListWidgetItem(tld);
    entry->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    entry->setCheckState(Qt::Unchecked);
    insertItem(index, entry);
    updateRowHeight();
    return index;
}

bool TldList::isTldSelected(int index) const
{
    return item(index) && item(index)->checkState() != Qt::Unchecked;
}

void TldList::setTldSelected(int index, bool selected)
{
    if (QListWidgetItem *entry = item(index))
        entry->setCheckState(selected ? Qt::Checked : Qt::Unchecked);
}

QStringList TldList::selectedTlds() const
{
    QStringList tlds;
    for (int i = 0; i < count(); ++i) {
        if (isTldSelected(i))
            tlds.append(item(i)->text());
    }
    return tlds;
}

void TldList::expandTldList()
{
    m_idleTicks = 0;
    m_timer.start();
    m_unfolded = true;
    setHeightTwips(count() * kEntryHeightTwips);
}

void TldList::tldCollapseTick()
{
    ++m_idleTicks;
    if (m_idleTicks == kFoldTicks) {
        m_timer.stop();
        m_unfolded = false;
        setHeightTwips(kFoldedHeightTwips);
    }
}

void TldList::setAllTldsSelected(bool selected)
{
    for (int i = 0; i < count(); ++i)
        setTldSelected(i, selected);
}

void TldList::mouseMoveEvent(QMouseEvent *event)
{
    expandTldList();
    QListWidget::mouseMoveEvent(event);
}

void TldList::setHeightTwips(int twips)
{
    resize(width(), twipsToPixels(twips));
}

void TldList::updateRowHeight()
{
    // Rows as high as the unfolded list allows, so that it shows every entry without a scroll bar.
    const int inner = twipsToPixels(count() * kEntryHeightTwips) - 2 * frameWidth();
    const int rowHeight = qMax(1, inner / qMax(1, count()));
    for (int i = 0; i < count(); ++i)
        item(i)->setSizeHint(QSize(0, rowHeight));
}

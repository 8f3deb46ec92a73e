#include "tldlist.h"

#include "geometry.h"

#include <QKeyEvent>
#include <QMouseEvent>

TldList::TldList(QWidget *parent, const QPoint &topLeft, int width) : QListWidget(parent)
{
    setObjectName(QStringLiteral("tldList"));
    // Only the current entry (the keyboard's cursor) is marked, by the focus frame; a highlighted row would read as
    // a chosen one.
    setSelectionMode(QAbstractItemView::NoSelection);
    setUniformItemSizes(true);
    // Folded, a scroll bar would leave no room for the entry; unfolded, every entry is visible anyway.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setGeometry(topLeft.x(), topLeft.y(), width, twipsToPixels(kFoldedHeightTwips));

    m_timer.setObjectName(QStringLiteral("tldFoldTimer"));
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

void TldList::toggle(int index)
{
    setTldSelected(index, !isTldSelected(index));
}

void TldList::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Select) && event->modifiers() == Qt::NoModifier &&
        currentRow() >= 0) {
        toggle(currentRow());
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

// The left button is handled here alone: the item view would toggle an entry only on its check square, and take
// a press there without making the entry current.
void TldList::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QListWidget::mousePressEvent(event);
        return;
    }
    const QModelIndex at = indexAt(event->position().toPoint());
    m_pressedRow = at.isValid() ? at.row() : -1;
    if (at.isValid())
        setCurrentIndex(at);
    event->accept();
}

void TldList::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click: two clicks toggle twice.
    if (event->button() == Qt::LeftButton)
        mousePressEvent(event);
    else
        QListWidget::mouseDoubleClickEvent(event);
}

void TldList::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QListWidget::mouseReleaseEvent(event);
        return;
    }
    const QModelIndex at = indexAt(event->position().toPoint());
    if (at.isValid() && at.row() == m_pressedRow)
        toggle(at.row());
    m_pressedRow = -1;
    event->accept();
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

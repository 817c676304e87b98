#include "HistoryTablePages.h"

#include "TrainHistory.h"
#include "TrainHistoryService.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>

HistoryTablePages::HistoryTablePages(QTableWidget *table, TrainHistoryService *service)
    : QObject(table)
    , m_table(table)
    , m_service(service)
    , m_viewport(table->viewport())
{
    connect(table->verticalScrollBar(), &QScrollBar::valueChanged, this, &HistoryTablePages::fillRowsInView);
    table->viewport()->installEventFilter(this);
}

void HistoryTablePages::show(int trainItemId, int count)
{
    // Another course starts at its newest record; the same course again (a
    // record added) stays where the trainee looks.
    if (trainItemId != m_trainItemId)
        m_table->scrollToTop();
    m_trainItemId = trainItemId;
    m_count = qMax(0, count);
    m_filledPages.clear();
    m_table->clearContents();
    m_table->setRowCount(m_count);
    fillRowsInView();
}

bool HistoryTablePages::eventFilter(QObject *watched, QEvent *event)
{
    // The viewport's events go on while the table is destroyed, its own
    // parts already gone: only a resize or show of the viewport, which come
    // while the table is whole, reach into it.
    if (watched == m_viewport && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        fillRowsInView();
    return false;
}

void HistoryTablePages::fillRowsInView()
{
    if (m_count == 0)
        return;
    // Rows are counted from the scroll bar: just after the rows changed the
    // view may not have laid them out yet, and rowAt() would not know them.
    const QScrollBar *bar = m_table->verticalScrollBar();
    const int rowHeight = qMax(1, m_table->verticalHeader()->defaultSectionSize());
    const int first = m_table->verticalScrollMode() == QAbstractItemView::ScrollPerItem ? bar->value()
                                                                                        : bar->value() / rowHeight;
    const int rowsInView = qMax(1, m_table->viewport()->height()) / rowHeight + 2;
    const int from = qBound(0, first, m_count - 1);
    const int to = qMin(m_count - 1, from + rowsInView);
    for (int page = from / pageSize; page <= to / pageSize; ++page)
        fillPage(page);
}

void HistoryTablePages::fillPage(int page)
{
    if (m_filledPages.contains(page))
        return;
    m_filledPages.insert(page);
    const int offset = page * pageSize;
    const QList<TrainHistory *> records = m_service->getHistoryPage(m_trainItemId, offset, pageSize);
    for (int i = 0; i < records.size() && offset + i < m_count; ++i) {
        const int row = offset + i;
        const QStringList cells = {QString::number(m_count - row), records.at(i)->trainDateTime(),
                                   records.at(i)->trainScore()};
        for (int column = 0; column < cells.size(); ++column) {
            auto *cell = new QTableWidgetItem(cells.at(column));
            cell->setTextAlignment(Qt::AlignCenter);
            m_table->setItem(row, column, cell);
        }
    }
    qDeleteAll(records);
}

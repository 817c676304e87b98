#pragma once

#include <QObject>
#include <QSet>

class QTableWidget;
class TrainHistoryService;

// The exercise frame's history table: a row for every record of the
// selected course, newest first, numbered from the oldest, as the frame
// lists them. A row's cells are made, and its record read, only once the
// row comes into view, a page of records at a time: a history of years
// then costs the window the rows it shows, not a record and three cells
// for every run ever trained.
class HistoryTablePages : public QObject
{
public:
    // Records read at a time: more than the table shows at once.
    static constexpr int pageSize = 100;

    // Lives as long as the table, and reads through the service, which
    // must outlive its use here.
    HistoryTablePages(QTableWidget *table, TrainHistoryService *service);

    // Lists `count` records of the course: that many rows, those in view
    // filled (the first page while the table has no size yet).
    void show(int trainItemId, int count);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillRowsInView();
    void fillPage(int page);

    QTableWidget *m_table;
    TrainHistoryService *m_service;
    // The table's viewport as it was made: compared with, never called.
    const QObject *m_viewport;
    int m_trainItemId = 0;
    int m_count = 0;
    QSet<int> m_filledPages;
};

#pragma once

#include "SoapXmlDocument.h"

#include <QAbstractListModel>
#include <QListView>
#include <QString>
#include <QVector>

class QRadioButton;

// One courseware of the account check's list.
struct Dict
{
    // On the server (row element "ID"); the download's "dictid".
    int id = 0;
    // "DictRootName", shown as given.
    QString name;
    // "DictRoot": kept with the courseware; nothing reads it.
    int root = 0;
    // "Memo", the description.
    QString memo;
};

// The coursewares of the list reply, in reply order. The rows are kept as
// the reply brought them and read as they are shown, so that a long list
// costs no work per row before it shows.
class DictListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit DictListModel(QObject *parent = nullptr);

    // What the result document is to keep of the list reply.
    static SoapXmlDocument::DataSetForm form();

    void setRows(QVector<SoapXmlDocument::Fields> rows);
    Dict at(int row) const;
    // The first row of that name, or -1.
    int rowOf(const QString &name) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    // The name as the display role.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QVector<SoapXmlDocument::Fields> m_rows;
};

// The courseware column: each row looks and behaves as a radio button of
// one exclusive group. A click, the arrow keys (and Home, End, the page
// keys) or Space on a row choose it, and a choice is never taken back, only
// replaced; the focused row shows the style's focus mark; a name too long
// for the column is cut with "…" and shown whole as its tool tip.
//
// The view lays out and draws only the rows on screen, all of one height,
// so that a list of any length shows at once: a column of real buttons
// took a minute for tens of thousands.
class DictListView : public QListView
{
    Q_OBJECT

public:
    explicit DictListView(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    // The chosen row, or -1 while none is.
    int chosenRow() const;
    void choose(int row);

signals:
    void chosen(int row);

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event = nullptr) const override;

private:
    // The button each row is drawn as, never shown: the style draws the
    // rows as it draws it.
    QRadioButton *m_look;
};

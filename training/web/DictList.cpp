#include "DictList.h"

#include "AccountReply.h"

#include <QHelpEvent>
#include <QPainter>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace {

const QString nameField = QStringLiteral("DictRootName");

QString fieldOf(const SoapXmlDocument::Fields &row, const QString &name)
{
    for (const auto &field : row) {
        if (field.first == name)
            return field.second;
    }
    return QString();
}

// Draws each row as `look` would draw itself with the row's name.
class RadioRowDelegate : public QStyledItemDelegate
{
public:
    RadioRowDelegate(QRadioButton *look, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_look(look)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QStyleOptionButton button = buttonFor(option, index.data().toString());
        m_look->style()->drawControl(QStyle::CE_RadioButton, &button, painter, m_look);
    }

    // As tall as the button with a line of text. The view makes every row
    // as wide as itself, so that it never scrolls sideways.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return QSize(1, m_look->sizeHint().height());
    }

    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override
    {
        if (event->type() != QEvent::ToolTip)
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        const QString name = index.data().toString();
        if (shownName(option, name) == name)
            QToolTip::hideText();
        else
            QToolTip::showText(event->globalPos(), name, view, option.rect);
        return true;
    }

private:
    QStyleOptionButton buttonFor(const QStyleOptionViewItem &option, const QString &name) const
    {
        QStyleOptionButton button;
        button.initFrom(m_look);
        button.rect = option.rect;
        button.state = (option.state & (QStyle::State_Enabled | QStyle::State_Active | QStyle::State_HasFocus
                                        | QStyle::State_MouseOver))
                     | (option.state & QStyle::State_Selected ? QStyle::State_On : QStyle::State_Off);
        // A button's text marks a shortcut with "&": the name's own stay
        // characters.
        button.text = shownName(option, name).replace(QLatin1Char('&'), QStringLiteral("&&"));
        return button;
    }

    // The name, cut with "…" where the row is too narrow for it.
    QString shownName(const QStyleOptionViewItem &option, const QString &name) const
    {
        QStyleOptionButton button;
        button.initFrom(m_look);
        button.rect = option.rect;
        const int width = m_look->style()->subElementRect(QStyle::SE_RadioButtonContents, &button, m_look).width();
        return button.fontMetrics.elidedText(name, Qt::ElideRight, width);
    }

    QRadioButton *m_look;
};

} // namespace

DictListModel::DictListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

SoapXmlDocument::DataSetForm DictListModel::form()
{
    return SoapXmlDocument::DataSetForm::storedRecords(
        QStringLiteral("Table"),
        {QStringLiteral("ID"), nameField, QStringLiteral("DictRoot"), QStringLiteral("Memo")});
}

void DictListModel::setRows(QVector<SoapXmlDocument::Fields> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

Dict DictListModel::at(int row) const
{
    Dict dict;
    for (const auto &field : m_rows.at(row)) {
        const QString &name = field.first;
        if (name == QLatin1String("ID"))
            dict.id = AccountReply::number(field.second);
        else if (name == nameField)
            dict.name = field.second;
        else if (name == QLatin1String("DictRoot"))
            dict.root = AccountReply::number(field.second);
        else if (name == QLatin1String("Memo"))
            dict.memo = field.second;
    }
    return dict;
}

int DictListModel::rowOf(const QString &name) const
{
    for (int row = 0; row < m_rows.size(); ++row) {
        if (fieldOf(m_rows.at(row), nameField) == name)
            return row;
    }
    return -1;
}

int DictListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant DictListModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    return fieldOf(m_rows.at(index.row()), nameField);
}

DictListView::DictListView(QWidget *parent)
    : QListView(parent)
    , m_look(new QRadioButton(this))
{
    m_look->hide();
    // Spaced and filled as the column of buttons in a scroll area that it
    // stands for: the style's spacing between the rows and around them,
    // the scroll area's background behind them.
    // A style that leaves the spacing to each pair of controls gives it
    // for two radio buttons, as a box layout of them would ask it.
    int spacing = style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, this);
    if (spacing < 0)
        spacing = style()->layoutSpacing(QSizePolicy::RadioButton, QSizePolicy::RadioButton, Qt::Vertical, nullptr, this);
    setSpacing(qMax(spacing, 0));
    viewport()->setBackgroundRole(QPalette::NoRole);
    setUniformItemSizes(true);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAttribute(Qt::WA_Hover);
    setItemDelegate(new RadioRowDelegate(m_look, this));
}

void DictListView::setModel(QAbstractItemModel *model)
{
    QListView::setModel(model);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this](const QItemSelection &selected) {
        if (!selected.isEmpty())
            emit chosen(selected.indexes().first().row());
    });
}

int DictListView::chosenRow() const
{
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void DictListView::choose(int row)
{
    if (model())
        setCurrentIndex(model()->index(row, 0));
}

QItemSelectionModel::SelectionFlags DictListView::selectionCommand(const QModelIndex &index, const QEvent *event) const
{
    if (!index.isValid())
        return QItemSelectionModel::NoUpdate;
    // A row is chosen where the mouse is pressed: dragging over others or
    // letting go changes nothing.
    if (event && (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonRelease))
        return QItemSelectionModel::NoUpdate;
    return QItemSelectionModel::ClearAndSelect;
}

/*
 * Holds one courseware of the list as a radio button: the id, root and memo are only stored and
 * returned, while the name is kept as given and also set as the button's text with each "&"
 * doubled.
 */
#include "DictRadioButton.h"

DictRadioButton::DictRadioButton(QWidget *parent)
    : QRadioButton(parent)
{
}

DictRadioButton::DictRadioButton(int id, const QString &name, int root, const QString &memo, QWidget *parent)
    : QRadioButton(parent)
    , m_id(id)
    , m_root(root)
    , m_memo(memo)
{
    setName(name);
}

int DictRadioButton::id() const
{
    return m_id;
}

void DictRadioButton::setId(int id)
{
    m_id = id;
}

QString DictRadioButton::name() const
{
    return m_name;
}

void DictRadioButton::setName(const QString &name)
{
    m_name = name;
    // A copy, because replace() changes the string in place and m_name must keep the name
    // undoubled.
    QString text = name;
    setText(text.replace(QLatin1Char('&'), QStringLiteral("&&")));
}

int DictRadioButton::root() const
{
    return m_root;
}

void DictRadioButton::setRoot(int root)
{
    m_root = root;
}

QString DictRadioButton::memo() const
{
    return m_memo;
}

void DictRadioButton::setMemo(const QString &memo)
{
    m_memo = memo;
}

#pragma once

#include <QRadioButton>
#include <QString>

// One courseware of the account check's list. The name comes from the
// server and shows as given: an "&" in it is doubled for the button text so
// that it stays a character and never becomes a shortcut.
class DictRadioButton : public QRadioButton
{
public:
    explicit DictRadioButton(QWidget *parent = nullptr);
    DictRadioButton(int id, const QString &name, int root, const QString &memo, QWidget *parent = nullptr);

    int id() const;
    void setId(int id);
    QString name() const;
    // Also the button's text.
    void setName(const QString &name);
    int root() const;
    void setRoot(int root);
    QString memo() const;
    void setMemo(const QString &memo);

private:
    int m_id = 0;
    QString m_name;
    int m_root = 0;
    QString m_memo;
};

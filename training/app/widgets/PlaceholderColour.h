#pragma once

#include <QObject>

class QColor;

// Keeps the placeholder text of every line edit ("帐号", "密码", "请输入登录
//密码，以验证操作") a readable grey. A style sheet that sets a colour, as
// the login and the password fields carry "color:black;", makes Qt 5 draw
// the placeholder in that very colour, so that it looked like a typed
// value; Qt's own placeholder (the text colour at half strength) is too pale
// to read on white. A placeholder that already stands apart from the text
// and reads well is left as it is.
class PlaceholderColour : public QObject
{
public:
    // Watches the application's widgets from now on; once per application.
    static void install();
    // The grey between `text` and `base` nearest `base` that still stands
    // out by 4.5:1 from it and from `around`.
    static QColor greyFor(const QColor &text, const QColor &base, const QColor &around);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};

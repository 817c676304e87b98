#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// Pictures that many widgets show, each decoded once while the application
// runs and shared from then on: an icon made from a path decodes its
// picture anew each time, and even a pixmap found in Qt's cache is first
// looked up by the file's time and size. Released with the application.
// Resource paths without a suffix are the rule here: make their icons
// through icon(), never as QIcon(path).
class SharedPictures
{
public:
    static QPixmap pixmap(const QString &path);
    static QIcon icon(const QString &path);
};

#include "SharedPictures.h"

#include <QCoreApplication>
#include <QHash>

namespace {

struct Store
{
    QHash<QString, QPixmap> pixmaps;
    QHash<QString, QIcon> icons;
};

Store *s_store = nullptr;

void releaseStore()
{
    delete s_store;
    s_store = nullptr;
}

Store &store()
{
    if (!s_store) {
        s_store = new Store;
        // Before the application is gone, and again for the next one.
        qAddPostRoutine(releaseStore);
    }
    return *s_store;
}

} // namespace

QPixmap SharedPictures::pixmap(const QString &path)
{
    auto &pixmaps = store().pixmaps;
    auto found = pixmaps.constFind(path);
    if (found == pixmaps.constEnd())
        found = pixmaps.insert(path, QPixmap(path));
    return *found;
}

QIcon SharedPictures::icon(const QString &path)
{
    auto &icons = store().icons;
    auto found = icons.constFind(path);
    if (found == icons.constEnd())
        found = icons.insert(path, QIcon(path));
    return *found;
}

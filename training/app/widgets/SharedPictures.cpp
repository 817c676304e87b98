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

namespace {

// Decodes a picture the first time its path is asked for; later calls share it.
template <typename Picture>
Picture cached(QHash<QString, Picture> &pictures, const QString &path)
{
    auto found = pictures.constFind(path);
    if (found == pictures.constEnd())
        found = pictures.insert(path, Picture(path));
    return *found;
}

} // namespace

QPixmap SharedPictures::pixmap(const QString &path)
{
    return cached(store().pixmaps, path);
}

QIcon SharedPictures::icon(const QString &path)
{
    // Made from the shared pixmap: an icon made from a path without a suffix
    // first asks the MIME database what the file is, and loading that
    // database takes longer than decoding all the icons of a window.
    auto found = store().icons.constFind(path);
    if (found == store().icons.constEnd())
        found = store().icons.insert(path, QIcon(pixmap(path)));
    return *found;
}

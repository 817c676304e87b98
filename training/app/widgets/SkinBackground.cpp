/*
 * Paints the current skin, taken from the shared cache, stretched over the whole window rect; a
 * picture that failed to load paints nothing.
 */
#include "SkinBackground.h"

#include "AppConst.h"
#include "SharedPictures.h"

#include <QPainter>
#include <QWidget>

void SkinBackground::paint(QWidget *window)
{
    // The skin changes with the user's choice.
    const QPixmap skin = SharedPictures::pixmap(AppConst::skinImage());
    if (skin.isNull())
        return;
    QPainter painter(window);
    painter.drawPixmap(window->rect(), skin);
}

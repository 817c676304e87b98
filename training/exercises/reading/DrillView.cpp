/*
 * Makes the graphics drills' view, sizes its scene so the origin is at the view's centre, and
 * builds their pen; the scene must be centred again once the view has its final size.
 */
#include "DrillView.h"

#include <QBrush>
#include <QGraphicsScene>
#include <QGraphicsView>

namespace DrillView {

QGraphicsView *create(QGraphicsScene *scene)
{
    auto *view = new QGraphicsView(scene);
    view->setObjectName(QStringLiteral("drillView"));
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setEnabled(false);
    view->setRenderHint(QPainter::Antialiasing);
    view->setStyleSheet(QStringLiteral("background-color:#C9C9C9;border:0px;"));
    return view;
}

void centreScene(QGraphicsScene *scene, const QGraphicsView *view)
{
    // Integer halves: an 801-wide view gives x from -400 to 401, so on odd sizes the origin is one
    // pixel off true centre.
    scene->setSceneRect(-(view->width() / 2), -(view->height() / 2), view->width(), view->height());
}

QPen pen(const QColor &colour, double width)
{
    return QPen(QBrush(colour), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

} // namespace DrillView

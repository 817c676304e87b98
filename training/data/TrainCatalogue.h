#pragma once

#include <QList>
#include <QString>

// One node of the fixed training catalogue. A node's parent is the nearest
// node before it whose depth is one less.
struct TrainCatalogueNode
{
    QString name;
    int levels = 0; // 0 training kind, 1 exercise, 2 course
    QString buttonIcon;
    QString windowClassName;
    // The description page under ":/catalogue/"; empty for a node whose
    // description is its plain title.
    QString briefFile;
};

// The training catalogue the trainer carries: two kinds, their exercises
// and the exercises' courses, in the order they are written.
class TrainCatalogue
{
public:
    static QList<TrainCatalogueNode> nodes();

    // The node's description: its page with every shared part put in place
    // of its "<!--#include NAME-->" marker, or the title when it has no page.
    static QString brief(const TrainCatalogueNode &node);
};

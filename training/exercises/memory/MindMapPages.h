#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One practice page of the mind-map training: the tab's title and the two
// HTML texts that the window joins into the page.
struct MindMapPage
{
    QString title;
    QString questionHtml;
    QString answerHtml;
};

// The built-in material of the mind-map training, read from the program's
// resources (":/mindmap/"). Relative picture names in the texts are
// resource paths once the page is shown against the base URL "qrc:/".
// A text that is missing from the resources reads as empty.
class MindMapPages
{
public:
    static QString lessonHtml();
    // The five section titles of the lesson; entry i heads anchor "a" + (i + 1).
    static QStringList lessonSectionTitles();

    // Course 1: three articles to summarise, each answered by a mind map.
    static QList<MindMapPage> basicPages();
    // Course 2: ten articles with numbered questions and written answers.
    static QList<MindMapPage> practicePages();
    // The pages of a course index (1 or 2); none for any other index.
    static QList<MindMapPage> pagesOfCourse(int courseIndex);
};

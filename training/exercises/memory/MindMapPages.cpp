/*
 * Reads the mind-map training's texts from the ":/mindmap/" resources as UTF-8. It pairs each
 * practice title with a question file and an answer file, numbered by the title's position in the
 * list.
 */
#include "MindMapPages.h"

#include <QFile>

namespace {

// The name is appended to the resource prefix. A missing or unreadable file gives an empty string
// rather than an error, so callers get empty HTML.
QString readText(const QString &name)
{
    QFile file(QStringLiteral(":/mindmap/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

QList<MindMapPage> readPages(const QString &stem, const QStringList &titles)
{
    QList<MindMapPage> pages;
    // Files are numbered from 1 by the title's place: the third title under stem "practice" reads
    // "practice3.html" and "practice3-answer.html". The list always has one page per title,
    // whether or not its files exist.
    for (int i = 0; i < titles.size(); ++i) {
        const QString base = stem + QString::number(i + 1);
        pages.append(MindMapPage{titles.at(i), readText(base + QStringLiteral(".html")),
                                 readText(base + QStringLiteral("-answer.html"))});
    }
    return pages;
}

} // namespace

QString MindMapPages::lessonHtml()
{
    return readText(QStringLiteral("lesson.html"));
}

QStringList MindMapPages::lessonSectionTitles()
{
    return QStringList{QStringLiteral("思维导图的由来"), QStringLiteral("思维导图概要"),
                       QStringLiteral("思维导图对速读的巨大作用"), QStringLiteral("思维导图的优势与作用"),
                       QStringLiteral("如何画思维导图")};
}

QList<MindMapPage> MindMapPages::basicPages()
{
    return readPages(QStringLiteral("basic"),
                     QStringList{QStringLiteral("《思维导图作笔记的好处》"), QStringLiteral("《高效速读记忆的重要性》"),
                                 QStringLiteral("《快速阅读的生理基础》")});
}

QList<MindMapPage> MindMapPages::practicePages()
{
    return readPages(QStringLiteral("practice"),
                     QStringList{QStringLiteral("《洪水中的神父》"), QStringLiteral("《领导的影响力来自哪里》"),
                                 QStringLiteral("《新道路交通安全法解读》"),
                                 QStringLiteral("《林肯轿车将十岁女童拖出3000米致死》"),
                                 QStringLiteral("《老年人的合理营养》"), QStringLiteral("《安利如何打造自己的品牌》"),
                                 QStringLiteral("《甲申年的中国外交》"), QStringLiteral("《2005，中国走进和谐社会》"),
                                 QStringLiteral("《把木梳卖给和尚》"), QStringLiteral("《四龄童家门口被绑走》")});
}

QList<MindMapPage> MindMapPages::pagesOfCourse(int courseIndex)
{
    // Course 0 is the lesson, which has no practice pages; it and any other index give an empty
    // list.
    if (courseIndex == 1)
        return basicPages();
    if (courseIndex == 2)
        return practicePages();
    return QList<MindMapPage>();
}

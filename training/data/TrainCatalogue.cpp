/*
 * Declares the fixed training catalogue as a flat, ordered list of nodes, and loads node
 * descriptions from HTML pages in the ":/catalogue/" resources. The three helpers stamp a node's
 * depth: 0 for a kind, 1 for an exercise, 2 for a course. Only exercises carry an icon and a
 * window class. brief() reads a node's page and puts shared parts in place of its include markers.
 */
#include "TrainCatalogue.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace {

// A kind has depth 0, with no button icon and no window class.
TrainCatalogueNode kind(const char *name, const char *page)
{
    return {QString::fromUtf8(name), 0, QString(), QString(), QString::fromLatin1(page)};
}

// The only depth that carries a button icon path and the name of the window class that runs the
// exercise.
TrainCatalogueNode exercise(const char *name, const char *icon, const char *windowClass, const char *page)
{
    return {QString::fromUtf8(name), 1, QString::fromLatin1(icon), QString::fromLatin1(windowClass),
            QString::fromLatin1(page)};
}

// A course has depth 2; its page name may be empty.
TrainCatalogueNode course(const char *name, const char *page)
{
    return {QString::fromUtf8(name), 2, QString(), QString(), QString::fromLatin1(page)};
}

// A page that cannot be opened reads as empty text, and so does an include that names a missing
// part.
QString readPage(const QString &file)
{
    QFile page(QStringLiteral(":/catalogue/") + file);
    if (!page.open(QIODevice::ReadOnly))
        return QString();
    // Line breaks in the page files are only for reading them; a
    // description is one line of markup.
    QStringList lines = QString::fromUtf8(page.readAll()).split(QLatin1Char('\n'));
    // Trimming each line and joining with no separator also removes the indentation between lines
    // of markup.
    for (QString &line : lines)
        line = line.trimmed();
    return lines.join(QString());
}

} // namespace

// The order is what builds the tree: each node's parent is the nearest earlier node one level up.
// Inserting a node anywhere therefore moves every later node of greater depth under it. A new list
// is built at each call.
QList<TrainCatalogueNode> TrainCatalogue::nodes()
{
    return {
        kind("速读训练", "sdxl.html"),
        exercise("消除音读", ":/sdxl/xcyd", "EliminatePronunciationWindow", "xcyd.html"),
        course("1、单一节奏训练", "xcyd-1.html"),
        course("2、位置循环训练", "xcyd-2.html"),
        course("3、变奏位置训练", "xcyd-3.html"),
        course("4、无声看图训练", "xcyd-4.html"),
        course("5、无声思考训练", "xcyd-5.html"),
        exercise("整体感知", ":/sdxl/ztgz", "HolisticPerceptionWindow", "ztgz.html"),
        course("1、单一图形感知", "ztgz-1.html"),
        course("2、多图形感知", "ztgz-2.html"),
        course("3、数字感知", "ztgz-3.html"),
        course("4、文字感知", "ztgz-4.html"),
        exercise("视幅扩展", ":/sdxl/sfkz", "VisionRangeWindow", "sfkz.html"),
        course("1、方形扩展", "sfkz-1.html"),
        course("2、圆形扩展", "sfkz-2.html"),
        course("3、数字舒尔特表", "sfkz-3.html"),
        course("4、文字舒尔特表", "sfkz-4.html"),
        course("5、字符扩展", "sfkz-5.html"),
        course("6、文字扩展", "sfkz-6.html"),
        exercise("焦点移动", ":/sdxl/jdyd", "FocusMoveWindow", "jdyd.html"),
        course("1、圆形移动", "jdyd-1.html"),
        course("2、波形横向移动", "jdyd-2.html"),
        course("3、波形纵向移动", "jdyd-3.html"),
        course("4、交叉移动", "jdyd-4.html"),
        course("5、文字横向移动", "jdyd-5.html"),
        course("6、文字纵向移动", "jdyd-6.html"),
        exercise("速读实战", ":/sdxl/sdsz", "ReadCombatWindow", "sdsz.html"),
        course("1、横向阅读", "sdsz-1.html"),
        course("2、纵向阅读", "sdsz-2.html"),
        course("3、横向提速", "sdsz-3.html"),
        course("4、纵向提速", "sdsz-4.html"),
        exercise("水平测试", ":/sdxl/spcs", "ReadExamWindow", "spcs.html"),
        course("1、横向测试", "spcs-1.html"),
        course("2、纵向测试", "spcs-2.html"),
        kind("记忆训练", "jyxl.html"),
        exercise("基础训练", ":/jyxl/jcxl", "MemoryBasicWindow", "jcxl.html"),
        course("1、点选数字", "jcxl-1.html"),
        course("2、点选奇数", "jcxl-2.html"),
        course("3、寻找同数", "jcxl-3.html"),
        course("4、寻找图片", "jcxl-4.html"),
        exercise("编码定位训练", ":/jyxl/bmdw", "CodePositionWindow", "bmdw.html"),
        course("1、数字编码", "bmdw-1.html"),
        course("2、人体编码", "bmdw-2.html"),
        course("3、家居定位", "bmdw-3.html"),
        exercise("扑克牌训练", ":/jyxl/pkpxl", "PokeTrainingWindow", "pkpxl.html"),
        course("1、编码原理", "pkpxl-1.html"),
        course("2、12张牌", "pkpxl-2.html"),
        course("3、24张牌", "pkpxl-3.html"),
        course("4、36张牌", "pkpxl-4.html"),
        course("5、52张牌", "pkpxl-5.html"),
        exercise("思维导图训练", ":/jyxl/swdtxl", "MindMapTrainingWindow", "swdtxl.html"),
        // The mind-map lessons bring their own pages; their description is
        // the plain title.
        course("1、原理讲解", ""),
        course("2、基础训练", ""),
        course("3、实战训练", ""),
    };
}

// A node without a page gets the part of its name after the first "、": "1、原理讲解" gives "原理讲解". A
// name without "、" gives empty text.
QString TrainCatalogue::brief(const TrainCatalogueNode &node)
{
    if (node.briefFile.isEmpty())
        return node.name.section(QStringLiteral("、"), 1);

    // The part name is a run of characters with no space and no '>', so "<!--#include
    // head.html-->" captures "head.html".
    static const QRegularExpression include(QStringLiteral("<!--#include ([^ >]+)-->"));
    QString page = readPage(node.briefFile);
    // Shared parts may themselves include parts; the bound keeps a part that
    // includes itself from looping.
    for (int expanded = 0; expanded < 100; ++expanded) {
        const QRegularExpressionMatch match = include.match(page);
        if (!match.hasMatch())
            break;
        page.replace(match.capturedStart(), match.capturedLength(), readPage(match.captured(1)));
    }
    return page;
}

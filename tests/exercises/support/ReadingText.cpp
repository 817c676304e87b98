/*
 * Builds a text of exactly `length` characters. It cycles through four paragraphs, each followed
 * by a newline, until the text is long enough, then cuts off the end. A length of zero or less
 * gives an empty string.
 */
#include "ReadingText.h"

#include <QStringList>

QString riverText(int length)
{
    const QStringList paragraphs = {
        QStringLiteral("清晨，小河还在薄雾里睡着。岸边的芦苇轻轻摇动，几只白鹭站在浅水中，一动不动地望着水面。"
                       "太阳从东边的山头慢慢升起来，雾气一点一点散开，河水变得明亮起来。"),
        QStringLiteral("村里的孩子们背着书包走过石桥，有的停下来往水里扔小石子，看着一圈圈的波纹向远处荡开。"
                       "老渔夫已经划着小船出发了，他说今天的风向正好，鱼会游到上游去。"),
        QStringLiteral("到了中午，河边的柳树下坐满了歇脚的人。有人在讲去年发大水的事，有人在商量明天去镇上赶集，"
                       "还有人什么也不说，只是眯着眼睛听蝉叫。"),
        QStringLiteral("傍晚的时候，晚霞把河面染成了橘红色。放牛的孩子赶着牛群回家，牛铃叮当叮当地响着，"
                       "一直响到村口。炊烟升起来了，饭菜的香味飘得很远很远。"),
    };
    QString text;
    for (int i = 0; text.size() < length; ++i)
        text += paragraphs.at(i % paragraphs.size()) + QLatin1Char('\n');
    return text.left(length);
}

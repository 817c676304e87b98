#include "BlinkTestRules.h"

#include "RandomSource.h"
#include "TrainScoreText.h"

#include <QSet>
#include <QStringList>
#include <QStringView>

#include <functional>

namespace {

// A piece of `source` of `length` characters among those `fits` accepts,
// each offset equally likely; a random piece when none fits, all of
// `source` when it is shorter than `length`.
QString drawPiece(const QString &source, int length, const std::function<bool(QStringView)> &fits)
{
    const int offsets = source.size() - length + 1;
    if (offsets < 1)
        return source;
    const QStringView text(source);
    // A few blind draws find a fitting piece at once in most texts; only a
    // text with few of them is searched through. Either way each fitting
    // offset is as likely as any other.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int offset = RandomSource::pickIndex(offsets);
        if (fits(text.mid(offset, length)))
            return source.mid(offset, length);
    }
    QList<int> fitting;
    for (int offset = 0; offset < offsets; ++offset) {
        if (fits(text.mid(offset, length)))
            fitting.append(offset);
    }
    const int offset = fitting.isEmpty() ? RandomSource::pickIndex(offsets)
                                         : fitting.at(RandomSource::pickIndex(fitting.size()));
    return source.mid(offset, length);
}

bool listed(const QStringList &options, QStringView piece)
{
    for (const QString &option : options) {
        if (QStringView(option) == piece)
            return true;
    }
    return false;
}

} // namespace

QString BlinkTestRules::cleanedText(const QString &content)
{
    QString text = content;
    text.remove(QStringLiteral("\r\n"));
    // Our articles break their lines with "\n" alone; a break left in would
    // split the flashed lines and the options.
    text.remove(QLatin1Char('\n'));
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\t'));
    text.remove(QLatin1Char(' '));
    return text;
}

int BlinkTestRules::flashedLength(int rows, int cols, int textLength)
{
    return qMax(0, qMin(qMax(0, rows) * qMax(0, cols), textLength));
}

BlinkFlash BlinkTestRules::chooseFlash(const QString &cleanedText, int rows, int cols)
{
    const int length = flashedLength(rows, cols, cleanedText.size());
    BlinkFlash flash;
    flash.offset = RandomSource::pickIndex(cleanedText.size() - length + 1);
    flash.shownText = cleanedText.mid(flash.offset, length);
    flash.restText = cleanedText.left(flash.offset) + cleanedText.mid(flash.offset + length);
    return flash;
}

int BlinkTestRules::optionLength(int flashedLength)
{
    int length = 0;
    while (flashedLength >> (length + 1))
        ++length;
    return flashedLength > 0 ? length : 0;
}

int BlinkTestRules::questionCount(int flashedLength)
{
    if (flashedLength > 10)
        return 3;
    return flashedLength >= 5 ? 2 : 1;
}

QString BlinkTestRules::questionTitle(int number)
{
    return QStringLiteral("第%1题").arg(number);
}

QList<QuestionItem> BlinkTestRules::buildQuestions(const QString &shownText, const QString &restText,
                                                   int answeredBefore)
{
    const int length = optionLength(shownText.size());
    const int count = questionCount(shownText.size());

    // Every piece of the flashed text that an option could be; a wrong
    // option must be none of them.
    QSet<QStringView> shownPieces;
    const QStringView shown(shownText);
    for (int offset = 0; offset + length <= shown.size(); ++offset)
        shownPieces.insert(shown.mid(offset, length));

    QList<QuestionItem> questions;
    QStringList groupOptions;
    for (int q = 1; q <= count; ++q) {
        QStringList options;
        options << drawPiece(shownText, length, [&](QStringView piece) { return !listed(groupOptions, piece); });
        for (int wrong = 0; wrong < 3; ++wrong) {
            options << drawPiece(restText, length, [&](QStringView piece) {
                return !shownPieces.contains(piece) && !listed(options, piece) && !listed(groupOptions, piece);
            });
        }
        groupOptions += options;

        QuestionItem question;
        question.id = q;
        question.type = 1;
        question.title = questionTitle(answeredBefore + q);
        question.options = options;
        questions.append(question);
    }
    return questions;
}

QString BlinkTestRules::initialGroupTitle(int groupCount)
{
    return QStringLiteral("闪读测试 — 共") + QString::number(groupCount)
        + QStringLiteral("组测试，当前第0组。已完成0道测试题，共答对0道，正确率0％。");
}

QString BlinkTestRules::groupTitle(int groupCount, int group, int answered, int right)
{
    return QStringLiteral("闪读测试 | 共 %1 组测试，当前第 %2 组 | 已完成 %3 道测试题，共答对 %4 道，正确率 %5％")
        .arg(groupCount)
        .arg(group)
        .arg(answered)
        .arg(right)
        .arg(TrainScoreText::percentOf(right, answered));
}

int BlinkTestRules::fittedRows(int rows, int panelTop, int panelHeight, int groupBoxTop, int panelPadding,
                               int lineHeight)
{
    if (panelTop + panelHeight <= groupBoxTop || lineHeight <= 0)
        return rows;
    return qMax(1, (groupBoxTop - panelTop - panelPadding) / lineHeight);
}

int BlinkTestRules::countdownDigit(qint64 elapsedMs)
{
    return 3 - int((qMax<qint64>(0, elapsedMs) / 1000) % 3);
}

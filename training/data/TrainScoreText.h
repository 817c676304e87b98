#pragma once

#include <QString>

// The score texts that the exercise windows store with a training-history
// record, and the two readings the data layer takes of them.
class TrainScoreText
{
public:
    // "2分钟": the run length in whole minutes.
    static QString minutes(int minutes);
    // "7×7": a Schulte grid's side, twice.
    static QString gridSize(int side);
    // "未通过": a Schulte grid that was not finished.
    static QString notPassed();
    // "80% | 61%": the level test, article questions first, then the blink test.
    static QString levelTest(int articlePercent, int blinkPercent);
    // "77%".
    static QString percent(int percent);
    // "77％": the body-code and home-code exams.
    static QString fullWidthPercent(int percent);
    // "23": the digit-order drill.
    static QString number(int number);

    // right × 100 / total, the fraction cut off; 0 without questions.
    static int percentOf(int right, int total);

    // The mean of the two percentages of a level-test text, the fraction cut
    // off. A part that is missing or is not a whole number followed by "%"
    // counts as 0.
    static int levelTestValue(const QString &score);
    // A plain decimal number, or 0 for any other form.
    static int plainNumber(const QString &score);
};

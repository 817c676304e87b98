#pragma once

#include <QLabel>
#include <QStringList>

// A label set up in one call: text, point size at 96 DPI, colour, weight.
// Its text may be rich text; outside values (account names, server tips)
// go in through setTextWithValues, which escapes them where they land.
class TextLabel : public QLabel
{
    Q_OBJECT

public:
    TextLabel(const QString &text, int pointSize, const QString &colour, int weight,
              QWidget *parent = nullptr);

    // Shows `pattern` as rich text with %1, %2, ... replaced by `values`
    // taken as plain text.
    void setTextWithValues(const QString &pattern, const QStringList &values);

    // `pattern` with %1..%n replaced in one pass by the escaped values, so a
    // value can neither add markup nor supply a later placeholder.
    static QString withValues(const QString &pattern, const QStringList &values);
};

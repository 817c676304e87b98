/*
 * An application-wide event filter that, whenever a line edit is polished or its palette changes,
 * checks the placeholder colour of the Active and Inactive groups. When a placeholder equals the
 * text colour or lacks readable contrast against the base or the button colour, greyFor picks a
 * grey between base and text and the edit gets a new palette. install adds the filter only to a
 * QApplication and only once, found again by its object name; the filter never consumes an event.
 */
#include "PlaceholderColour.h"

#include "ContrastRatio.h"

#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QLineEdit>
#include <QPalette>


namespace {

const char *const installedName = "placeholderColour";

// The placeholder as it shows: its colour laid over the field's base.
QColor shown(const QColor &placeholder, const QColor &base)
{
    // Alpha-blends onto the base, e.g. black at alpha 0.5 over white gives mid grey (0.5, 0.5,
    // 0.5).
    const double a = placeholder.alphaF();
    return QColor::fromRgbF(placeholder.redF() * a + base.redF() * (1 - a),
                            placeholder.greenF() * a + base.greenF() * (1 - a),
                            placeholder.blueF() * a + base.blueF() * (1 - a));
}

} // namespace

void PlaceholderColour::install()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!qobject_cast<QApplication *>(app) || app->findChild<PlaceholderColour *>(QLatin1String(installedName)))
        return;
    auto *filter = new PlaceholderColour(app);
    filter->setObjectName(QLatin1String(installedName));
    app->installEventFilter(filter);
}

QColor PlaceholderColour::greyFor(const QColor &text, const QColor &base, const QColor &around)
{
    QColor grey;
    // Walks from halfway between base and text (t = 0.5) towards the text colour in steps of 0.05,
    // stopping at the first grey readable on both backgrounds; if none is, the loop ends on the
    // text colour itself.
    for (int step = 10; step <= 20; ++step) {
        const double t = step / 20.0;
        grey = QColor::fromRgbF(base.redF() + (text.redF() - base.redF()) * t,
                                base.greenF() + (text.greenF() - base.greenF()) * t,
                                base.blueF() + (text.blueF() - base.blueF()) * t);
        // A little above the bar, so that rounding never drops it below.
        const double aim = ContrastRatio::readable + 0.1;
        if (ContrastRatio::between(grey, base) >= aim && ContrastRatio::between(grey, around) >= aim)
            break;
    }
    return grey;
}

bool PlaceholderColour::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Polish && event->type() != QEvent::PaletteChange)
        return false;
    auto *edit = qobject_cast<QLineEdit *>(watched);
    if (!edit)
        return false;
    QPalette palette = edit->palette();
    bool changed = false;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        const QColor text = palette.color(group, QPalette::Text);
        const QColor base = palette.color(group, QPalette::Base);
        // A field drawn by a style sheet without a background of its own
        // (the combo box's edit) shows the button colour instead of the base.
        const QColor around = palette.color(group, QPalette::Button);
        const QColor placeholder = palette.color(group, QPalette::PlaceholderText);
        const bool readable = ContrastRatio::between(shown(placeholder, base), base) >= ContrastRatio::readable
            && ContrastRatio::between(shown(placeholder, around), around) >= ContrastRatio::readable;
        // A placeholder already distinct from the text and readable on both backgrounds is kept.
        if (placeholder.rgb() != text.rgb() && readable)
            continue;
        const QColor grey = greyFor(text, base, around);
        // When only the text colour itself would be readable, or even the found grey fails against
        // the base, the placeholder is left as it is.
        if (grey.rgb() == text.rgb() || ContrastRatio::between(grey, base) < ContrastRatio::readable)
            continue;
        palette.setColor(group, QPalette::PlaceholderText, grey);
        changed = true;
    }
    // Set only on change; the new palette sends another PaletteChange, which then finds the
    // colours already readable.
    if (changed)
        edit->setPalette(palette);
    return false;
}

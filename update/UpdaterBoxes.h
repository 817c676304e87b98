#pragma once

#include "Prompter.h"

#include <QString>
#include <QStringList>

class QWidget;

// The updater's boxes. Every one shows its text as it stands: some carry a
// path or an error text from the server.
namespace UpdaterBoxes {

// The title of all but the hand-over's failure.
extern const QString tipTitle;

int ask(QWidget *parent, Prompter::Icon icon, const QString &title, const QString &text, const QStringList &buttons,
        int defaultButton);
// "是" and "否" under the title "提示"; true for "是".
bool confirm(QWidget *parent, const QString &text, bool yesIsDefault);
// One "确定".
void tell(QWidget *parent, Prompter::Icon icon, const QString &title, const QString &text);
// The box of an updater started by hand while another one's window is
// open. That window keeps itself above every other; a window manager keeps
// it above a plain box shown later too, so this box stays above other
// programs' windows while it is up.
void tellOtherWindowOpen();

// A name as a box shows it: one of hundreds of characters has no place to
// wrap and would run past the box's edge, so its start and end stay and the
// middle gives way.
QString shownName(const QString &name);

} // namespace UpdaterBoxes

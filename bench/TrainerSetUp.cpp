/*
 * Readies a process the way the trainer is before its first exercise window, and settles pending
 * work before a measurement. setUpAsTheTrainer puts the font in place, applies the skin and font,
 * and shows a frame window for a single event-loop pass. showPending runs passes of the event loop
 * under an application-wide spy until one pass has no layout, polish or paint event in it.
 */
#include "TrainerSetUp.h"

#include "AppConst.h"
#include "BaseSimpleWindow.h"
#include "ProgramNames.h"

#include <QCoreApplication>
#include <QEvent>
#include <QDir>
#include <QFile>

#include <cstdio>

bool setUpAsTheTrainer(const QString &programDir, const char *program)
{
    const QString font = QDir(programDir).filePath(ProgramNames::fontFile);
    // An existing font file is kept; the copy happens only when it is missing.
    if (!QFile::exists(font) && !QFile::copy(QStringLiteral(DELIVERED_FONT), font)) {
        std::fprintf(stderr, "%s: cannot put the font file %s into the program folder\n", program, DELIVERED_FONT);
        return false;
    }
    AppConst::applySkinAndFont();
    // The frame is local, so it is destroyed on return, after one pass of the event loop.
    BaseSimpleWindow frame;
    frame.showCloseButtonOnly();
    frame.show();
    QCoreApplication::processEvents();
    return true;
}

namespace {

// Notes whether a pass of the event loop laid out, polished or painted.
class PaintSpy : public QObject
{
public:
    bool seen = false;

    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::LayoutRequest:
        case QEvent::UpdateRequest:
        case QEvent::UpdateLater:
        case QEvent::Paint:
        case QEvent::Polish:
        case QEvent::PolishRequest:
            seen = true;
            break;
        default:
            break;
        }
        return false;
    }
};

} // namespace

void showPending()
{
    PaintSpy spy;
    // On the application object the filter sees the events of every object.
    QCoreApplication::instance()->installEventFilter(&spy);
    // A bound, in case something repaints itself for ever.
    for (int pass = 0; pass < 20; ++pass) {
        // Reset before each pass, so the loop ends at the first pass with none of these events,
        // after at most 20 passes.
        spy.seen = false;
        QCoreApplication::processEvents();
        if (!spy.seen)
            break;
    }
    QCoreApplication::instance()->removeEventFilter(&spy);
}

const char *trainerSetUpDescription()
{
    return "set up as the trainer is before its first exercise window: the delivered font file, the skin's style "
           "sheet and the application font by the trainer's own step, a window of the login and main windows' "
           "frame shown";
}

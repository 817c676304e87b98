#include "TrainerSetUp.h"

#include "AppConst.h"
#include "BaseSimpleWindow.h"
#include "ProgramNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

bool setUpAsTheTrainer(const QString &programDir, const char *program)
{
    const QString font = QDir(programDir).filePath(ProgramNames::fontFile);
    if (!QFile::exists(font) && !QFile::copy(QStringLiteral(DELIVERED_FONT), font)) {
        std::fprintf(stderr, "%s: cannot put the font file %s into the program folder\n", program, DELIVERED_FONT);
        return false;
    }
    AppConst::applySkinAndFont();
    BaseSimpleWindow frame;
    frame.showCloseButtonOnly();
    frame.show();
    QCoreApplication::processEvents();
    return true;
}

const char *trainerSetUpDescription()
{
    return "set up as the trainer is before its first exercise window: the delivered font file, the skin's style "
           "sheet and the application font by the trainer's own step, a window of the login and main windows' "
           "frame shown";
}

#pragma once

#include <QString>

// What the trainer has done before its first exercise window, done the
// same way for every window benchmark, so that none of them can time a
// window under another look than the trainee's:
// - the program folder holds the delivered font file ("vemodft.dll");
// - the skin's style sheet and the application font are set by the
//   trainer's own start-up step (AppConst::applySkinAndFont), under the
//   current user's skin;
// - one window of the login and main windows' frame (title bar with the
//   close button only, as on the login window) has been built and shown:
//   both are on screen before any exercise, so the title bar's pictures
//   are decoded and the frame's widgets polished once.
// False, said on stderr, when the font file could not be put in place.
bool setUpAsTheTrainer(const QString &programDir, const char *program);

// One line that says so, for the benchmarks' output.
const char *trainerSetUpDescription();

// Handles pending events until the windows have nothing left to lay out or
// paint. One pass of the event loop can leave to the next the paint that
// its own layout asked for, so a single processEvents() may return before
// the trainee sees anything.
void showPending();

#pragma once

#include <QStringList>

// A media-player backend for tests: no audio device, no GStreamer. It is a
// media service plug-in built into the test; install() makes it the only
// one Qt finds, so every QMediaPlayer made afterwards runs on it. A local
// file that exists and is not empty "plays" (buffered, metadata available);
// anything else fails, shortly after play(), the way a missing or broken
// file fails: invalid media and a resource error.
class ScriptedMusicBackend
{
public:
    // Call before the first QMediaPlayer of the process is made. Plug-ins
    // of other kinds that are already loaded stay loaded.
    static void install();

    // Local paths that play() was called for, in order, since the last reset.
    static QStringList playAttempts();
    static void reset();
};

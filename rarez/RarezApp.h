#pragma once

#include <QString>

#include <memory>

class SingleInstance;

// The program object: one instance at a time, guarded by the mutex "rarez"
// in the program folder, runs the exercise dialog until it closes.
class RarezApp
{
public:
    explicit RarezApp(const QString &programDir);
    ~RarezApp();

    RarezApp(const RarezApp &) = delete;
    RarezApp &operator=(const RarezApp &) = delete;

    // Runs the dialog; returns at once, without a window, when another
    // instance holds the mutex. False in that case.
    bool Startup();
    void Shutdown();

    static const QString mutexName;

private:
    std::unique_ptr<SingleInstance> m_mutex;
};

#pragma once

#include <QString>

#include <memory>

class QTranslator;
class SingleInstance;

// The program object: one instance at a time, guarded by the mutex "rarez"
// in the program folder, runs the exercise dialog until it closes. While it
// lives, Qt's own texts are in Chinese (":/qm/qt_zh_CN" of doder_resources).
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

private:
    std::unique_ptr<SingleInstance> m_mutex;
    std::unique_ptr<QTranslator> m_qtTranslator;
};

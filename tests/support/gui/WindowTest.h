#pragma once

#include "ScriptedPrompter.h"
#include "TempProgramFolder.h"
#include "TrainingFixture.h"

#include <QObject>
#include <QTranslator>

#include <memory>

class User;

// The base of a window test. Once: the scripted music backend (no audio
// device), the trainer's Chinese texts and the speed levels. For every test
// function: a fresh program folder with its database open, the training
// catalogue or, if asked, the whole TrainingFixture (whose trainee is then
// the current user), and a ScriptedPrompter. Afterwards the shell's
// pointers and hooks of AppConst are unset and the current user is put
// back. QtTest finds the slots here; a test with more to do declares its own
// and calls these first (the cleanup last).
class WindowTest : public QObject
{
    Q_OBJECT

public:
    enum Contents { Catalogue, TrainingData };
    explicit WindowTest(Contents contents = Catalogue);

protected slots:
    void initTestCase();
    void init();
    void cleanup();

protected:
    std::unique_ptr<TempProgramFolder> m_folder;
    // Only with TrainingData.
    std::unique_ptr<TrainingFixture> m_fixture;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    QTranslator m_translator;
    // The current user before the test; put back after it.
    User *m_previousUser = nullptr;

private:
    Contents m_contents;
};

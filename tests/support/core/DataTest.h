#pragma once

#include "TempProgramFolder.h"
#include "TrainingFixture.h"

#include <QObject>

#include <memory>

// The base of a data-layer test: every test function runs on a fresh
// program folder with its database open and, if asked, the trainee and
// material of TrainingFixture in it. QtTest finds init() and cleanup() here;
// a test with more to set up declares its own and calls these first (and
// last).
class DataTest : public QObject
{
    Q_OBJECT

public:
    enum Contents { EmptyDatabase, TrainingData };
    explicit DataTest(Contents contents = EmptyDatabase);

protected slots:
    void init();
    void cleanup();

protected:
    std::unique_ptr<TempProgramFolder> m_folder;
    // Only with TrainingData.
    std::unique_ptr<TrainingFixture> m_fixture;

private:
    Contents m_contents;
};

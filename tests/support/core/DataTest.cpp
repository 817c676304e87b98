/*
 * Gives each test function a fresh temporary program folder with an open database, plus a built
 * training fixture when asked.
 */
#include "DataTest.h"

#include <QtTest>

DataTest::DataTest(Contents contents)
    : m_contents(contents)
{
}

void DataTest::init()
{
    m_folder = std::make_unique<TempProgramFolder>();
    QVERIFY(m_folder->openDatabase());
    if (m_contents == TrainingData) {
        m_fixture = std::make_unique<TrainingFixture>();
        QVERIFY(m_fixture->build());
    }
}

void DataTest::cleanup()
{
    m_fixture.reset();
    m_folder.reset();
}

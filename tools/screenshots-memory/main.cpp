// screenshots-memory OUTDIR
// Starts the trainer the way the program does in a throw-away program folder
// holding one trainee, copies the built picture-recall pictures into its
// "resource/xztp/", logs in, opens the basic memory training from the memory
// page's button and saves, each while the drill waits after an answer:
// memory-digitorder.png (the row with a number just clicked right),
// memory-counting.png (a counting question answered wrong: the cross, the
// right option blue, the occurrences red), memory-picturepreview.png (the
// picture to remember) and memory-picturegrid.png (the grid with the answer
// green and a wrong pick red). Then opens holistic perception from the
// speed-reading page for the pictures of HolisticShots.h.
#include "AppConst.h"
#include "BaseReadTrainWindow.h"
#include "Clock.h"
#include "HolisticShots.h"
#include "JYXLWidget.h"
#include "MainWindow.h"
#include "Prompter.h"
#include "SDXLWidget.h"
#include "ScreenshotSession.h"
#include "Trainees.h"
#include "ToolButton2.h"
#include "User.h"
#include "UserService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QtTest/QTest>

#include <cstdio>
#include <functional>

namespace {

// Answers every box with its first button ("是" to the stop question).
class FirstButtonPrompter : public Prompter
{
public:
    int showMessage(const Message &) override { return 0; }
    QStringList chooseFiles(const FileRequest &) override { return QStringList(); }
    int execDialog(QDialog *) override { return 0; }
};

// Waits take no time; the next wait of a given length first runs a hook,
// so a picture can be taken while the drill shows an answer.
class HookClock : public Clock
{
public:
    void waitProcessingEvents(int ms) override
    {
        QCoreApplication::processEvents();
        if (hook && ms == hookWait) {
            const std::function<void()> once = std::move(hook);
            hook = nullptr;
            once();
        }
    }
    void at(int ms, std::function<void()> action)
    {
        hookWait = ms;
        hook = std::move(action);
    }

    int hookWait = 0;
    std::function<void()> hook;
};

bool storeTrainee()
{
    return storeRememberedTrainee(QStringLiteral("lisi"), 12) > 0;
}

bool copyPictures(const QString &programFolder)
{
    const QDir built(QStringLiteral(BUILT_XZTP));
    const QDir target(QDir(programFolder).filePath(QStringLiteral("resource/xztp")));
    if (!target.mkpath(QStringLiteral(".")))
        return false;
    const QStringList names = built.entryList(QDir::Files);
    for (const QString &name : names)
        QFile::copy(built.filePath(name), target.filePath(name));
    return names.size() >= 25;
}

int failures = 0;

template<typename T = QWidget>
T *child(QWidget *window, const QString &name)
{
    T *found = window ? window->findChild<T *>(name) : nullptr;
    if (!found) {
        std::fprintf(stderr, "screenshots-memory: no %s\n", qPrintable(name));
        ++failures;
    }
    return found;
}

void save(ScreenshotSession &session, QWidget *window, const QString &name)
{
    QTest::qWait(400);
    if (!window || !session.save(window, name))
        ++failures;
}

void click(QWidget *window, const QString &name)
{
    if (auto *button = child<QAbstractButton>(window, name))
        button->click();
}

// The visible, enabled widget of that name and type whose text is `text`
// (any text when empty).
template<typename T>
T *findShown(QWidget *window, const QString &name, const QString &text = QString())
{
    for (T *each : window->findChildren<T *>(name))
        if (each->isVisible() && each->isEnabled() && (text.isEmpty() || each->text() == text))
            return each;
    std::fprintf(stderr, "screenshots-memory: no %s %s on show\n", qPrintable(name), qPrintable(text));
    ++failures;
    return nullptr;
}

void begin(QWidget *window, int course)
{
    if (auto *pause = child(window, QStringLiteral("pauseButton"))) {
        if (pause->isVisible())
            click(window, QStringLiteral("pauseButton"));
    }
    click(window, QStringLiteral("courseButton%1").arg(course));
    QTest::qWait(300);
    click(window, QStringLiteral("startButton"));
    QTest::qWait(300);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ScreenshotSession session("screenshots-memory", app.arguments(), false);
    if (!session.isValid())
        return 2;
    if (!copyPictures(session.folderPath())) {
        std::fprintf(stderr, "screenshots-memory: no built pictures in %s\n", BUILT_XZTP);
        return 1;
    }
    if (!session.startTrainer(storeTrainee) || !session.logIn())
        return 1;
    auto *main = static_cast<MainWindow *>(AppConst::mainWindow.data());
    FirstButtonPrompter prompter;
    Prompter::install(&prompter);
    HookClock clock;
    Clock::install(&clock);
    main->turnPage(QStringLiteral("6"));
    QTest::qWait(1000);

    auto *memoryPage = main->findChild<JYXLWidget *>();
    if (auto *button = child<ToolButton2>(memoryPage, QStringLiteral("itemButton0")))
        button->click();
    BaseReadTrainWindow *window = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *exercise = qobject_cast<BaseReadTrainWindow *>(widget);
        if (exercise && exercise->isVisible())
            window = exercise;
    }
    if (!window || !QTest::qWaitForWindowExposed(window)) {
        std::fprintf(stderr, "screenshots-memory: the memory page opened no window\n");
        return 1;
    }
    QTest::qWait(800);

    // Digit order: 1 and 2 clicked, then 3, pictured in the pause after it.
    begin(window, 0);
    for (const QString &number : {QStringLiteral("1"), QStringLiteral("2")})
        if (auto *cell = findShown<QAbstractButton>(window, QStringLiteral("cell"), number)) {
            cell->click();
            QTest::qWait(100);
        }
    clock.at(200, [&] { save(session, window, QStringLiteral("memory-digitorder.png")); });
    if (auto *cell = findShown<QAbstractButton>(window, QStringLiteral("cell"), QStringLiteral("3")))
        cell->click();

    // Counting: a wrong answer.
    begin(window, 2);
    clock.at(2000, [&] { save(session, window, QStringLiteral("memory-counting.png")); });
    for (QRadioButton *option : window->findChildren<QRadioButton *>(QStringLiteral("option"))) {
        if (option->isVisible() && option->text() != option->property("rightValue").toString()) {
            option->click();
            break;
        }
    }

    // Picture recall: the picture, then a wrong pick.
    clock.at(5000, [&] { save(session, window, QStringLiteral("memory-picturepreview.png")); });
    begin(window, 3);
    clock.at(3000, [&] { save(session, window, QStringLiteral("memory-picturegrid.png")); });
    for (ToolButton2 *button : window->findChildren<ToolButton2 *>(QStringLiteral("imageButton"))) {
        if (button->isVisible() && !button->property("isAnwser").toBool()) {
            button->click();
            break;
        }
    }
    if (clock.hook) {
        std::fprintf(stderr, "screenshots-memory: a drill never came to its wait of %d ms\n", clock.hookWait);
        ++failures;
    }

    click(window, QStringLiteral("pauseButton"));
    click(window, QStringLiteral("closeButton"));
    QTest::qWait(300);
    Clock::install(nullptr);

    main->turnPage(QStringLiteral("5"));
    QTest::qWait(1000);
    if (auto *speedReadingPage = main->findChild<SDXLWidget *>())
        failures += shootHolistic(session, speedReadingPage);
    else
        ++failures;
    Prompter::install(nullptr);
    return failures == 0 ? 0 : 1;
}

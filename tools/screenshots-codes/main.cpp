// screenshots-codes OUTDIR
// Starts the trainer the way the program does in a throw-away program folder
// holding one trainee whose number codes are all set, logs in, opens the
// code-positioning and mind-map windows from the memory page's buttons and
// saves: codes-number.png, codes-body.png, codes-home.png (the three
// practice pages), codes-question.png (a number-code question),
// codes-bodytest.png (the body test, a few answers in), mindmap-lesson.png
// (the lesson with its contents open) and mindmap-answer.png (a course-2
// tab with its reference answer shown).
#include "AppConst.h"
#include "Trainees.h"
#include "ExerciseShots.h"
#include "BaseReadTrainWindow.h"
#include "JYXLWidget.h"
#include "LoginWindow.h"
#include "MainWindow.h"
#include "Prompter.h"
#include "ScreenshotSession.h"
#include "ToolButton2.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QWebFrame>
#include <QWebView>
#include <QtTest/QTest>

#include <cstdio>
#include <memory>

namespace {

// Counts each failed save or failed exercise opening; a missing child or button is only reported
// by child() and click(), so it does not raise this count or the exit status.
int failures = 0;

// The 400 ms wait lets the window finish painting before the grab; a null window counts as a
// failure instead of reaching the session.
void save(ScreenshotSession &session, QWidget *window, const QString &name)
{
    QTest::qWait(400);
    if (!window || !session.save(window, name))
        ++failures;
}

// Finds a named descendant of type T and prints the name to stderr when none is found; a null
// window also gives null, so callers can pass on earlier results unchecked.
template<typename T = QWidget>
T *child(QWidget *window, const QString &name)
{
    T *found = window ? window->findChild<T *>(name) : nullptr;
    if (!found)
        std::fprintf(stderr, "screenshots-codes: no %s\n", qPrintable(name));
    return found;
}

// Calls click() on the button directly rather than simulating a mouse press; a missing button is
// skipped after child() has reported it.
void click(QWidget *window, const QString &name)
{
    if (auto *button = child<QAbstractButton>(window, name))
        button->click();
}

BaseReadTrainWindow *openExercise(QWidget *page, int item)
{
    BaseReadTrainWindow *window = ExerciseShots::openExercise("screenshots-codes", page, item);
    if (!window)
        ++failures;
    return window;
}

void practise(QWidget *window, int course)
{
    if (!ExerciseShots::practise("screenshots-codes", window, course))
        ++failures;
}

// Evaluates the script in the view's main frame and returns its result; a null view gives an
// invalid QVariant and runs nothing.
QVariant js(QWebView *view, const QString &script)
{
    return view ? view->page()->mainFrame()->evaluateJavaScript(script) : QVariant();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ScreenshotSession session("screenshots-codes", app.arguments(), false);
    if (!session.isValid())
        return 2;
    if (!session.startTrainer(storeCodeTrainee))
        return 1;
    // The casts assume the session has put a LoginWindow and a MainWindow behind these
    // application-wide pointers.
    auto *login = static_cast<LoginWindow *>(AppConst::loginWindow.data());
    auto *main = static_cast<MainWindow *>(AppConst::mainWindow.data());
    if (!QTest::qWaitForWindowExposed(login))
        std::fprintf(stderr, "screenshots-codes: login window not exposed\n");
    // Logs in by calling login() directly; if the main window is still hidden afterwards, nothing
    // further can be reached, so the run stops with status 1.
    login->login();
    if (!main->isVisible()) {
        std::fprintf(stderr, "screenshots-codes: the login did not show the main window\n");
        return 1;
    }
    // The stop question of a run answers "是".
    FirstButtonPrompter prompter;
    Prompter::install(&prompter);
    // Page "6" is the memory page; the 1500 ms wait lets it build its JYXLWidget before the lookup
    // below.
    main->turnPage(QStringLiteral("6"));
    QTest::qWait(1500);

    auto *memoryPage = main->findChild<JYXLWidget *>();
    // Item 1 is the code-positioning exercise; its courses 0, 1 and 2 give the number, body and
    // home practice pages, each exam taken on the page just saved.
    BaseReadTrainWindow *codes = openExercise(memoryPage, 1);
    practise(codes, 0);
    save(session, codes, QStringLiteral("codes-number.png"));
    click(codes, QStringLiteral("examButton"));
    save(session, codes, QStringLiteral("codes-question.png"));
    practise(codes, 1);
    save(session, codes, QStringLiteral("codes-body.png"));
    click(codes, QStringLiteral("examButton"));
    // Each answer goes into its own editor, bodyEditor0 to bodyEditor2, and Return submits it, so
    // the picture shows three answers in.
    const QStringList answers{QStringLiteral("头顶"), QStringLiteral("额头"), QStringLiteral("眉毛")};
    for (int i = 0; i < answers.size(); ++i) {
        if (auto *editor = child<QLineEdit>(codes, QStringLiteral("bodyEditor%1").arg(i))) {
            editor->setText(answers.at(i));
            QTest::keyClick(editor, Qt::Key_Return);
        }
    }
    save(session, codes, QStringLiteral("codes-bodytest.png"));
    practise(codes, 2);
    save(session, codes, QStringLiteral("codes-home.png"));
    // The run is paused before the window is closed; any question the pause or close raises is
    // answered by the installed prompter.
    click(codes, QStringLiteral("pauseButton"));
    click(codes, QStringLiteral("closeButton"));
    QTest::qWait(300);

    // Item 3 is the mind map; the 1500 ms wait lets the lesson page load before the script clicks
    // its 'leftimage' element to open the contents.
    BaseReadTrainWindow *mindMap = openExercise(memoryPage, 3);
    auto *lesson = child<QWebView>(mindMap, QStringLiteral("lessonView"));
    QTest::qWait(1500);
    js(lesson, QStringLiteral("document.getElementById('leftimage').onclick();"));
    save(session, mindMap, QStringLiteral("mindmap-lesson.png"));
    click(mindMap, QStringLiteral("courseButton2"));
    QTest::qWait(1500);
    // Tab 1 of the course-2 practice tabs is shown; if its widget is not a QWebView the cast gives
    // null and js() runs nothing.
    if (auto *tabs = child<QTabWidget>(mindMap, QStringLiteral("practiceTabs"))) {
        tabs->setCurrentIndex(1);
        auto *view = qobject_cast<QWebView *>(tabs->currentWidget());
        js(view, QStringLiteral("showAnswer(true); document.getElementById('answer').scrollIntoView(true);"));
    }
    save(session, mindMap, QStringLiteral("mindmap-answer.png"));
    click(mindMap, QStringLiteral("closeButton"));
    QTest::qWait(300);
    // The prompter is a local of main, so it is uninstalled before main returns and the prompter
    // is destroyed.
    Prompter::install(nullptr);
    return failures == 0 ? 0 : 1;
}

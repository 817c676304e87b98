// bench_codes: what a code edit and the code and mind-map pages cost, set up
// as the trainer is before its first exercise window (TrainerSetUp.h).
// - Saving one code edit: every keystroke in a code editor rewrites the
//   whole user record through UserService::updateUser on the encrypted
//   database; 1,000 saves, each of one changed code. Goal: p99 within one
//   frame (16.7 ms).
// - Building the number-code page (110 editors in 11 tabs) on the start
//   button, 20 times.
// - Opening the mind-map course 2 (ten web views): the course button's own
//   time, and until every page has loaded.
#include "AppConst.h"
#include "BaseReadTrainWindow.h"
#include "CodePositionWindow.h"
#include "LocalWebView.h"
#include "MindMapTrainingWindow.h"
#include "NumberCodeBook.h"
#include "SpeedLevels.h"
#include "TempProgramFolder.h"
#include "TrainerSetUp.h"
#include "TrainingFixture.h"
#include "User.h"
#include "UserService.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QWebFrame>
#include <QWebPage>
#include <QtTest/QTest>

#include <algorithm>
#include <memory>
#include <cstdio>
#include <vector>

namespace {

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values.at(index);
}

void report(const char *what, const std::vector<double> &ms)
{
    std::printf("%-38s n=%4zu  p50 %7.2f ms  p99 %7.2f ms  max %7.2f ms\n", what, ms.size(), percentile(ms, 0.5),
                percentile(ms, 0.99), *std::max_element(ms.begin(), ms.end()));
}

class Codes : public CodePositionWindow
{
public:
    using BaseReadTrainWindow::pause;
    using BaseReadTrainWindow::start;
};

class MindMaps : public MindMapTrainingWindow
{
public:
    using BaseReadTrainWindow::clickBriefButton;
};

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TempProgramFolder folder;
    if (!folder.isValid() || !folder.openDatabase())
        return 1;
    TrainingFixture training;
    if (!training.build())
        return 1;
    if (!setUpAsTheTrainer(folder.path(), "bench_codes"))
        return 1;
    std::printf("%s\n", trainerSetUpDescription());
    initSpeedLevels();
    AppConst::sessionLength = 120000;
    LocalWebView::applyGlobalSettings();

    // One save per keystroke.
    {
        UserService users;
        NumberCodeBook book;
        std::vector<double> ms;
        QElapsedTimer timer;
        int failed = 0;
        for (int i = 0; i < 1000; ++i) {
            book.setCode(i % NumberCodeBook::keyCount, QStringLiteral("词%1").arg(i));
            timer.start();
            training.user()->setNumberCodes(book.storedText());
            if (!users.updateUser(training.user()))
                ++failed;
            ms.push_back(timer.nsecsElapsed() / 1e6);
        }
        report("save one code edit (goal p99 16.7 ms)", ms);
        const std::unique_ptr<User> stored(users.getUserById(training.userId()));
        if (failed > 0 || !stored || stored->numberCodes() != book.storedText()) {
            std::fprintf(stderr, "bench_codes: %d saves failed or the last one is not stored\n", failed);
            return 1;
        }
    }

    // The number page.
    {
        Codes window;
        window.resize(1280, 800);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return 1;
        std::vector<double> ms;
        QElapsedTimer timer;
        for (int i = 0; i < 20; ++i) {
            timer.start();
            window.start();
            ms.push_back(timer.nsecsElapsed() / 1e6);
            window.pause();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        report("build the number page", ms);
    }

    // Mind-map course 2.
    {
        std::vector<double> build, loaded;
        for (int i = 0; i < 5; ++i) {
            MindMaps window;
            window.resize(1280, 800);
            window.show();
            if (!QTest::qWaitForWindowExposed(&window))
                return 1;
            QElapsedTimer timer;
            timer.start();
            window.clickBriefButton(2);
            build.push_back(timer.nsecsElapsed() / 1e6);
            auto *tabs = window.findChild<QTabWidget *>(QStringLiteral("practiceTabs"));
            if (!tabs)
                return 1;
            // Every page's document is in, its pictures included.
            auto allLoaded = [tabs] {
                for (int t = 0; t < tabs->count(); ++t) {
                    auto *view = qobject_cast<QWebView *>(tabs->widget(t));
                    const QVariant done = view->page()->mainFrame()->evaluateJavaScript(QStringLiteral(
                        "document.getElementById('answer') != null && Array.prototype.every.call(document.images,"
                        " function (i) { return i.complete; })"));
                    if (!done.toBool())
                        return false;
                }
                return true;
            };
            while (!allLoaded() && timer.elapsed() < 20000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            loaded.push_back(timer.nsecsElapsed() / 1e6);
        }
        report("open mind-map course 2 (button)", build);
        report("open mind-map course 2 (all loaded)", loaded);
    }
    return 0;
}

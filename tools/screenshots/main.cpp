// screenshots OUTDIR
// Builds a frameless window with its title bar, labels, check boxes and
// exercise buttons once per skin and saves each as OUTDIR/skin-N.png. The
// title bar is also saved enlarged as OUTDIR/title-N.png. The
// skin comes from a stored user whose skin index is set, as after a login;
// everything runs in a throw-away program folder.
#include "AppConst.h"
#include "BaseSimpleWindow.h"
#include "CheckBox.h"
#include "DbConn.h"
#include "LayoutCheck.h"
#include "ProgramNames.h"
#include "PushButton3.h"
#include "Startup.h"
#include "TextLabel.h"
#include "TitleWidget.h"
#include "User.h"
#include "UserService.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QTemporaryDir>
#include <QTranslator>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <cstdio>
#include <memory>

namespace {

class SampleWindow : public BaseSimpleWindow
{
public:
    SampleWindow()
        : BaseSimpleWindow(nullptr, true)
    {
        // The window is a local object in takeScreenshots, so closing it must not delete it.
        setAttribute(Qt::WA_DeleteOnClose, false);
        // The skin button appears in the title bar, so the enlarged title picture shows its sprite
        // too.
        showSkinButton();

        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(30, 20, 30, 20);
        column->setSpacing(12);

        // The heading names the skin in force, so each picture shows its skin in its content as
        // well as in its file name.
        column->addWidget(new TextLabel(QStringLiteral("速读记忆训练 · 皮肤：%1").arg(AppConst::skinNames.at(AppConst::currentSkinIndex())),
                                        16, QStringLiteral("white"), 75));
        column->addWidget(new TextLabel(QStringLiteral("<b>整体感知</b>：一眼看清一组文字，逐步扩大视幅。"), 11,
                                        QStringLiteral("#123a6b"), 50));
        auto *account = new TextLabel(QString(), 11, QStringLiteral("black"), 50);
        // The value holds '<', '&' and '>', so the picture shows how such characters come out
        // inside the bold template.
        account->setTextWithValues(QStringLiteral("当前帐号：<b>%1</b>"), {QStringLiteral("<张三&李四>")});
        column->addWidget(account);

        auto *checks = new QHBoxLayout;
        auto *tip = new CheckBox(QStringLiteral("提示音"));
        tip->setChecked(true);
        auto *rhythm = new CheckBox(QStringLiteral("节奏音"));
        // A box both checked and disabled, to show how each skin draws that combination.
        auto *music = new CheckBox(QStringLiteral("背景音乐（不可用）"));
        music->setChecked(true);
        music->setEnabled(false);
        checks->addWidget(tip);
        checks->addWidget(rhythm);
        checks->addWidget(music);
        checks->addStretch();
        column->addLayout(checks);

        auto *buttons = new QHBoxLayout;
        buttons->addWidget(new PushButton3(QSize(95, 30), QStringLiteral("开始训练"), 10, QStringLiteral("black")));
        buttons->addWidget(new PushButton3(QSize(95, 30), QStringLiteral("暂停"), 10, QStringLiteral("black")));
        auto *stop = new PushButton3(QSize(95, 30), QStringLiteral("停止"), 10, QStringLiteral("black"));
        stop->setEnabled(false);
        buttons->addWidget(stop);
        // The overload with a resource path and an icon size, so the row also shows a button with
        // an icon.
        buttons->addWidget(new PushButton3(QSize(95, 30), QStringLiteral(":/mainMenu/music"), QStringLiteral("音乐"), 10,
                                           QSize(16, 16), QStringLiteral("black")));
        buttons->addStretch();
        column->addLayout(buttons);

        auto *grid = new QGridLayout;
        grid->setSpacing(4);
        // Nine cells on a 3×3 grid: i / 3 gives the row and i % 3 the column, so i == 4 is the
        // centre cell (row 1, column 1), left disabled.
        for (int i = 0; i < 9; ++i) {
            auto *cell = new PushButton3(QSize(50, 50), QString::number(i + 1), 12, QStringLiteral("black"));
            if (i == 4)
                cell->setEnabled(false);
            grid->addWidget(cell, i / 3, i % 3);
        }
        auto *gridRow = new QHBoxLayout;
        gridRow->addLayout(grid);
        gridRow->addStretch();
        column->addLayout(gridRow);
        column->addStretch();

        // Stretch factor 1 lets the body take all the height under the title bar.
        contentLayout->addWidget(body, 1);
    }
};

// Returns how many pictures could not be written, or -1 when no user could
// be stored.
int takeScreenshots(const QString &outDir)
{
    UserService service;
    User fresh;
    fresh.setAccount(QStringLiteral("screenshot"));
    fresh.setPassword(QStringLiteral("screenshot"));
    // The user is stored first so that the per-skin updateUser calls have a row to write to.
    if (service.addUser(&fresh) < 1) {
        std::fprintf(stderr, "screenshots: cannot store the user\n");
        return -1;
    }
    // The read-back object is owned here and deleted on return; the early returns happen before it
    // becomes the current user.
    std::unique_ptr<User> user(service.getUserByAccount(QStringLiteral("screenshot")));
    if (!user) {
        std::fprintf(stderr, "screenshots: cannot read the user back\n");
        return -1;
    }
    // Restored before returning, so the global pointer never outlives the object the unique_ptr
    // deletes.
    User *defaultUser = AppConst::currentUser;
    AppConst::currentUser = user.get();

    int failures = 0;
    // For each skin, the index is set on the user and stored, the skin is applied, and only then
    // is a fresh window built, so its widgets are made under that skin.
    for (int skin = 0; skin < AppConst::skinNames.size(); ++skin) {
        user->setSkinIndex(skin);
        service.updateUser(user.get());
        AppConst::applySkin();
        SampleWindow window;
        window.show();
        // A window that is not exposed is reported but still grabbed and counted like the others.
        if (!QTest::qWaitForWindowExposed(&window))
            std::fprintf(stderr, "screenshots: window of skin %d not exposed\n", skin);
        // Gives pending layout and paint events time to finish before the grab.
        QTest::qWait(200);
        const QString file = QDir(outDir).filePath(QStringLiteral("skin-%1.png").arg(skin));
        if (!window.grab().save(file)) {
            std::fprintf(stderr, "screenshots: cannot write %s\n", qPrintable(file));
            ++failures;
        } else {
            std::printf("%s\n", qPrintable(file));
            // Only a picture that was written is checked for layout.
            LayoutCheck::report(&window, QFileInfo(file).fileName());
        }
        // The title bar three times as large, to judge the sprites.
        const QPixmap title = window.titleBar()->grab();
        // A failed title picture is not added to the failures.
        title.scaled(title.size() * 3).save(QDir(outDir).filePath(QStringLiteral("title-%1.png").arg(skin)));
    }
    AppConst::currentUser = defaultUser;
    return failures;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Argument 0 is the program itself, so OUTDIR is argument 1.
    if (app.arguments().size() < 2) {
        std::fprintf(stderr, "usage: screenshots OUTDIR\n");
        return 2;
    }
    const QString outDir = app.arguments().at(1);
    // Creates nested folders as needed; if this fails, the saves fail and are counted.
    QDir().mkpath(outDir);

    // The temporary folder and everything prepared in it are removed when main returns.
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    // The font file is copied in before the folder is prepared, so the prepared folder has the
    // font.
    QFile::copy(QDir(QStringLiteral(PROGRAM_DIR)).filePath(ProgramNames::fontFile), folder.filePath(ProgramNames::fontFile));
    Startup::prepareProgramFolder(folder.path());
    // The check below covers any failure to open the database.
    DbConn::open();
    if (!DbConn::database.isOpen()) {
        std::fprintf(stderr, "screenshots: cannot open the database\n");
        return 1;
    }

    // Both translators are installed before any window is built, so tr() texts come out in
    // Chinese; the one installed later is searched first.
    QTranslator qtTranslator;
    qtTranslator.load(QStringLiteral(":/qm/qt_zh_CN"));
    app.installTranslator(&qtTranslator);
    QTranslator translator;
    translator.load(QStringLiteral(":/qm/Training_zh"));
    app.installTranslator(&translator);
    // Skin and font as the trainer sets them before its first window.
    AppConst::applySkinAndFont();

    const int failures = takeScreenshots(outDir);
    DbConn::close();
    // A user that could not be stored (-1) also exits with 1.
    return failures == 0 ? 0 : 1;
}

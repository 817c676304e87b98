/*
 * A frameless QDialog base whose own TitleWidget, placed at the top of contentLayout, drives
 * closing, maximizing, minimizing and the main and skin menus through signals connected in the
 * constructor. Subclasses add their content to contentLayout below the title bar and set
 * closeMode, quitOnClose and maximizeAllowed to choose how the window closes and resizes. Dragging
 * anywhere the mouse events reach this widget moves the window. A window shown by the program is
 * re-centred by DialogPlacement on each show until it is dragged, and every repaint draws the skin
 * background.
 */
#include "BaseSimpleWindow.h"

#include "AppConst.h"
#include "DialogPlacement.h"
#include "PushButton.h"
#include "SharedPictures.h"
#include "SkinBackground.h"
#include "TitleWidget.h"
#include "User.h"
#include "UserService.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

// Empty by default, in which case showMainMenu does nothing.
std::function<QMenu *()> BaseSimpleWindow::mainMenuFactory;

BaseSimpleWindow::BaseSimpleWindow(QWidget *parent, bool showLogo)
    : QDialog(parent)
    , titleWidget(new TitleWidget)
    , contentLayout(new QVBoxLayout)
    , m_skinMenu(std::make_unique<QMenu>())
{
    // Must follow the TitleWidget's creation in the initializer list, which the member order
    // guarantees.
    if (!showLogo)
        titleWidget->hideLogo();

    // Closing with closeMode 0 or 2 deletes the window (deferred by Qt); closeMode 1 only hides
    // it, so it can be shown again.
    setAttribute(Qt::WA_DeleteOnClose);
    // Clamped to the primary screen, e.g. on an 800x600 screen the window becomes 800x600 instead
    // of 900x600.
    setFixedSizeWithinScreen(900, 600);
    setWindowIcon(SharedPictures::icon(QStringLiteral(":/appImg/logopng_xiao")));
    // Without a system frame, moving relies on mouseMoveEvent and the buttons on TitleWidget's
    // signals.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    setWindowTitle(AppConst::applicationName());
    setTitleText(AppConst::applicationName());

    contentLayout->addWidget(titleWidget, 0, Qt::AlignTop);
    contentLayout->setSpacing(0);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    setLayout(contentLayout);

    connect(titleWidget, &TitleWidget::signalClose, this, &BaseSimpleWindow::closeWindow);
    connect(titleWidget, &TitleWidget::signalMax, this, &BaseSimpleWindow::showMax);
    connect(titleWidget, &TitleWidget::signalMin, this, &BaseSimpleWindow::showMinimized);
    connect(titleWidget, &TitleWidget::signalMainMenu, this, &BaseSimpleWindow::showMainMenu);
    connect(titleWidget, &TitleWidget::signalSkin, this, &BaseSimpleWindow::showSkinMenu);

    // Each action captures its own index, so action i always reports skin i regardless of its
    // text.
    const QStringList names = AppConst::skinNames;
    for (int index = 0; index < names.size(); ++index) {
        auto *action = new QAction(names.at(index), this);
        action->setCheckable(true);
        m_skinMenu->addAction(action);
        m_skinActions.append(action);
        connect(action, &QAction::triggered, this, [this, index] { skinActionClicked(index); });
    }
    // The menu is owned by m_skinMenu, not by the button; the button stays hidden until a subclass
    // calls showSkinButton.
    titleWidget->skinButton()->setMenu(m_skinMenu.get());
    titleWidget->skinButton()->hide();
}

BaseSimpleWindow::~BaseSimpleWindow() = default;

// Uses the full screen geometry, not the area left by task bars; without a primary screen the
// requested size is kept as is.
void BaseSimpleWindow::setFixedSizeWithinScreen(int width, int height)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSize available = screen ? screen->geometry().size() : QSize(width, height);
    setFixedSize(qMin(width, available.width()), qMin(height, available.height()));
}

void BaseSimpleWindow::showAndActivate()
{
    showNormal();
    raise();
    activateWindow();
}

void BaseSimpleWindow::setTitleText(const QString &text)
{
    titleWidget->titleLabel()->setText(text);
}

void BaseSimpleWindow::showCloseButtonOnly()
{
    titleWidget->closeButton()->setPicture(QStringLiteral(":/sysButton/close2"));
    titleWidget->mainMenuButton()->hide();
    titleWidget->minButton()->hide();
    titleWidget->maxButton()->hide();
    titleWidget->skinButton()->hide();
}

void BaseSimpleWindow::showSkinButton()
{
    titleWidget->skinButton()->show();
}

TitleWidget *BaseSimpleWindow::titleBar() const
{
    return titleWidget;
}

// Widgets are detached but not deleted, so the caller still owns them; every other item (spacer,
// nested layout) is deleted with its item.
void BaseSimpleWindow::clearLayout(QLayout *layout)
{
    while (layout->count() > 0) {
        QLayoutItem *item = layout->takeAt(0);
        if (QWidget *widget = item->widget()) {
            layout->removeWidget(widget);
            widget->setParent(nullptr);
        }
        delete item;
    }
}

// Any closeMode other than 0, 1 or 2 makes the close button do nothing.
void BaseSimpleWindow::closeWindow()
{
    switch (closeMode) {
    case 0:
        close();
        break;
    case 1:
        hide();
        break;
    // Reading quitOnClose after close() is valid because deletion on close is deferred to the
    // event loop.
    case 2:
        close();
        // Subclasses set the flag from their close handling, after asking.
        if (quitOnClose)
            QCoreApplication::quit();
        break;
    default:
        break;
    }
}

// Toggles by the maximized flag alone, so showNormal is chosen only after this slot itself
// maximized the window.
void BaseSimpleWindow::showMax()
{
    if (!maximizeAllowed)
        return;
    if (maximized)
        showNormal();
    else
        showMaximized();
    maximized = !maximized;
}

void BaseSimpleWindow::showMainMenu()
{
    if (!mainMenuFactory)
        return;
    // The previous menu has closed by now; a fresh one reflects the current
    // user at this click.
    m_mainMenu.reset(mainMenuFactory());
    titleWidget->mainMenuButton()->setMenu(m_mainMenu.get());
    titleWidget->mainMenuButton()->showMenu();
}

// Without a current user skin 0 is checked; an index outside the actions leaves none checked.
void BaseSimpleWindow::showSkinMenu()
{
    User *user = AppConst::currentUser;
    const int current = user ? user->skinIndex() : 0;
    for (int i = 0; i < m_skinActions.size(); ++i)
        m_skinActions.at(i)->setChecked(i == current);
    titleWidget->skinButton()->showMenu();
}

// Checks only the chosen skin, stores it on the current user through UserService when there is
// one, then reapplies the skin and repaints this window.
void BaseSimpleWindow::skinActionClicked(int index)
{
    if (index < 0 || index >= m_skinActions.size())
        return;
    for (int i = 0; i < m_skinActions.size(); ++i)
        m_skinActions.at(i)->setChecked(i == index);
    if (User *user = AppConst::currentUser) {
        user->setSkinIndex(index);
        UserService().updateUser(user);
    }
    AppConst::applySkin();
    update();
}

void BaseSimpleWindow::mousePressEvent(QMouseEvent *event)
{
    // Kept in window coordinates: a press at (100,10) followed by the cursor at (130,25) moves the
    // window by (30,15), which brings the cursor back to (100,10).
    pressPoint = event->pos();
    pressed = true;
}

void BaseSimpleWindow::mouseReleaseEvent(QMouseEvent *)
{
    pressed = false;
}

// Left empty so a double click on the frame does not maximize the window.
void BaseSimpleWindow::mouseDoubleClickEvent(QMouseEvent *)
{
}

void BaseSimpleWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (pressed && event->buttons() == Qt::LeftButton)
        move(pos() + event->pos() - pressPoint);
}

// Esc must not close a dialog, nor Enter press a default button behind the
// subclass's back.
void BaseSimpleWindow::keyPressEvent(QKeyEvent *)
{
}

// Qt places a dialog its owner did not place on its parent's centre less a
// frame it guesses, 10 px left and 40 px up of where a frameless window
// belongs; shown by the program, the window goes where every box goes.
void BaseSimpleWindow::showEvent(QShowEvent *event)
{
    // Spontaneous shows (e.g. restoring from the task bar), windows placed or dragged by the user,
    // and maximized or full-screen windows keep their position.
    QDialog::showEvent(event);
    if (event->spontaneous() || testAttribute(Qt::WA_Moved)
        || (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    DialogPlacement::centre(this);
    // Not a place of the owner's choosing: the next show places it again,
    // unless it is dragged meanwhile.
    setAttribute(Qt::WA_Moved, false);
}

void BaseSimpleWindow::paintEvent(QPaintEvent *)
{
    // Paints the skin picture over the whole window; the title bar and content are drawn over it.
    SkinBackground::paint(this);
}

#pragma once

#include <QDialog>
#include <QPoint>

#include <functional>
#include <memory>

class QAction;
class QLayout;
class QMenu;
class QVBoxLayout;
class TitleWidget;

// The frameless frame of every top-level window but the exercise windows:
// its own title bar, drag-move, the skin's background picture, a skin menu,
// and one of three ways to close chosen by the subclass.
class BaseSimpleWindow : public QDialog
{
    Q_OBJECT

public:
    explicit BaseSimpleWindow(QWidget *parent = nullptr, bool showLogo = true);
    ~BaseSimpleWindow() override;

    // Builds the menu of the title bar's main-menu button on each click. The
    // main menu lives above this layer, so whoever owns it installs this.
    static std::function<QMenu *()> mainMenuFactory;

    void setFixedSizeWithinScreen(int width, int height);
    void showAndActivate();
    void setTitleText(const QString &text);
    void showCloseButtonOnly();
    void showSkinButton();
    TitleWidget *titleBar() const;

    static void clearLayout(QLayout *layout);

public slots:
    virtual void closeWindow();
    void showMax();
    void showMainMenu();
    void showSkinMenu();
    void skinActionClicked(int index);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    TitleWidget *titleWidget;
    QPoint pressPoint;
    bool pressed = false;
    // 0 close, 1 hide, 2 close and then quit when quitOnClose is set.
    int closeMode = 0;
    QVBoxLayout *contentLayout;
    bool maximized = false;
    bool maximizeAllowed = true;
    bool quitOnClose = false;

private:
    std::unique_ptr<QMenu> m_skinMenu;
    QList<QAction *> m_skinActions;
    std::unique_ptr<QMenu> m_mainMenu;
};

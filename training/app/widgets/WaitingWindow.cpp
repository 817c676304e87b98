#include "WaitingWindow.h"

#include "TextLabel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTimer>
#include <QVBoxLayout>

WaitingWindow::WaitingWindow(const QString &title, const QString &text, QWidget *parent, bool showTimer)
    : BaseSimpleWindow(parent, true)
    , elapsedText(QStringLiteral("00:00"))
    , title(title)
    , text(text)
    , showTimer(showTimer)
    , textLabel(new TextLabel(text, 11, QStringLiteral("#000000"), 50))
    , timer(new QTimer(this))
{
    closeMode = 0;
    maximizeAllowed = false;
    setTitleText(title);
    showCloseButtonOnly();
    // The notes carry our own texts; a "<" in one must not turn it into markup.
    textLabel->setTextFormat(Qt::PlainText);
    textLabel->setAlignment(Qt::AlignCenter);
    textLabel->setObjectName(QStringLiteral("textLabel"));

    auto *body = new QWidget;
    QPalette palette = body->palette();
    palette.setColor(QPalette::Window, QColor(QStringLiteral("#FFFFFF")));
    body->setPalette(palette);
    body->setAutoFillBackground(true);
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->addWidget(textLabel, 0, Qt::AlignCenter);

    contentLayout->addWidget(body, 1);
    contentLayout->setSpacing(0);
    contentLayout->setContentsMargins(2, 0, 2, 2);
    setFixedSize(300, 120);
    // Modality takes effect when a window is shown, so it is set before
    // the owner's show().
    setModal(true);

    timer->setObjectName(QStringLiteral("timer"));
    connect(timer, &QTimer::timeout, this, &WaitingWindow::showElapseTime);
    if (showTimer)
        timer->start(1000);
}

WaitingWindow::~WaitingWindow()
{
    // An owner that dies without closing its note must not leave the
    // application with a wait cursor.
    restoreCursor();
}

QString WaitingWindow::formatElapsed(int seconds)
{
    const int minutes = seconds / 60;
    const int rest = seconds % 60;
    return QStringLiteral("%1:%2").arg(minutes, 2, 10, QLatin1Char('0')).arg(rest, 2, 10, QLatin1Char('0'));
}

void WaitingWindow::closeWindow()
{
}

void WaitingWindow::showElapseTime()
{
    ++elapsedSeconds;
    elapsedText = formatElapsed(elapsedSeconds);
    textLabel->setText(text + QStringLiteral("（") + elapsedText + QStringLiteral("）"));
}

void WaitingWindow::showEvent(QShowEvent *event)
{
    BaseSimpleWindow::showEvent(event);
    // Pushed once however often the note is shown, so one restore undoes it.
    if (!m_cursorPushed) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_cursorPushed = true;
    }
}

void WaitingWindow::closeEvent(QCloseEvent *event)
{
    // A close from outside the program (the window manager's close button,
    // Alt+F4) would end the note while its call still runs, and the
    // window under it would take a second request meanwhile.
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    restoreCursor();
    BaseSimpleWindow::closeEvent(event);
}

void WaitingWindow::restoreCursor()
{
    if (!m_cursorPushed)
        return;
    QApplication::restoreOverrideCursor();
    m_cursorPushed = false;
}

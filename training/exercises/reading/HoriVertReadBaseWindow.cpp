/*
 * Paces a lit glance group through an article shown in the reading area. startTrain lays the text
 * out and starts the main and eye-jump timers. Each eye-jump tick returns the previous group to
 * the base colour, extends readCursor's selection over the next group no further than guardCursor,
 * and colours it. Each eye-stop tick records readPosition, asks the derived window about time and
 * the article's end, and turns the page when it is full. The area never holds more than the unread
 * part of a 10000-character feed; turnPage deletes what was read and tops the area up from
 * feedOffset.
 */
#include "HoriVertReadBaseWindow.h"

#include "AppConst.h"
#include "Article.h"
#include "ArticleService.h"
#include "CheckBox.h"
#include "GlanceRules.h"
#include "KinsokuLineBreaker.h"
#include "SelfArticleProgress.h"
#include "TextContentBrowser.h"
#include "TextLabel.h"
#include "Timer1.h"
#include "User.h"
#include "UserService.h"
#include "WaitingWindow.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QDebug>
#include <QPointer>
#include <QSpinBox>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTimer>
#include <QtMath>
#include <QVBoxLayout>

#include <cmath>

namespace {

// When turnPage finds fewer than topUpBelow characters left, it appends enough to bring the area
// back to feedSize: with 4200 left, it appends 5800.
constexpr int feedSize = 10000;
constexpr int topUpBelow = 5000;

void mergeColour(QTextCursor &cursor, const QString &colour)
{
    // Only the foreground is set, so merging keeps the rest of each character's format.
    QTextCharFormat format;
    format.setForeground(QBrush(QColor(colour), Qt::SolidPattern));
    cursor.mergeCharFormat(format);
}

// Moves the cursor down the given number of lines, or to the end of the text
// when it cannot move that far.
void moveLines(QTextCursor &cursor, int lines, QTextCursor::MoveMode mode = QTextCursor::MoveAnchor)
{
    if (lines > 0 && !cursor.movePosition(QTextCursor::Down, mode, lines))
        cursor.movePosition(QTextCursor::End, mode);
}

int textEnd(const QTextDocument *document)
{
    // characterCount includes the document's closing paragraph separator. Minus one gives the
    // text's length, so 0 means an empty area.
    return document->characterCount() - 1;
}

} // namespace

HoriVertReadBaseWindow::HoriVertReadBaseWindow(QWidget *parent, bool pageDownAllowed, bool useArticles)
    : BaseReadTrainWindow(parent, useArticles)
    , dimColour(QStringLiteral("#DFDFDF"))
    , highlightColour(QStringLiteral("#0000FF"))
    , pageDownAllowed(pageDownAllowed)
{
    // Bookmarks here count in the article's stored text, line breaks and all.
    selfArticles = std::make_unique<SelfArticleProgress>(*articleService, SelfArticleProgress::KeepLineBreaks);

    readingArea = new TextContentBrowser;
    readingArea->setObjectName(QStringLiteral("readingArea"));
    connect(readingArea, &TextContentBrowser::doubleClickSignal, this, &HoriVertReadBaseWindow::doPageDown);

    areaLayout = new QVBoxLayout;
    areaLayout->setObjectName(QStringLiteral("areaLayout"));
    areaLayout->setSpacing(0);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    areaLayout->addWidget(readingArea, 0, Qt::AlignCenter);
    centralArea->setLayout(areaLayout);

    readCursor = QTextCursor(readingArea->document());
    guardCursor = QTextCursor(readingArea->document());

    promptSoundOption->show();
    rhythmSoundOption->show();
    fontSizeChoice->show();

    highlightCheck = new CheckBox(QStringLiteral("醒目显示文章"));
    highlightCheck->setObjectName(QStringLiteral("highlightCheck"));
    highlightCheck->setStyleSheet(QStringLiteral("color:white;"));
    // Inserted at place 3 of the right column and kept hidden here.
    rightColumn->insertWidget(3, highlightCheck);
    highlightCheck->hide();
    connect(highlightCheck, &QCheckBox::toggled, this, &HoriVertReadBaseWindow::showForecolorChkToggled);
}

HoriVertReadBaseWindow::~HoriVertReadBaseWindow() = default;

QString HoriVertReadBaseWindow::baseColour() const
{
    return highlightCheck->isChecked() ? QStringLiteral("#000000") : dimColour;
}

void HoriVertReadBaseWindow::beforeClose()
{
}

void HoriVertReadBaseWindow::stopTrain()
{
}

void HoriVertReadBaseWindow::timerMainTimeout()
{
    // The derived windows see the end of the time by mainTimer no longer
    // being active.
}

// ---------------------------------------------------------------- loading

QString HoriVertReadBaseWindow::loadArticleText()
{
    ArticleService service;
    readPosition = 0;
    User *user = AppConst::currentUser;
    if (selfArticleInUse()) {
        loadSelfArticle();
        return articleText;
    }
    // The text is no longer an own article's: a stop must not book one.
    selfArticles->drop();
    if (useTestArticle) {
        // Resetting m_testArticle deletes the previous test article. With no user, both the test
        // article and the text become empty.
        m_testArticle.reset(user ? service.nextTestArticle(user) : nullptr);
        testArticle = m_testArticle.get();
        currentArticle.reset(testArticle ? service.getArticleById(testArticle->id()) : nullptr);
        articleText = testArticle ? testArticle->content() : QString();
    } else {
        currentArticle.reset();
        articleText = user ? service.nextReadingText(user) : QString();
    }
    return articleText;
}

void HoriVertReadBaseWindow::loadSelfArticle()
{
    // A text still here was read to its end.
    if (!articleText.isEmpty())
        selfArticles->finish();
    articleText.clear();
    currentArticle.reset();
    // followSelfArticleEntry runs even when take found nothing.
    const bool found = selfArticles->take();
    followSelfArticleEntry();
    if (!found)
        return;
    // The area starts at the bookmark. pageOffset maps its position 0 back to the whole content: a
    // bookmark of 120 gives readPosition 120.
    articleText = selfArticles->text().mid(selfArticles->start());
    readPosition = pageOffset = selfArticles->start();
}

// ---------------------------------------------------------------- layout

void HoriVertReadBaseWindow::layoutArticleText()
{
    fontSize = fontSizeChoice->currentData().toInt();
    charsPerLine = charsPerLineSpin->value();
    linesPerGlance = lineCountSpin->value();

    readingArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    readingArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    readingArea->setContextMenuPolicy(Qt::NoContextMenu);
    KinsokuLineBreaker::apply(readingArea);
    readingArea->setWheelEnabled(false);

    centralArea->setStyleSheet(QStringLiteral("background-color:#C9C9C9;"));
    readingArea->setStyleSheet(QStringLiteral("QTextBrowser{color:") + baseColour()
                               + QStringLiteral(";background:transparent;border: 0px solid black;}"));
    QFont font(AppConst::fontFamily());
    // The point size is scaled down by the screen's scale factor, but never below 1.
    font.setPointSize(qMax(1, int(fontSize / AppConst::dpiScale())));
    readingArea->setFont(font);

    TextLabel sample(QStringLiteral("两字"), fontSize, QStringLiteral("#000000"), 50);
    readingArea->setTabStopDistance(sample.sizeHint().width());
    // Only lines that show whole count: a page's last group must not light
    // up half hidden below the area's edge.
    lineHeight = linePitch();
    // The text keeps a margin from the stage's edges; the view, not the
    // document, holds it, so that the view can end with the last whole line.
    const QFontMetrics metrics(font);
    const int margin = KinsokuLineBreaker::stageMargin(metrics);
    topMargin = margin;
    bottomMargin = fontSize / 3;
    const int areaHeight = centralArea->height();
    // An area 600 high with margins of 10 and a pitch of 40 fits (600 - 20) / 40 = 14 lines.
    const int linesFit = qMax(1, (areaHeight - topMargin - bottomMargin) / lineHeight);
    readingArea->setFixedWidth(centralArea->width());
    if (!horizontal) {
        // Rounded up, with the remainder going to the last group: 14 lines at 3 per glance give 5
        // groups, the last one 2 lines.
        groupsPerPage = linesPerGlance > 0 ? (linesFit + linesPerGlance - 1) / linesPerGlance : 1;
        lastGroupLines = linesPerGlance > 0 ? linesFit % linesPerGlance : 0;
        glanceIndex = 0;
        // charsPerLine characters and the margins, with a pixel to spare
        // for rounding: a line never takes one more.
        const int column = metrics.horizontalAdvance(QString(charsPerLine, QChar(0x6D4B))) + 2 * margin + 2;
        // The column narrows the area only when it fits inside the central area. Otherwise the
        // full width set above stays.
        if (column < centralArea->width())
            readingArea->setFixedWidth(column);
    }
    readingArea->setFixedHeight(qMin(topMargin + linesFit * lineHeight + bottomMargin, areaHeight));
    readingArea->showWholeLines(topMargin, margin);

    // The own-article option changed since the last layout, so the text is dropped and a new one
    // is loaded below.
    if (selfArticleState != selfArticleOption->isChecked()) {
        articleText.clear();
        selfArticleState = selfArticleOption->isChecked();
    }

    // Mid-article, the shown text is set again so it is laid out anew with the current font and
    // width, and nothing is reloaded.
    if (!articleText.isEmpty() && readCursor.position() > 0) {
        readingArea->setPlainText(readingArea->toPlainText());
        return;
    }
    if (articleText.isEmpty()) {
        showNewText(loadArticleText());
        qDebug() << "初始化，阅读区：" << readingArea->document()->characterCount() - 1;
        return;
    }
    // The text is present but reading has not begun, so only the colour and the cursors are reset.
    startPage();
}

void HoriVertReadBaseWindow::showNewText(const QString &text)
{
    readingArea->setPlainText(text.left(feedSize));
    feedOffset = feedSize;
    startPage();
}

void HoriVertReadBaseWindow::startPage()
{
    guardCursor.setPosition(0);
    readCursor.setPosition(0);
    usedLines = 0;
    glanceIndex = 0;
    readCursor.select(QTextCursor::Document);
    mergeColour(readCursor, baseColour());
    readCursor.setPosition(0);
}

// ---------------------------------------------------------------- the run

void HoriVertReadBaseWindow::startTrain()
{
    // A new run number tells loops of an earlier run, which process events, that their run is
    // over.
    ++m_readRun;
    centralArea->hide();
    // The waiting window may go while waitInRun processes events; the QPointer is checked before
    // each close.
    QPointer<WaitingWindow> waiting = new WaitingWindow(QStringLiteral("温馨提示"),
                                                        QStringLiteral("正在载入训练文章……"), this, false);
    waiting->show();
    const bool stillRunning = waitInRun(100);
    if (!stillRunning) {
        if (waiting)
            waiting->close();
        return;
    }
    layoutArticleText();
    if (waiting)
        waiting->close();
    centralArea->show();
    pageDownRequested = false;

    if (textEnd(readingArea->document()) == 0) {
        // No text left to read: a run would only reload at every glance.
        stopForMissingMaterial();
        return;
    }
    mainTimer->start(sessionLength);
    eyeJumpTimer->start(eyeJumpTime);
}

bool HoriVertReadBaseWindow::skipBlanks(int step)
{
    // The run is captured so that a stop or restart during waitInRun ends the loop with false.
    const quint64 run = m_readRun;
    QTextDocument *document = readingArea->document();
    for (;;) {
        if (!waitInRun(0) || run != m_readRun)
            return false;
        const int position = readCursor.position();
        if (position >= textEnd(document))
            return true;
        const QChar c = document->characterAt(position);
        if (!GlanceRules::isBlank(c))
            return true;
        readCursor.setPosition(position + 1);
        if (GlanceRules::isLineBreak(c)) {
            // After a line break, reading continues at the guard, and the guard moves one line on.
            // Each line passed counts as step used lines.
            readCursor.setPosition(guardCursor.position());
            moveLines(guardCursor, 1);
            usedLines += step;
        }
    }
}

void HoriVertReadBaseWindow::timerEyeJumpTimeout()
{
    int step = 1;
    if (!horizontal) {
        ++glanceIndex;
        // The ticks with glanceIndex 1 to 4 take 3 lines each, and the fifth takes lastGroupLines
        // (2) and wraps to 0, so 14 lines fill exactly one page.
        if (glanceIndex < groupsPerPage) {
            step = linesPerGlance;
        } else {
            step = lastGroupLines > 0 ? lastGroupLines : linesPerGlance;
            glanceIndex = 0;
        }
        usedLines += step;
    }

    // A guard at 0 means a fresh page. It is moved ahead first so the first group has a limit.
    if (guardCursor.position() == 0) {
        moveLines(guardCursor, step);
        if (horizontal)
            usedLines += step;
    }

    // The previous group is returned to the base colour before the selection collapses.
    mergeColour(readCursor, baseColour());
    readCursor.clearSelection();

    if (!horizontal) {
        moveLines(readCursor, step, QTextCursor::KeepAnchor);
    } else {
        if (!skipBlanks(step))
            return;
        QTextDocument *document = readingArea->document();
        const int start = readCursor.position();
        // Up to charsPerLine + 2 characters, cut at the text's end, are copied for
        // GlanceRules::groupEnd. The guard is passed as an offset from the group's start.
        const int reach = qMin(start + charsPerLine + 2, textEnd(document));
        QString chars;
        chars.reserve(reach - start);
        for (int position = start; position < reach; ++position)
            chars.append(document->characterAt(position));
        const int end = start + GlanceRules::groupEnd(chars, 0, guardCursor.position() - start, charsPerLine);
        readCursor.setPosition(end, QTextCursor::KeepAnchor);
    }

    // A group that reaches the guard is clipped to it, and the guard moves on by step lines. At
    // the text's end, moveLines leaves it at the end.
    if (readCursor.position() >= guardCursor.position()) {
        readCursor.setPosition(guardCursor.position(), QTextCursor::KeepAnchor);
        moveLines(guardCursor, step);
        if (horizontal)
            usedLines += step;
    }

    mergeColour(readCursor, highlightColour);
    playPromptSound();
    // While a page down is requested, the area is hidden and the eye stop lasts 0 ms, so the ticks
    // run straight through to the page turn.
    readingArea->setVisible(!pageDownRequested);
    eyeStopTimer->start(pageDownRequested ? 0 : eyeStopTime);
}

int HoriVertReadBaseWindow::linePitch() const
{
    // A hair below a whole pixel is rounding, not a taller line.
    return qMax(1, qCeil(readingArea->linePitch() - 0.01));
}

bool HoriVertReadBaseWindow::pageFull() const
{
    // Margins of 10, 14 lines of 40 and a height of 580 make the page full when vertical (>=) but
    // not when horizontal (>).
    const int used = topMargin + usedLines * lineHeight + bottomMargin;
    return horizontal ? used > readingArea->height() : used >= readingArea->height();
}

void HoriVertReadBaseWindow::timerEyeStopTimeout()
{
    // checkTrainTimeOver or handleArticleEnd may close the window; the QPointer shows whether it
    // still exists.
    const QPointer<HoriVertReadBaseWindow> self(this);
    // Set before the end checks, so a stop inside them keeps the bookmark of the group just read.
    readPosition = readCursor.position() + pageOffset;
    if (checkTrainTimeOver() || !self)
        return;

    // The guard cannot pass the text's end, so reaching it means the loaded text is read through.
    // The rhythm sound pauses while the derived window handles that.
    if (readCursor.position() >= guardCursor.position()) {
        rhythmTimer->stop();
        if (handleArticleEnd() || !self)
            return;
        if (rhythmSoundOption->isChecked())
            rhythmTimer->start();
    } else if (pageFull()) {
        turnPage();
    }
    readingArea->setVisible(!pageDownRequested);
    eyeJumpTimer->start(pageDownRequested ? 0 : eyeJumpTime);
}

void HoriVertReadBaseWindow::turnPage()
{
    // The text before and including the lit group is deleted, so the area's position 0 is the
    // first unread character, and pageOffset keeps the count.
    pageOffset = readPosition;
    readCursor.removeSelectedText();
    QTextCursor before(readingArea->document());
    before.setPosition(readCursor.position(), QTextCursor::KeepAnchor);
    before.removeSelectedText();

    const int remaining = textEnd(readingArea->document());
    if (remaining < topUpBelow) {
        const int wanted = feedSize - remaining;
        const QString appended = articleText.mid(feedOffset, wanted);
        readingArea->setPlainText(readingArea->toPlainText() + appended);
        // feedOffset grows by the full amount wanted, even when articleText had fewer characters
        // left.
        feedOffset += wanted;
        qDebug() << "补充文字：" << appended.size();
    }
    qDebug() << "翻页后，阅读区：" << textEnd(readingArea->document()) << " textContent:" << articleText.size();

    guardCursor.setPosition(0);
    readCursor.setPosition(0);
    usedLines = 0;
    glanceIndex = 0;
    pageDownRequested = false;
}

void HoriVertReadBaseWindow::doPageDown()
{
    // This only sets a flag; the next eye-jump and eye-stop ticks act on it, and turnPage clears
    // it.
    if (pageDownAllowed)
        pageDownRequested = true;
}

void HoriVertReadBaseWindow::playPromptSound()
{
    if (!pageDownRequested)
        BaseReadTrainWindow::playPromptSound();
}

void HoriVertReadBaseWindow::showForecolorChkToggled(bool checked)
{
    QTextCursor all(readingArea->document());
    all.select(QTextCursor::Document);
    // The whole document is recoloured, lit group included.
    mergeColour(all, checked ? QStringLiteral("#000000") : dimColour);
}

void HoriVertReadBaseWindow::selectCourse(int index)
{
    BaseReadTrainWindow::selectCourse(index);
    // A cleared text makes the next layout load one for the new course.
    articleText.clear();
}

bool HoriVertReadBaseWindow::manualChangedSelfArticleCombIndex(int index)
{
    if (!BaseReadTrainWindow::manualChangedSelfArticleCombIndex(index))
        return false;
    // The area and the text are cleared only when the base accepted the change.
    readingArea->clear();
    articleText.clear();
    return true;
}

void HoriVertReadBaseWindow::afterStop()
{
    // Only an article taken from the own list is in hand: the level test's
    // test article is none of the trainee's own.
    if (selfArticleOption->isChecked() && selfArticles->article()) {
        // keep stores the bookmark at readPosition and returns an id, which is saved on the
        // current user.
        const int current = selfArticles->keep(readPosition);
        followSelfArticleEntry();
        if (User *user = AppConst::currentUser) {
            user->setCurrentSelfAricleId(current);
            userService->updateUser(user);
        }
    }
    articleText.clear();
}

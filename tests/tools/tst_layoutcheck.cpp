/*
 * Tests LayoutCheck with data rows, each holding a Build function and the text expected in its
 * finding. findings() gives every row a fresh white 320x200 window, lets the row add widgets,
 * shows it and waits until it is exposed. It then calls LayoutCheck::problems and requires either
 * no finding or exactly one that contains the row's text. The other tests check
 * LayoutCheck::contrast against known ratios and the positions()/moved() pair on a control that
 * shifts. The helpers build the faulty and the sound version of each case.
 */
#include "LayoutCheck.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QButtonGroup>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QDialog>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QWebView>
#include <QPaintEvent>
#include <QTextEdit>
#include <QtTest>

#include <functional>
#include <memory>

using Build = std::function<void(QWidget *window)>;
// Lets QTest store the std::function in a data column and QFETCH it back.
Q_DECLARE_METATYPE(Build)

// The screenshot programs' layout check, each finding shown by a small
// window that has the fault and by the same window without it.
class TestLayoutCheck : public QObject
{
    Q_OBJECT

private slots:
    void findings_data();
    void findings();
    void contrastFollowsWcag_data();
    void contrastFollowsWcag();
    void controlThatMovesIsReported();
};

namespace {

// The style sheet is set only when one is given, so plain labels keep the window's palette.
QLabel *label(QWidget *window, const QString &text, const QRect &geometry, const QString &style = QString())
{
    auto *label = new QLabel(text, window);
    label->setGeometry(geometry);
    if (!style.isEmpty())
        label->setStyleSheet(style);
    return label;
}

QTextEdit *textArea(QWidget *window, Qt::ScrollBarPolicy bar, int lines, int height)
{
    auto *edit = new QTextEdit(window);
    edit->setVerticalScrollBarPolicy(bar);
    edit->setFrameShape(QFrame::NoFrame);
    edit->document()->setDocumentMargin(0);
    QStringList text;
    // Always six lines, so any `lines` below six leaves text under the visible part.
    for (int i = 0; i < 6; ++i)
        text << QStringLiteral("第%1行").arg(i + 1);
    edit->setPlainText(text.join(QLatin1Char('\n')));
    const int line = edit->fontMetrics().height();
    // The frame width is added on both sides; with NoFrame it is normally zero.
    edit->setGeometry(10, 10, 200, lines * line + height + 2 * edit->frameWidth());
    return edit;
}

// Adds a check box to `window` inside (or across) the frame of a group box.
void groupWithCheckBox(QWidget *window, bool across)
{
    auto *box = new QGroupBox(QStringLiteral("背景音效"), window);
    box->setGeometry(10, 10, 220, 90);
    // The check box is a child of the window, not of the box, so it is a sibling that can lie
    // across the box's frame.
    auto *check = new QCheckBox(QStringLiteral("开"), window);
    check->adjustSize();
    // contentsRect() is in the box's coordinates; shifting it by the box's position gives window
    // coordinates.
    const QRect inner = box->contentsRect().translated(box->pos());
    // Across means the check box's middle sits on the box's bottom edge. With the box at y 10 and
    // height 90, a 20-pixel-high check box goes to y 90 and spans the edge at 100.
    check->move(inner.left() + 4, across ? box->y() + box->height() - check->height() / 2 : inner.top() + 4);
    // Kept above the group box so it is drawn over the frame.
    check->raise();
}


// A text area with the document's own margin whose last shown line, the
// third, loses `cut` pixels of its line box: the rows under the characters
// go first (the descent the font keeps for letters such as "g").
QTextEdit *areaCuttingLineBox(QWidget *window, int lines, int cut)
{
    auto *edit = new QTextEdit(window);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setFrameShape(QFrame::NoFrame);
    QStringList text;
    for (int i = 0; i < lines; ++i)
        text << QStringLiteral("第%1行文字").arg(i + 1);
    edit->setPlainText(text.join(QLatin1Char('\n')));
    // The document margin is a qreal and is rounded up to whole pixels.
    const int margin = qCeil(edit->document()->documentMargin());
    const QFontMetrics metrics(edit->font());
    // Only the top margin is counted, so the third line box ends `cut` pixels below the widget.
    // With margin 4, ascent 12, descent 3 and cut 2, the height is 4 + 45 - 2 = 47: two rows of
    // the descent are lost.
    edit->setGeometry(10, 10, 200, margin + 3 * (metrics.ascent() + metrics.descent()) - cut);
    return edit;
}

// A view that paints only the lines that fit whole, as the reading drills'
// does: it clips each paint to them, so a paint of nothing but the rows
// below them comes with an empty region.
class WholeLinesView : public QTextEdit
{
public:
    using QTextEdit::QTextEdit;
    // Height in pixels of the lines painted; the test row sets it to two line boxes.
    int wholeHeight = 0;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // Each paint region is limited to the top wholeHeight rows of the viewport, so nothing
        // below the whole lines is ever drawn.
        QPaintEvent clipped(event->region().intersected(QRect(0, 0, viewport()->width(), wholeHeight)));
        QTextEdit::paintEvent(&clipped);
    }
};

// Two options of a question, greyed once it is answered; the chosen one
// keeps a colour of its own.
QWidget *options(QWidget *window, bool answered)
{
    // The two options are labelled "12" and "13". The first is coloured blue and the second gets a
    // grey for its disabled state.
    auto *row = new QWidget(window);
    row->setGeometry(10, 10, 300, 40);
    auto *group = new QButtonGroup(row);
    for (int i = 0; i < 2; ++i) {
        auto *option = new QRadioButton(QString::number(12 + i), row);
        option->setGeometry(10 + 90 * i, 5, 80, 30);
        group->addButton(option);
    }
    QAbstractButton *chosen = group->buttons().at(0);
    chosen->setStyleSheet(QStringLiteral("color: #0000ff"));
    group->buttons().at(1)->setStyleSheet(QStringLiteral("QRadioButton:disabled { color: #bebebe; }"));
    if (answered)
        chosen->setChecked(true);
    // Both options end up disabled in either case, so an answered row differs from an unanswered
    // one only in the checked option.
    for (QAbstractButton *option : group->buttons())
        option->setEnabled(false);
    return row;
}

// A 200x120 scroll area whose fixed-size grid holds a label 70 pixels from its right edge.
QScrollArea *scrolled(QWidget *window, Qt::ScrollBarPolicy bars, const QSize &content)
{
    auto *area = new QScrollArea(window);
    area->setGeometry(10, 10, 200, 120);
    area->setHorizontalScrollBarPolicy(bars);
    area->setVerticalScrollBarPolicy(bars);
    auto *grid = new QWidget;
    grid->setFixedSize(content);
    // For a 360-wide grid the label lands at x 290, beyond the 200-pixel viewport.
    label(grid, QStringLiteral("第五列"), QRect(content.width() - 70, 10, 60, 30));
    area->setWidget(grid);
    return area;
}

// A 300x150 view showing a page whose only block is `pageWidth` pixels wide, so 600 overflows and
// 100 fits.
QWebView *webView(QWidget *window, int pageWidth)
{
    auto *view = new QWebView(window);
    view->setGeometry(10, 10, 300, 150);
    QSignalSpy loaded(view, &QWebView::loadFinished);
    view->setHtml(QStringLiteral("<body style='margin:0'><div style='width:%1px;height:40px'>思维导图</div></body>")
                      .arg(pageWidth));
    // Waits up to five seconds for the load, so the check sees the page laid out.
    loaded.wait(5000);
    return view;
}

QTabWidget *tabs(QWidget *window, bool scrollButtons)
{
    // Five padded tab titles that are never elided, in a 240-pixel-wide widget. Without scroll
    // buttons the last tabs lie outside the bar.
    auto *tabs = new QTabWidget(window);
    tabs->setDocumentMode(true);
    tabs->setTabPosition(QTabWidget::South);
    tabs->setUsesScrollButtons(scrollButtons);
    tabs->setElideMode(Qt::ElideNone);
    for (int i = 0; i < 5; ++i)
        tabs->addTab(new QWidget, QStringLiteral("  练习第%1页  ").arg(i + 1));
    // Narrower than its tabs, as a small screen leaves it.
    tabs->setMinimumSize(0, 0);
    tabs->setGeometry(10, 10, 240, 120);
    return tabs;
}

// A start button greyed while it cannot be pressed, its text in `colour`
// on white.
void greyedButton(QWidget *window, const QString &colour)
{
    auto *button = new QPushButton(QStringLiteral("开始训练"), window);
    button->setGeometry(10, 10, 120, 34);
    // The background is white and there is no border, so the disabled colour alone sets the
    // contrast. #bebebe is expected under 3:1, while #888888 passes.
    button->setStyleSheet(QStringLiteral("QPushButton { background: white; border: none; }"
                                         "QPushButton:disabled { color: %1; }")
                              .arg(colour));
    button->setEnabled(false);
}

// A drill's stage, grey as the drills' are, with a large word drawn on it,
// and a red dot over the word's top edge when `dot` is set.
void stageText(QWidget *window, const QColor &colour, bool dot = false)
{
    auto *view = new QGraphicsView(window);
    view->setGeometry(0, 0, 320, 200);
    view->setFrameShape(QFrame::NoFrame);
    view->setStyleSheet(QStringLiteral("background-color: #c9c9c9; border: 0px;"));
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scene rectangle is centred on the origin and matches the 320x200 view, so scene point
    // (0,0) is the view's centre.
    auto *scene = new QGraphicsScene(-160, -100, 320, 200, view);
    view->setScene(scene);
    QFont font = view->font();
    font.setPointSize(40);
    QGraphicsSimpleTextItem *text = scene->addSimpleText(QStringLiteral("左"), font);
    text->setBrush(colour);
    // Offsetting by half the bounding rectangle centres the word on that point.
    text->setPos(-text->boundingRect().width() / 2, -text->boundingRect().height() / 2);
    if (dot)
        scene->addEllipse(-20, -text->boundingRect().height() / 2 - 30, 40, 40, QPen(Qt::red), QBrush(Qt::red));
}

} // namespace

void TestLayoutCheck::findings_data()
{
    QTest::addColumn<Build>("build");
    // A part of the finding's line; empty: the window has no finding.
    QTest::addColumn<QString>("finding");

    // A long title in a 70-pixel box cannot fit beside the frame.
    QTest::newRow("group box too narrow for its title") << Build([](QWidget *window) {
        new QGroupBox(QStringLiteral("一个很长很长的分组标题"), window);
        window->findChild<QGroupBox *>()->setGeometry(10, 10, 70, 60);
    }) << QStringLiteral("cuts its title");
    QTest::newRow("group box wide enough") << Build([](QWidget *window) {
        new QGroupBox(QStringLiteral("分组标题"), window);
        window->findChild<QGroupBox *>()->setGeometry(10, 10, 300, 60);
    }) << QString();
    // Same title and style sheet in both rows; only the width changes, 300 against 80.
    QTest::newRow("group box under a style sheet, wide enough") << Build([](QWidget *window) {
        window->setStyleSheet(QStringLiteral("QGroupBox { border: 1px solid #c9c9c9; margin-top: 14px; }"
                                             "QGroupBox::title { subcontrol-origin: margin; left: 6px; }"));
        new QGroupBox(QStringLiteral("背景音乐（共5首）"), window);
        window->findChild<QGroupBox *>()->setGeometry(10, 10, 300, 60);
    }) << QString();
    QTest::newRow("group box under a style sheet, too narrow") << Build([](QWidget *window) {
        window->setStyleSheet(QStringLiteral("QGroupBox { border: 1px solid #c9c9c9; margin-top: 14px; }"
                                             "QGroupBox::title { subcontrol-origin: margin; left: 6px; }"));
        new QGroupBox(QStringLiteral("背景音乐（共5首）"), window);
        window->findChild<QGroupBox *>()->setGeometry(10, 10, 80, 60);
    }) << QStringLiteral("cuts its title");

    // Two whole lines plus half a line, with no scroll bar to reach the rest.
    QTest::newRow("text area cutting its last line") << Build([](QWidget *window) {
        const int half = window->fontMetrics().height() / 2;
        textArea(window, Qt::ScrollBarAlwaysOff, 2, half);
    }) << QStringLiteral("partial last line");
    QTest::newRow("text area painting only its whole lines") << Build([](QWidget *window) {
        const int half = window->fontMetrics().height() / 2;
        QTextEdit *edit = textArea(window, Qt::ScrollBarAlwaysOff, 2, half);
        // Paints nothing below its second line, as the drills' views do.
        auto *cover = new QWidget(edit->viewport());
        cover->setAutoFillBackground(true);
        cover->setPalette(QPalette(Qt::white));
        cover->setGeometry(0, 2 * edit->fontMetrics().height(), edit->viewport()->width(), half + 4);
    }) << QString();
    // Three whole lines of six, and no scroll bar to reach the other three.
    QTest::newRow("text area hiding lines below a whole one") << Build([](QWidget *window) {
        textArea(window, Qt::ScrollBarAlwaysOff, 3, 0);
    }) << QStringLiteral("hides the text below");
    // A scroll bar that appears as needed lets the user reach the cut line, so no finding is
    // expected.
    QTest::newRow("text area that scrolls") << Build([](QWidget *window) {
        const int half = window->fontMetrics().height() / 2;
        textArea(window, Qt::ScrollBarAsNeeded, 2, half);
    }) << QString();
    QTest::newRow("text area showing all") << Build([](QWidget *window) {
        textArea(window, Qt::ScrollBarAlwaysOff, 8, 0);
    }) << QString();

    // Three lines and a 2-pixel cut: only descent rows go, and nothing lies below.
    QTest::newRow("text area losing only the rows under its last line's characters") << Build([](QWidget *window) {
        areaCuttingLineBox(window, 3, 2);
    }) << QString();
    // The same cut with six lines leaves three lines out of reach.
    QTest::newRow("text area whose whole last line has more below it") << Build([](QWidget *window) {
        areaCuttingLineBox(window, 6, 2);
    }) << QStringLiteral("hides the text below");
    // Read-only, the same six-line view counts as paging its text, because its last shown line is
    // whole.
    QTest::newRow("read-only view paging its text, its last line whole") << Build([](QWidget *window) {
        areaCuttingLineBox(window, 6, 2)->setReadOnly(true);
    }) << QString();
    // Cutting half the ascent plus the whole descent reaches into the characters, even when the
    // view is read-only.
    QTest::newRow("read-only view cutting its last line's characters") << Build([](QWidget *window) {
        areaCuttingLineBox(window, 6, window->fontMetrics().ascent() / 2 + window->fontMetrics().descent())
            ->setReadOnly(true);
    }) << QStringLiteral("partial last line");
    QTest::newRow("view painting only its whole lines") << Build([](QWidget *window) {
        auto *view = new WholeLinesView(window);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setFrameShape(QFrame::NoFrame);
        view->document()->setDocumentMargin(0);
        view->setPlainText(QStringLiteral("第一行\n第二行\n第三行\n第四行"));
        const QFontMetrics metrics(view->font());
        const int line = metrics.ascent() + metrics.descent();
        view->wholeHeight = 2 * line;
        // Two and a half lines tall, but WholeLinesView paints only the first two.
        view->setGeometry(10, 10, 200, 2 * line + line / 2);
    }) << QString();
    QTest::newRow("text area cutting its last line's characters") << Build([](QWidget *window) {
        areaCuttingLineBox(window, 3, window->fontMetrics().ascent() / 2 + window->fontMetrics().descent());
    }) << QStringLiteral("partial last line");

    // The first label spans x 10 to 90 and y 10 to 40; the second spans x 60 to 140 and y 20 to
    // 50. They share x 60 to 90 and y 20 to 40, which is 30x20 at (60,20).
    QTest::newRow("siblings overlapping") << Build([](QWidget *window) {
        label(window, QStringLiteral("帐号"), QRect(10, 10, 80, 30));
        label(window, QStringLiteral("密码"), QRect(60, 20, 80, 30));
    }) << QStringLiteral("overlap in 30x20 at (60,20)");
    // The second label starts at x 90, where the first ends, so they touch without overlapping.
    QTest::newRow("siblings side by side") << Build([](QWidget *window) {
        label(window, QStringLiteral("帐号"), QRect(10, 10, 80, 30));
        label(window, QStringLiteral("密码"), QRect(90, 10, 80, 30));
    }) << QString();
    QTest::newRow("check box across a group box's frame") << Build([](QWidget *window) {
        groupWithCheckBox(window, true);
    }) << QStringLiteral("crosses the frame of QGroupBox \"背景音效\"");
    QTest::newRow("check box enclosed by a group box") << Build([](QWidget *window) {
        groupWithCheckBox(window, false);
    }) << QString();
    // A label at y 0 inside its own group box sits in the title's band.
    QTest::newRow("child on its group box's title") << Build([](QWidget *window) {
        auto *box = new QGroupBox(QStringLiteral("解说音效"), window);
        box->setGeometry(10, 10, 220, 90);
        label(box, QStringLiteral("音量"), QRect(20, 0, 60, 24));
    }) << QStringLiteral("lies on the frame of its group box");

    // #aaaaaa on white is expected at 2.3:1; #595959 in the next row raises no finding.
    QTest::newRow("pale text") << Build([](QWidget *window) {
        label(window, QStringLiteral("请输入登录密码"), QRect(10, 10, 200, 30), QStringLiteral("color: #aaaaaa"));
    }) << QStringLiteral("text contrast 2.3:1 (#aaaaaa on #ffffff)");
    QTest::newRow("readable grey text") << Build([](QWidget *window) {
        label(window, QStringLiteral("请输入登录密码"), QRect(10, 10, 200, 30), QStringLiteral("color: #595959"));
    }) << QString();
    // The white background set through the style sheet is what the placeholder grey is measured
    // against.
    QTest::newRow("pale placeholder") << Build([](QWidget *window) {
        auto *edit = new QLineEdit(window);
        edit->setGeometry(10, 10, 200, 30);
        edit->setPlaceholderText(QStringLiteral("帐号"));
        edit->setStyleSheet(QStringLiteral("QLineEdit { border: none; background: white; }"));
        QPalette palette = edit->palette();
        palette.setColor(QPalette::PlaceholderText, QColor(0xc0, 0xc0, 0xc0));
        edit->setPalette(palette);
    }) << QStringLiteral("under 4.5:1");
    // The same pale grey on a disabled label must not be reported.
    QTest::newRow("disabled text is not judged") << Build([](QWidget *window) {
        label(window, QStringLiteral("请输入"), QRect(10, 10, 200, 30), QStringLiteral("color: #cccccc"))
            ->setEnabled(false);
    }) << QString();
    QTest::newRow("answered options greyed to #bebebe") << Build([](QWidget *window) {
        options(window, true);
    }) << QStringLiteral("QRadioButton \"13\" text contrast 1.9:1 (#bebebe on #ffffff), under 4.5:1");
    QTest::newRow("options not open yet, greyed") << Build([](QWidget *window) {
        options(window, false);
    }) << QString();
    // Both panels are added to one scene, and the one added last, the answered one, covers the
    // other; only one finding is expected.
    QTest::newRow("answered options on a graphics view's stage") << Build([](QWidget *window) {
        auto *view = new QGraphicsView(window);
        view->setGeometry(0, 0, 320, 200);
        view->setFrameShape(QFrame::NoFrame);
        auto *scene = new QGraphicsScene(view);
        view->setScene(scene);
        // An earlier panel under the answered one is covered, not judged.
        QWidget *earlier = options(nullptr, false);
        earlier->setStyleSheet(QStringLiteral("background: white"));
        scene->addWidget(earlier);
        QWidget *panel = options(nullptr, true);
        panel->setStyleSheet(QStringLiteral("background: white"));
        scene->addWidget(panel);
    }) << QStringLiteral("QRadioButton \"13\" text contrast 1.9:1 (#bebebe on #ffffff), under 4.5:1");
    // Only the window's own pale label may be reported: exactly one finding.
    QTest::newRow("a dialog's controls are not judged on the window's picture") << Build([](QWidget *window) {
        label(window, QStringLiteral("请输入登录密码"), QRect(10, 10, 200, 30), QStringLiteral("color: #aaaaaa"));
        // Where the dialog's label would land if its place were read as the
        // window's: on the window's own pale label.
        auto *dialog = new QDialog(window);
        label(dialog, QStringLiteral("确定"), QRect(0, 0, 200, 30));
        dialog->setGeometry(10, 10, 220, 60);
        dialog->show();
    }) << QStringLiteral("QLabel \"请输入登录密码\" text contrast 2.3:1");
    QTest::newRow("greyed command button too pale to read") << Build([](QWidget *window) {
        greyedButton(window, QStringLiteral("#bebebe"));
    }) << QStringLiteral("QPushButton \"开始训练\" text contrast 1.9:1 (#bebebe on #ffffff), under 3:1");
    QTest::newRow("greyed command button still read") << Build([](QWidget *window) {
        greyedButton(window, QStringLiteral("#888888"));
    }) << QString();
    // White text on #d3d3d3 gives 1.5:1 whatever colour the icon has.
    QTest::newRow("greyed command button with a dark icon") << Build([](QWidget *window) {
        auto *button = new QPushButton(QStringLiteral("上传更新"), window);
        button->setGeometry(10, 10, 160, 40);
        QPixmap icon(24, 24);
        icon.fill(Qt::black);
        button->setIcon(QIcon(icon));
        button->setIconSize(QSize(24, 24));
        button->setStyleSheet(QStringLiteral("color:white;background-color:#D3D3D3;border:none;"));
        button->setEnabled(false);
        // The icon's black is not the text's colour.
    }) << QStringLiteral("text contrast 1.5:1 (#ffffff on #d3d3d3), under 3:1");
    QTest::newRow("a small dark figure in a wide label") << Build([](QWidget *window) {
        // Few pixels of the glyph are its ink, fewer than those of a faint
        // band below it.
        label(window, QStringLiteral("0"), QRect(10, 10, 300, 180),
              QStringLiteral("color: #202020; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fcfcfc,"
                             " stop:0.6 #fcfcfc, stop:0.61 #f0f0f0, stop:1 #f0f0f0);"));
    }) << QString();
    // With a plain white background the thin glyph is judged and found at 2.6:1.
    QTest::newRow("a small pale figure in a wide label") << Build([](QWidget *window) {
        label(window, QStringLiteral("0"), QRect(10, 10, 300, 180), QStringLiteral("color: #a0a0a0"));
    }) << QStringLiteral("text contrast 2.6:1 (#a0a0a0 on #ffffff), under 4.5:1");
    // Even at 22pt, orange on the drills' #c9c9c9 is expected at only 1.3:1.
    QTest::newRow("a word in orange on the drills' grey") << Build([](QWidget *window) {
        label(window, QStringLiteral("博物馆"), QRect(10, 10, 200, 40),
              QStringLiteral("color: #ff9900; background: #c9c9c9; font-size: 22pt"));
    }) << QStringLiteral("QLabel \"博物馆\" text contrast 1.3:1");
    // Qt::gray is #a0a0a4, expected at 1.6:1 on the stage's #c9c9c9; the red dot does not change
    // that finding.
    QTest::newRow("text a graphics view draws, pale") << Build([](QWidget *window) {
        stageText(window, Qt::gray);
    }) << QStringLiteral("QGraphicsSimpleTextItem \"左\" text contrast 1.6:1 (#a0a0a4 on #c9c9c9), under 4.5:1");
    QTest::newRow("text a graphics view draws, under a red dot") << Build([](QWidget *window) {
        stageText(window, Qt::gray, true);
    }) << QStringLiteral("QGraphicsSimpleTextItem \"左\" text contrast 1.6:1 (#a0a0a4 on #c9c9c9), under 4.5:1");
    QTest::newRow("text a graphics view draws, dark") << Build([](QWidget *window) {
        stageText(window, Qt::black);
    }) << QString();

    // A 360x100 grid in the 200x120 area with both bars off overflows sideways; the next row
    // overflows downwards at 180x300.
    QTest::newRow("scroll area content cut with no scroll bar") << Build([](QWidget *window) {
        scrolled(window, Qt::ScrollBarAlwaysOff, QSize(360, 100));
    }) << QStringLiteral("cuts its content (360 px wide");
    QTest::newRow("scroll area content cut below with no scroll bar") << Build([](QWidget *window) {
        scrolled(window, Qt::ScrollBarAlwaysOff, QSize(180, 300));
    }) << QStringLiteral("cuts its content (300 px high");
    QTest::newRow("scroll area content reached by its bar below") << Build([](QWidget *window) {
        scrolled(window, Qt::ScrollBarAsNeeded, QSize(180, 300));
    }) << QString();
    // Unlike the vertical case before it, a grid wider than its view is still reported when a bar
    // can reach it; the finding then also says what shows.
    QTest::newRow("scroll area content to be scrolled across") << Build([](QWidget *window) {
        scrolled(window, Qt::ScrollBarAsNeeded, QSize(360, 100));
    }) << QStringLiteral("cuts its content (360 px wide, shows");
    QTest::newRow("web page wider than its view") << Build([](QWidget *window) {
        webView(window, 600);
    }) << QStringLiteral("shows a page 6");
    QTest::newRow("web page that fits its view") << Build([](QWidget *window) {
        webView(window, 100);
    }) << QString();
    QTest::newRow("scroll area content that fits") << Build([](QWidget *window) {
        scrolled(window, Qt::ScrollBarAlwaysOff, QSize(180, 100));
    }) << QString();
    // The content fits its area, but the 40-pixel label inside it cannot hold its text.
    QTest::newRow("label cut inside a scroll area's content") << Build([](QWidget *window) {
        QScrollArea *area = scrolled(window, Qt::ScrollBarAsNeeded, QSize(180, 100));
        label(area->widget(), QStringLiteral("一个很长很长很长的标签"), QRect(10, 50, 40, 30));
    }) << QStringLiteral("cuts its text");

    QTest::newRow("label scrolled almost out of view") << Build([](QWidget *window) {
        QScrollArea *area = scrolled(window, Qt::ScrollBarAsNeeded, QSize(180, 300));
        // Only its top rows show: a pale band over white, none of its text.
        label(area->widget(), QStringLiteral("方形扩展"), QRect(10, area->height() - 2 * area->frameWidth() - 6, 120, 40),
              QStringLiteral("color: black; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f0f0f0,"
                             " stop:0.1 #f0f0f0, stop:0.11 white, stop:1 white);"));
    }) << QString();
    QTest::newRow("label lower than its line, its characters whole") << Build([](QWidget *window) {
        // Only the room under the baseline that capitals never use is cut.
        QLabel *capitals = label(window, QStringLiteral("ABC"), QRect(10, 10, 120, 10));
        capitals->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        const QFontMetrics metrics(capitals->font());
        // Ascent plus the lowest row of the ink below the baseline, plus one because that row is
        // included, keeps every pixel of "ABC".
        capitals->setFixedHeight(metrics.ascent() + metrics.tightBoundingRect(QStringLiteral("ABC")).bottom() + 1);
        // Checks that the label really is shorter than it asks to be, so the row tests a real cut.
        QVERIFY(capitals->height() < capitals->sizeHint().height());
    }) << QString();
    QTest::newRow("label cutting its characters' feet") << Build([](QWidget *window) {
        QLabel *capitals = label(window, QStringLiteral("ABC"), QRect(10, 10, 120, 10));
        capitals->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        const QFontMetrics metrics(capitals->font());
        // Three pixels less than the ascent removes the bottom of the capitals.
        capitals->setFixedHeight(metrics.ascent() - 3);
    }) << QStringLiteral("cuts its text");
    QTest::newRow("tab bar cutting its last tabs") << Build([](QWidget *window) {
        tabs(window, false);
    }) << QStringLiteral("no scroll buttons");
    QTest::newRow("tab bar with scroll buttons") << Build([](QWidget *window) {
        tabs(window, true);
    }) << QString();
    QTest::newRow("tab bar wide enough") << Build([](QWidget *window) {
        // Widening to 300 and shortening the titles to "一" and "2" to "5" lets all five tabs fit.
        tabs(window, false)->setGeometry(10, 10, 300, 120);
        window->findChild<QTabWidget *>()->setTabText(0, QStringLiteral("一"));
        for (int i = 1; i < 5; ++i)
            window->findChild<QTabWidget *>()->setTabText(i, QString::number(i + 1));
    }) << QString();
}

void TestLayoutCheck::findings()
{
    QFETCH(Build, build);
    QFETCH(QString, finding);
    auto window = std::make_unique<QWidget>();
    // A filled white background gives the contrast checks a known colour to measure against.
    window->setAutoFillBackground(true);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, Qt::white);
    window->setPalette(palette);
    window->resize(320, 200);
    // The window is built at its final size and before it is shown, so every helper's geometry is
    // fixed when it is first laid out.
    build(window.get());
    window->show();
    // Waiting until the window is exposed ensures it has been painted before problems() looks at
    // it.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    const QStringList found = LayoutCheck::problems(window.get());
    if (finding.isEmpty()) {
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    } else {
        // A faulty window must give exactly one finding, so a second, unrelated finding also fails
        // the row.
        QVERIFY2(found.size() == 1 && found.first().contains(finding), qPrintable(found.join(QLatin1Char('\n'))));
    }
}

void TestLayoutCheck::contrastFollowsWcag_data()
{
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<double>("ratio");
    // By the WCAG formula, (1 + 0.05) / (0 + 0.05) = 21.
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::newRow("same colour") << QColor(0x33, 0x66, 0x99) << QColor(0x33, 0x66, 0x99) << 1.0;
    // #767676 is just above 4.5:1 and #777777 just below it, with the lighter colour given first;
    // this shows that argument order does not matter.
    QTest::newRow("#767676 on white, just enough") << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.54;
    QTest::newRow("order does not matter") << QColor(Qt::white) << QColor(0x77, 0x77, 0x77) << 4.48;
}

void TestLayoutCheck::contrastFollowsWcag()
{
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(double, ratio);
    // Passes within 0.01 of the expected ratio; on failure the message shows the computed value.
    QVERIFY2(qAbs(LayoutCheck::contrast(a, b) - ratio) < 0.01, qPrintable(QString::number(LayoutCheck::contrast(a, b))));
}

void TestLayoutCheck::controlThatMovesIsReported()
{
    QWidget window;
    window.resize(300, 100);
    auto *clock = label(&window, QStringLiteral("00:01"), QRect(10, 10, 60, 30));
    auto *end = new QPushButton(QStringLiteral("结束"), &window);
    end->setObjectName(QStringLiteral("end"));
    end->setGeometry(80, 10, 80, 30);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Takes a snapshot of the geometries, which moved() compares against later.
    const LayoutCheck::Positions before = LayoutCheck::positions(&window);
    clock->setText(QStringLiteral("00:02"));
    // New text in a label whose geometry stays the same is not a move.
    QVERIFY(LayoutCheck::moved(before, &window).isEmpty());
    end->move(90, 10);
    const QStringList found = LayoutCheck::moved(before, &window);
    // The button is named by its object name, with its size and position before and after.
    QCOMPARE(found, QStringList{QStringLiteral("end moved from 80x30 at (80,10) to 80x30 at (90,10)")});
}

QTEST_MAIN(TestLayoutCheck)
#include "tst_layoutcheck.moc"

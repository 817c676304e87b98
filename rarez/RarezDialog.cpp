/*
 * Runs the full-screen breathing exercise. First it shows an instruction text with START and END,
 * then after START a slideshow, background music, narration and a control bar. The bar holds the
 * sound check boxes, volume sliders, title, clock and END; it appears on mouse movement and hides
 * again after five seconds. The controls are kept in m_controls by id, sized in dialog units
 * through pixels(), and positioned in InitScreen() and OnStart(). Three timers reach OnTimerTick()
 * with their index: HideBarTimer hides the bar, PictureTimer starts the next picture, and
 * SecondTimer replays finished sounds and advances the clock. Each sound is written from a
 * resource into the temp folder, opened, and its file deleted at once. CleanUp() then stops
 * everything and removes the temporary files.
 */
#include "RarezDialog.h"

#include "AboutDialog.h"
#include "BitmapButton.h"
#include "Prompter.h"
#include "RarezGlobals.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSlider>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QWindow>

#include <cstdlib>
#include <memory>

namespace {

// The fonts the dialog was designed with, by the families that stand in
// for them here.
const QString templateFamily = QStringLiteral("AR PL UMing CN");   // 宋体
const QString instructionFamily = QStringLiteral("AR PL UKai CN"); // 楷体_GB2312
const QString titleFamily = QStringLiteral("WenQuanYi Micro Hei"); // 黑体
const QString clockFamily = QStringLiteral("Liberation Serif");    // Times New Roman

// hideBarMs is how long the bar stays after the last mouse move, click or sound change.
// nextPictureMs is the time between picture starts.
const int hideBarMs = 5000;
const int nextPictureMs = 10000;
const int musicId = 169;
const int narrationId = 170;
const QString musicFile = QStringLiteral("m.wma");
const QString narrationFile = QStringLiteral("talk.wma");

// Between the control bar and the screen's edges.
const int barMargin = 10;
// The design's group boxes, in dialog units.
const int groupWidthUnits = 156;
const int groupHeightUnits = 25;

// Dialog units of the template font, 1.5 pixels each, rounded half up.
int pixels(int dialogUnits)
{
    // Rounds half up. For example, 25 units give (75 + 1) / 2 = 38 pixels, and 63 units give 95
    // pixels.
    return (dialogUnits * 3 + 1) / 2;
}

QPalette colours(const QColor &text)
{
    // Every background is black with the given text colour in the active and inactive groups.
    // Disabled text turns grey.
    QPalette palette;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, Qt::black);
        palette.setColor(group, QPalette::Base, Qt::black);
        palette.setColor(group, QPalette::Button, Qt::black);
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::ButtonText, text);
    }
    palette.setColor(QPalette::Disabled, QPalette::Window, Qt::black);
    palette.setColor(QPalette::Disabled, QPalette::Base, Qt::black);
    palette.setColor(QPalette::Disabled, QPalette::Button, Qt::black);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(128, 128, 128));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(128, 128, 128));
    return palette;
}

// A check box's square and a slider's groove and handle are drawn in the
// base and button colours: black on the black window they would vanish, as
// an unticked box and the groove did. They keep the light system colours.
void lightIndicators(QWidget *control, QPalette &palette)
{
    const bool check = qobject_cast<QCheckBox *>(control);
    const bool slider = qobject_cast<QSlider *>(control);
    if (!check && !slider)
        return;
    // The disabled group gets darker greys, so that an unchecked sound's slider looks switched
    // off.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool off = group == QPalette::Disabled;
        if (check) {
            palette.setColor(group, QPalette::Base, off ? QColor(160, 160, 160) : Qt::white);
            palette.setColor(group, QPalette::Text, off ? QColor(96, 96, 96) : Qt::black);
        } else {
            palette.setColor(group, QPalette::Button, off ? QColor(128, 128, 128) : QColor(212, 208, 200));
            palette.setColor(group, QPalette::Window, off ? QColor(96, 96, 96) : QColor(160, 160, 160));
        }
    }
}

} // namespace

const QString RarezDialog::windowTitleText = QStringLiteral("慧眸达速读记忆训练系统－静心调息训练");
const QString RarezDialog::aboutMenuText = QStringLiteral("关于 Doder(&A)...");
// These are the controls that ShowControls() toggles as the bar. They include END, but not START
// or the instruction text, which are only shown before the exercise.
const QList<int> RarezDialog::exerciseControls = {IdEnd,        IdNarrationGroup, IdNarrationSlider, IdNarrationLabel,
                                                  IdNarrationCheck, IdMusicGroup, IdMusicSlider,     IdMusicLabel,
                                                  IdMusicCheck, IdTitle,          IdClock};

RarezDialog::RarezDialog(QWidget *parent, const QSize &screenSize)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_icon(QStringLiteral(":/ICON/128"))
    , m_blackBrush(Qt::black)
    , m_musicPlayer(this)
    , m_narrationPlayer(this)
    , m_screenSize(screenSize)
    , m_pictureWorker(new PictureWorker(this))
{
    // An empty size takes the primary screen's free area, or 1024 by 768 when there is no screen
    // at all.
    if (m_screenSize.isEmpty()) {
        // What the desktop's panels leave free: a window as tall as the
        // screen is pushed down below a panel, and its bottom row of
        // buttons half off the screen.
        const QScreen *screen = QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        m_screenOrigin = area.topLeft();
        m_screenSize = area.size();
    }
    setObjectName(QStringLiteral("rarezDialog"));
    // paintEvent fills every pixel itself, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Mouse tracking delivers moves with no button held. OnMouseMoved() needs these to bring the
    // bar back.
    setMouseTracking(true);
    QFont font(templateFamily);
    font.setPointSize(9);
    setFont(font);
    buildControls();
    // Index 0 to 2 is passed along to OnTimerTick(), where it is compared with HideBarTimer,
    // PictureTimer and SecondTimer.
    for (int id = 0; id < 3; ++id) {
        m_timers[id].setTimerType(Qt::PreciseTimer);
        m_timers[id].setObjectName(QStringLiteral("timer%1").arg(id));
        connect(&m_timers[id], &QTimer::timeout, this, [this, id] { OnTimerTick(id); });
    }
}

RarezDialog::~RarezDialog() = default;

void RarezDialog::buildControls()
{
    // Group boxes first: the controls inside them are siblings drawn above.
    auto *musicGroup = new QGroupBox(QStringLiteral("背景音效"), this);
    auto *narrationGroup = new QGroupBox(QStringLiteral("解说音效"), this);
    auto *instruction = new QTextEdit(this);
    instruction->setAcceptRichText(false);
    instruction->setReadOnly(true);
    instruction->setFrameShape(QFrame::NoFrame);
    instruction->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    instruction->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    instruction->setFocusPolicy(Qt::NoFocus);
    // The text's own menu (copy, select all) gets the About entry that the
    // black areas around it offer.
    instruction->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(instruction, &QWidget::customContextMenuRequested, this, [this, instruction](const QPoint &pos) {
        // The standard menu belongs to the caller, so the unique_ptr deletes it once the menu
        // closes.
        const std::unique_ptr<QMenu> menu(instruction->createStandardContextMenu());
        execContextMenu(*menu, instruction->viewport()->mapToGlobal(pos));
    });
    m_startButton = new BitmapButton(QStringLiteral("START"), this);
    m_endButton = new BitmapButton(QStringLiteral("END"), this);
    m_endButton->setFocusPolicy(Qt::NoFocus);
    // OK and Cancel stay hidden but keep their connections. accept() and reject() are overridden
    // to mean Enter and Escape.
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setDefault(true);
    ok->hide();
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->hide();
    auto *musicCheck = new QCheckBox(QStringLiteral("启用"), this);
    m_musicSlider = new QSlider(Qt::Horizontal, this);
    auto *musicLabel = new QLabel(QStringLiteral("音量:"), this);
    auto *narrationCheck = new QCheckBox(QStringLiteral("启用"), this);
    m_narrationSlider = new QSlider(Qt::Horizontal, this);
    auto *narrationLabel = new QLabel(QStringLiteral("音量:"), this);
    auto *title = new QLabel(QStringLiteral("慧眸达速读记忆静心调息训练"), this);
    title->setAlignment(Qt::AlignCenter);
    auto *clock = new QLabel(QStringLiteral("00:00"), this);
    clock->setAlignment(Qt::AlignCenter);
    clock->hide();
    for (QSlider *slider : {m_musicSlider, m_narrationSlider}) {
        slider->setTickPosition(QSlider::NoTicks);
        slider->setFocusPolicy(Qt::NoFocus);
    }

    struct Entry
    {
        int id;
        QWidget *widget;
        const char *name;
        int width;
        int height;
    };
    // Sizes are in the design's dialog units and are converted by pixels() when applied below.
    const Entry entries[] = {
        {IdInstruction, instruction, "instruction", 165, 160},
        {IdStart, m_startButton, "start", 63, 20},
        {IdEnd, m_endButton, "end", 63, 20},
        {IdOk, ok, "ok", 50, 14},
        {IdCancel, cancel, "cancel", 50, 14},
        {IdMusicGroup, musicGroup, "musicGroup", 156, 25},
        {IdMusicCheck, musicCheck, "musicCheck", 32, 9},
        {IdMusicSlider, m_musicSlider, "musicSlider", 85, 15},
        {IdMusicLabel, musicLabel, "musicLabel", 25, 9},
        {IdNarrationGroup, narrationGroup, "narrationGroup", 156, 25},
        {IdNarrationCheck, narrationCheck, "narrationCheck", 32, 9},
        {IdNarrationSlider, m_narrationSlider, "narrationSlider", 85, 15},
        {IdNarrationLabel, narrationLabel, "narrationLabel", 25, 9},
        {IdTitle, title, "title", 361, 37},
        {IdClock, clock, "clock", 69, 17},
    };
    for (const Entry &entry : entries) {
        entry.widget->setObjectName(QString::fromLatin1(entry.name));
        entry.widget->resize(pixels(entry.width), pixels(entry.height));
        // control() returns null for an id that was never inserted here.
        m_controls.insert(entry.id, entry.widget);
    }

    connect(m_startButton, &QPushButton::clicked, this, &RarezDialog::OnStart);
    connect(m_endButton, &QPushButton::clicked, this, &RarezDialog::OnEnd);
    connect(ok, &QPushButton::clicked, this, &RarezDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &RarezDialog::reject);
    connect(narrationCheck, &QCheckBox::clicked, this, &RarezDialog::OnNarrationCheck);
    connect(musicCheck, &QCheckBox::clicked, this, &RarezDialog::OnMusicCheck);
    connect(m_musicSlider, &QSlider::valueChanged, this, &RarezDialog::OnVolumeSlider);
    // Both sliders share one slot that reapplies both volumes.
    connect(m_narrationSlider, &QSlider::valueChanged, this, &RarezDialog::OnVolumeSlider);
}

QString RarezDialog::instructionText()
{
    // A missing resource gives an empty text.
    QFile file(QStringLiteral(":/TEXT/instruction"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QString text = QString::fromUtf8(file.readAll());
    // Trailing newlines are dropped first. Then CRLF is folded to LF before every LF becomes CRLF,
    // so existing CRLFs are not doubled. For example, "a\r\nb\n\n" becomes "a\r\nb", then "a\nb",
    // then "a\r\nb".
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

void RarezDialog::InitScreen()
{
    const int sw = m_screenSize.width();
    const int sh = m_screenSize.height();

    // The check boxes are synced from the sound flags before colours and sizes are applied.
    ExchangeControls();
    OnControlColours(this);
    // The dialog itself goes through OnControlColours() too. It is not in m_controls, so it is
    // treated as id 0.
    for (QWidget *widget : qAsConst(m_controls))
        OnControlColours(widget);
    // The design's sizes were made for its own fonts; a text in the fonts
    // that stand in for them keeps the room its size hint asks for.
    for (QWidget *widget : qAsConst(m_controls))
        if (qobject_cast<QLabel *>(widget) || qobject_cast<QCheckBox *>(widget))
            widget->resize(widget->size().expandedTo(widget->sizeHint()));
    // A volume label shares its row with a check box and stands as high, so
    // that their texts line up.
    for (const QPair<int, int> &row : {qMakePair(int(IdMusicLabel), int(IdMusicCheck)),
                                       qMakePair(int(IdNarrationLabel), int(IdNarrationCheck))})
        control(row.first)->resize(w(row.first), qMax(h(row.first), h(row.second)));
    setWindowIcon(m_icon);
    m_startButton->AutoLoad();
    m_endButton->AutoLoad();
    setGeometry(QRect(m_screenOrigin, m_screenSize));

    QWidget *instruction = control(IdInstruction);
    // The instruction box is fixed at 600 by 550 pixels and centred on the screen.
    instruction->setGeometry((sw - 600) / 2, (sh - 550) / 2, 600, 550);
    m_instructionFont = QFont(instructionFamily);
    m_instructionFont.setPointSize(18);
    instruction->setFont(m_instructionFont);
    auto *edit = static_cast<QTextEdit *>(instruction);
    edit->setPlainText(instructionText());
    // The stand-in font has a taller line than the one the box was sized
    // for: lines as close as the design's keep all of the text in view.
    edit->document()->setDocumentMargin(0);
    QTextCursor all(edit->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat lines;
    // Every line is exactly as tall as the font's pixel size.
    lines.setLineHeight(QFontInfo(m_instructionFont).pixelSize(), QTextBlockFormat::FixedHeight);
    all.mergeBlockFormat(lines);

    ShowControls(false);
    // START and END stand on the bottom edge, centred together with a 20 px gap. For example, with
    // a 1024 px wide screen and both buttons 95 px wide, START is at (1024 - 95 - 95 - 20) / 2 =
    // 407 and END at 407 + 95 + 20 = 522.
    const int startX = (sw - w(IdStart) - w(IdEnd) - 20) / 2;
    place(IdStart, startX, sh - h(IdStart));
    place(IdEnd, startX + w(IdStart) + 20, sh - h(IdEnd));
    place(IdTitle, (sw - w(IdTitle)) / 2, 5);
    m_blackBrush = QBrush(Qt::black);
    setWindowTitle(windowTitleText);

    g_baseFolder = QDir::currentPath();
    // mkpath also creates missing parent folders and succeeds when the folder already exists.
    QDir().mkpath(tempFolderPath());

    // The order matters: the file must exist when Open is called, and it is deleted straight
    // after.
    ExtractSound(musicId, musicFile);
    m_musicPlayer.Open(tempFilePath(musicFile));
    DeleteTempFile(musicFile);
}

void RarezDialog::ExchangeControls()
{
    // Copies member state into the controls only. The controls are never read back here.
    static_cast<QTextEdit *>(control(IdInstruction))->setPlainText(m_instructionText);
    static_cast<QCheckBox *>(control(IdNarrationCheck))->setChecked(m_narrationEnabled == 1);
    static_cast<QCheckBox *>(control(IdMusicCheck))->setChecked(m_musicEnabled == 1);
}

void RarezDialog::OnWindowMenu(int command)
{
    // The low four bits are masked off before the command is compared with aboutCommand.
    if ((command & 0xFFF0) != aboutCommand)
        return;
    AboutDialog about(this);
    Prompter::exec(&about);
}

QIcon RarezDialog::DragIcon() const
{
    return m_icon;
}

void RarezDialog::OnControlColours(QWidget *control)
{
    // A widget not in m_controls gets id 0.
    const int id = m_controls.key(control, 0);
    QColor text = Qt::white;
    // The title and clock are yellow, each with its own font and size.
    if (id == IdTitle || id == IdClock) {
        text = QColor(255, 255, 0);
        QFont font(id == IdTitle ? titleFamily : clockFamily);
        font.setPointSize(id == IdTitle ? 30 : 20);
        control->setFont(font);
    }
    QPalette palette = colours(text);
    lightIndicators(control, palette);
    control->setPalette(palette);
    // The window paints its own black background.
    control->setAutoFillBackground(id == IdInstruction);
}

void RarezDialog::OnTimerTick(int id)
{
    switch (id) {
    case HideBarTimer:
        // The hide timer acts as a one-shot: it is halted before the bar is hidden.
        haltTimer(HideBarTimer);
        ShowControls(false);
        break;
    case PictureTimer:
        // The first tick comes 1 ms after START. The timer is then restarted at 10 s, so each
        // start() is followed by the next one ten seconds later.
        haltTimer(PictureTimer);
        m_pictureWorker->start();
        runTimer(PictureTimer, nextPictureMs);
        break;
    case SecondTimer:
        // Checked once a second, so a sound that has ended starts again from the beginning within
        // about a second.
        if (m_musicPlayer.IsFinished())
            m_musicPlayer.ReplayFromStart();
        if (m_narrationPlayer.IsFinished())
            m_narrationPlayer.ReplayFromStart();
        UpdateClock();
        break;
    default:
        break;
    }
}

void RarezDialog::OnStart()
{
    const int sw = m_screenSize.width();
    const int sh = m_screenSize.height();

    control(IdInstruction)->hide();
    m_startButton->hide();
    m_endButton->hide();

    for (QSlider *slider : {m_musicSlider, m_narrationSlider}) {
        // The blocker keeps setRange and setValue from calling OnVolumeSlider(), which would
        // restart the hide timer. The volumes are applied once below instead, for example 50 * 10
        // = 500.
        const QSignalBlocker blocker(slider);
        slider->setRange(10, 100);
        slider->setValue(50);
    }
    m_musicPlayer.SetVolume(m_musicSlider->value() * 10);
    m_narrationPlayer.SetVolume(m_narrationSlider->value() * 10);

    // The narration is only written and opened when the exercise starts, in the same extract, open
    // and delete order as the music.
    ExtractSound(narrationId, narrationFile);
    m_narrationPlayer.Open(tempFilePath(narrationFile));
    DeleteTempFile(narrationFile);

    // The bar keeps a margin from the screen's edges, and each group box
    // grows until its frame and title enclose its row of controls: at the
    // design's 25 dialog units the frame ran through the slider and the
    // check box, and END sat in the screen's very corner.
    const int bottom = sh - barMargin;
    // The narration group's right edge leaves room for END plus a 20 px gap. The music group ends
    // 20 px left of the narration group.
    const int narrationRight = sw - barMargin - w(IdEnd) - 20;
    const int row = placeGroup(IdNarrationGroup, IdNarrationCheck, IdNarrationLabel, IdNarrationSlider, narrationRight,
                               bottom);
    placeGroup(IdMusicGroup, IdMusicCheck, IdMusicLabel, IdMusicSlider,
               control(IdNarrationGroup)->x() - 20, bottom);
    // END and the clock stand on the groups' row, as far as the margin lets
    // them.
    place(IdEnd, sw - barMargin - w(IdEnd), qMin(row - h(IdEnd) / 2, bottom - h(IdEnd)));
    place(IdClock, barMargin, qMin(row - h(IdClock) / 2, bottom - h(IdClock)));
    // The boxes are ticked directly. The enable flags are not changed here.
    static_cast<QCheckBox *>(control(IdNarrationCheck))->setChecked(true);
    static_cast<QCheckBox *>(control(IdMusicCheck))->setChecked(true);

    runTimer(HideBarTimer, hideBarMs);
    runTimer(PictureTimer, 1);
    // The second timer keeps running until CleanUp().
    runTimer(SecondTimer, 1000);
}

void RarezDialog::OnEnd()
{
    // END and Escape take the same path: clean up, then close through the base reject(), which
    // avoids the overridden reject().
    CleanUp();
    QDialog::reject();
}

void RarezDialog::OnEscape()
{
    CleanUp();
    QDialog::reject();
}

// Flips the flag between 1 and 0 and pauses or resumes the player to match. ExchangeControls()
// then sets the box from the flag, and the slider is enabled only while the sound is on. The hide
// timer restarts, so using the bar keeps it in view.
void RarezDialog::toggleSound(int &flag, SoundPlayer &player, QSlider *slider)
{
    haltTimer(HideBarTimer);
    if (flag == 1) {
        flag = 0;
        player.Pause();
    } else {
        flag = 1;
        player.Resume();
    }
    ExchangeControls();
    slider->setEnabled(flag == 1);
    runTimer(HideBarTimer, hideBarMs);
}

void RarezDialog::OnNarrationCheck()
{
    toggleSound(m_narrationEnabled, m_narrationPlayer, m_narrationSlider);
}

void RarezDialog::OnMusicCheck()
{
    toggleSound(m_musicEnabled, m_musicPlayer, m_musicSlider);
}

void RarezDialog::OnMouseMoved(int x, int y)
{
    // The bar only reacts once START has hidden the instruction text.
    if (!control(IdInstruction)->isHidden())
        return;
    // Small moves are ignored, measured from the point of the last reveal. For example, with the
    // last point at (100, 100), a move to (140, 130) does nothing, while a move to (160, 100)
    // reveals the bar.
    if (std::abs(x - m_lastMouseX) < 50 && std::abs(y - m_lastMouseY) < 50)
        return;
    reveal();
    m_lastMouseX = x;
    m_lastMouseY = y;
}

void RarezDialog::OnMouseClicked(int x, int y)
{
    if (!control(IdInstruction)->isHidden())
        return;
    // A left click always reveals the bar and becomes the new reference point for moves.
    reveal();
    m_lastMouseX = x;
    m_lastMouseY = y;
}

void RarezDialog::OnEnter()
{
    if (!control(IdInstruction)->isHidden())
        return;
    reveal();
}

void RarezDialog::reveal()
{
    // Restarts the five-second countdown from now.
    haltTimer(HideBarTimer);
    ShowControls(true);
    runTimer(HideBarTimer, hideBarMs);
}

void RarezDialog::OnVolumeSlider()
{
    haltTimer(HideBarTimer);
    m_musicPlayer.SetVolume(m_musicSlider->value() * 10);
    m_narrationPlayer.SetVolume(m_narrationSlider->value() * 10);
    runTimer(HideBarTimer, hideBarMs);
}

void RarezDialog::OnActivated(bool active)
{
    QWindow *window = windowHandle();
    if (!window)
        return;
    const Qt::WindowFlags flags = window->flags();
    // The window stays on top only while it is active, so other windows can come above it once it
    // loses focus. The flags are only set when they differ.
    const Qt::WindowFlags wanted = active ? flags | Qt::WindowStaysOnTopHint : flags & ~Qt::WindowStaysOnTopHint;
    if (wanted != flags)
        window->setFlags(wanted);
}

void RarezDialog::ShowControls(bool show)
{
    for (int id : exerciseControls)
        control(id)->setVisible(show);
}

void RarezDialog::UpdateClock()
{
    // A count at a multiple of 3600 is reset to 0, so the clock shows "00:00" and wraps after
    // 59:59. For example, a count of 125 shows "02:05".
    if (m_elapsedSeconds % 3600 == 0)
        m_elapsedSeconds = 0;
    const auto twoDigits = [](int value) {
        return value < 10 ? QStringLiteral("0%1").arg(value) : QString::number(value);
    };
    static_cast<QLabel *>(control(IdClock))
        ->setText(twoDigits(m_elapsedSeconds / 60) + QLatin1Char(':') + twoDigits(m_elapsedSeconds % 60));
    ++m_elapsedSeconds;
}

void RarezDialog::CleanUp()
{
    // The timers stop first, so no tick restarts a sound or starts a picture during cleanup.
    for (QTimer &timer : m_timers)
        timer.stop();
    m_pictureWorker->stop();
    m_musicPlayer.Close();
    m_narrationPlayer.Close();
    DeleteTempFile(musicFile);
    DeleteTempFile(narrationFile);
    // One bitmap name is tried per picture id, firstPictureId to firstPictureId + 17. A missing
    // file is harmless.
    for (int id = PictureWorker::firstPictureId; id < PictureWorker::firstPictureId + PictureWorker::pictureCount; ++id)
        DeleteTempFile(QStringLiteral("%1.bmp").arg(id));
    // Only an empty folder goes: "temp" is also where the updater downloads.
    const QString folder = tempFolderPath();
    // rmdir only removes an empty folder, so other files in it keep it.
    if (!folder.isEmpty())
        QDir().rmdir(folder);
}

void RarezDialog::ExtractSound(int id, const QString &fileName)
{
    QFile resource(QStringLiteral(":/MUSIC/%1").arg(id));
    // A missing resource or a file that cannot be written leaves nothing new on disk. Truncate
    // replaces an older copy.
    if (!resource.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = resource.readAll();
    // The working folder as it is now, as the sound was always written.
    QFile file(QDir::currentPath() + QStringLiteral("/temp/") + fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write(bytes);
}

void RarezDialog::DeleteTempFile(const QString &fileName)
{
    const QString path = tempFilePath(fileName);
    if (!path.isEmpty())
        QFile::remove(path);
}

QWidget *RarezDialog::control(int id) const
{
    return m_controls.value(id);
}

QTimer *RarezDialog::timer(int id)
{
    // Out-of-range ids give null here. runTimer() and haltTimer() index the array directly.
    return id >= 0 && id < 3 ? &m_timers[id] : nullptr;
}

SoundPlayer &RarezDialog::musicPlayer()
{
    return m_musicPlayer;
}

SoundPlayer &RarezDialog::narrationPlayer()
{
    return m_narrationPlayer;
}

PictureWorker &RarezDialog::pictureWorker()
{
    return *m_pictureWorker;
}

QSize RarezDialog::screenSize() const
{
    return m_screenSize;
}

void RarezDialog::accept()
{
    // OK and Enter only reveal the bar; they never close the dialog.
    OnEnter();
}

void RarezDialog::reject()
{
    OnEscape();
}

void RarezDialog::paintEvent(QPaintEvent *event)
{
    // The window paints all of itself: black around the picture area, the
    // area in one copy.
    QPainter painter(this);
    // Only the part of the dirty region outside the picture area is filled black. The area itself
    // is then copied in a single drawImage call.
    QRegion black = event->region();
    const QImage &area = m_pictureWorker->composite();
    if (m_pictureWorker->state().drawingPicture != -1 && !area.isNull())
        black -= QRect(m_pictureWorker->origin(), area.size());
    for (const QRect &rect : black)
        painter.fillRect(rect, m_blackBrush);
    m_pictureWorker->paint(painter);
}

void RarezDialog::mouseMoveEvent(QMouseEvent *event)
{
    OnMouseMoved(event->x(), event->y());
    QDialog::mouseMoveEvent(event);
}

void RarezDialog::mousePressEvent(QMouseEvent *event)
{
    // Only the left button counts as a click for revealing the bar.
    if (event->button() == Qt::LeftButton)
        OnMouseClicked(event->x(), event->y());
    QDialog::mousePressEvent(event);
}

void RarezDialog::contextMenuEvent(QContextMenuEvent *event)
{
    // An empty menu here ends up holding only the About entry.
    QMenu menu(this);
    execContextMenu(menu, event->globalPos());
}

void RarezDialog::execContextMenu(QMenu &menu, const QPoint &globalPos)
{
    // The separator is added only when the menu already has entries, such as the text box's copy
    // entries.
    if (!menu.isEmpty())
        menu.addSeparator();
    QAction *about = menu.addAction(aboutMenuText);
    // exec() returns the chosen action, or null when the menu is dismissed.
    if (menu.exec(globalPos) == about)
        OnWindowMenu(aboutCommand);
}

void RarezDialog::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        OnActivated(isActiveWindow());
}

void RarezDialog::keyPressEvent(QKeyEvent *event)
{
    // Enter is the OK command whichever control has the focus; the hidden
    // default button that carries it cannot take a key itself.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::NoModifier && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void RarezDialog::runTimer(int id, int interval)
{
    m_timers[id].start(interval);
}

void RarezDialog::haltTimer(int id)
{
    m_timers[id].stop();
}

int RarezDialog::placeGroup(int groupId, int checkId, int labelId, int sliderId, int right, int bottom)
{
    // The group grows to the larger of the design size and frame plus padding plus row. For
    // example, a row of 48 + 6 + 38 + 6 + 128 = 226 px with 1 px side margins needs 1 + 1 + 8 +
    // 226 = 236 px, which beats the design's 234. Its bottom-right corner sits at (right, bottom).
    const int padding = 4;
    const int gap = 6;
    QWidget *group = control(groupId);
    const QMargins frame = group->contentsMargins();
    const int rowHeight = qMax(h(sliderId), qMax(h(labelId), h(checkId)));
    const int rowWidth = w(checkId) + gap + w(labelId) + gap + w(sliderId);
    group->resize(qMax(pixels(groupWidthUnits), frame.left() + frame.right() + 2 * padding + rowWidth),
                  qMax(pixels(groupHeightUnits), frame.top() + frame.bottom() + 2 * padding + rowHeight));
    place(groupId, right - w(groupId), bottom - h(groupId));
    const QRect inside = group->contentsRect().translated(group->pos());
    // (height + 1) / 2 rounds the row's middle down for odd heights.
    const int middle = inside.top() + (inside.height() + 1) / 2;
    // inside.right() is the last pixel column, so + 1 gives the right edge. The slider, the label
    // and the check box are then laid out leftward with a gap between each.
    const int sliderX = inside.right() + 1 - padding - w(sliderId);
    place(sliderId, sliderX, middle - h(sliderId) / 2);
    place(labelId, sliderX - gap - w(labelId), middle - h(labelId) / 2);
    place(checkId, control(labelId)->x() - gap - w(checkId), middle - h(checkId) / 2);
    return middle;
}

void RarezDialog::place(int id, int x, int y)
{
    control(id)->move(x, y);
}

int RarezDialog::w(int id) const
{
    return control(id)->width();
}

int RarezDialog::h(int id) const
{
    return control(id)->height();
}

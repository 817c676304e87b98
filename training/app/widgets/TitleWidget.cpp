/*
 * Builds the frameless windows' title bar: a logo and the title on the left, then five sprite
 * buttons pushed to the right edge. Each button's clicked() is relayed as one of the widget's own
 * argument-less signals, and the accessors hand the buttons and the title label to the window for
 * further styling.
 */
#include "TitleWidget.h"

#include "AppConst.h"
#include "PushButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

// The object name lets style sheets and findChild() address each button.
PushButton *makeButton(const QString &sprite, const QString &toolTip, const QString &name, QWidget *parent)
{
    auto *button = new PushButton(sprite, parent);
    button->setToolTip(toolTip);
    button->setStyleSheet(QStringLiteral("color:black;"));
    button->setObjectName(name);
    return button;
}

} // namespace

// The buttons are made in the order the members are declared, so the initializer list runs as
// written.
TitleWidget::TitleWidget(QWidget *parent)
    : QWidget(parent)
    , m_logoLabel(new QLabel(this))
    , m_titleLabel(new QLabel(this))
    , m_mainMenuButton(makeButton(QStringLiteral(":/sysButton/mainMenu"), tr("main menu"), QStringLiteral("mainMenuButton"), this))
    , m_minButton(makeButton(QStringLiteral(":/sysButton/min"), tr("minimize"), QStringLiteral("minButton"), this))
    , m_maxButton(makeButton(QStringLiteral(":/sysButton/max"), tr("maximize"), QStringLiteral("maxButton"), this))
    , m_closeButton(makeButton(QStringLiteral(":/sysButton/close"), tr("close"), QStringLiteral("closeButton"), this))
    , m_skinButton(makeButton(QStringLiteral(":/sysButton/skin"), QStringLiteral("皮肤"), QStringLiteral("skinButton"), this))
{
    m_logoLabel->setObjectName(QStringLiteral("logoLabel"));
    m_logoLabel->setPixmap(QPixmap(QStringLiteral(":/appImg/logopng_xiao")));
    m_logoLabel->setFixedSize(16, 16);
    // Scaled contents shrinks or stretches the picture to the fixed 16 × 16 box whatever its own
    // size.
    m_logoLabel->setScaledContents(true);

    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_titleLabel->setStyleSheet(QStringLiteral("color:white;"));
    // The left margin leaves a 5-pixel gap between the logo and the title text.
    m_titleLabel->setContentsMargins(5, 0, 0, 0);
    m_titleLabel->setText(AppConst::applicationName());

    // clicked(bool) may feed an argument-less signal because Qt drops the surplus argument.
    connect(m_mainMenuButton, &PushButton::clicked, this, &TitleWidget::signalMainMenu);
    connect(m_minButton, &PushButton::clicked, this, &TitleWidget::signalMin);
    connect(m_maxButton, &PushButton::clicked, this, &TitleWidget::signalMax);
    connect(m_closeButton, &PushButton::clicked, this, &TitleWidget::signalClose);
    connect(m_skinButton, &PushButton::clicked, this, &TitleWidget::signalSkin);

    auto *row = new QHBoxLayout;
    row->addWidget(m_logoLabel, 0, Qt::AlignVCenter);
    row->addWidget(m_titleLabel, 0, Qt::AlignVCenter);
    // The stretch takes all spare width, so the buttons sit at the right edge however wide the bar
    // is.
    row->addStretch();
    m_skinButton->setContentsMargins(0, 0, 20, 0);
    // The buttons are top-aligned, unlike the vertically centred logo and title, so sprites of
    // differing heights hang from the bar's top edge.
    row->addWidget(m_skinButton, 0, Qt::AlignTop);
    row->addWidget(m_mainMenuButton, 0, Qt::AlignTop);
    row->addWidget(m_minButton, 0, Qt::AlignTop);
    row->addWidget(m_maxButton, 0, Qt::AlignTop);
    row->addWidget(m_closeButton, 0, Qt::AlignTop);
    // Zero spacing makes the sprites touch each other; the 5-pixel right margin keeps the close
    // button off the window edge.
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 5, 0);

    auto *column = new QVBoxLayout(this);
    column->addLayout(row);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
}

PushButton *TitleWidget::skinButton() const { return m_skinButton; }
PushButton *TitleWidget::mainMenuButton() const { return m_mainMenuButton; }
PushButton *TitleWidget::minButton() const { return m_minButton; }
PushButton *TitleWidget::maxButton() const { return m_maxButton; }
PushButton *TitleWidget::closeButton() const { return m_closeButton; }
QLabel *TitleWidget::titleLabel() const { return m_titleLabel; }

void TitleWidget::hideLogo()
{
    // A hidden widget takes no room in the layout, so the title moves to the left edge.
    m_logoLabel->hide();
}

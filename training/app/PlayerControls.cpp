/*
 * Builds the music page's media bar and turns its clicks into request signals; it never drives a
 * player itself. The owner reports the player's state back through setState, setMuted, setVolume
 * and setPlaybackRate. Those calls alone change the icons, whether stop is enabled, and which
 * signal a play click sends. Stop, mute, volume and rate are laid out and wired even while hidden,
 * so showing them needs no further wiring.
 */
#include "PlayerControls.h"

#include "SharedPictures.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QIcon>
#include <QSlider>
#include <QStyle>
#include <QToolButton>

#include <cmath>

namespace {

// Every transport button made here gets the same 32-pixel icon size; the mute button is built
// separately and keeps the style's default size.
QToolButton *mediaButton(const QString &name, const QIcon &icon)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(icon);
    button->setIconSize(QSize(32, 32));
    return button;
}

} // namespace

PlayerControls::PlayerControls(QWidget *parent)
    : QWidget(parent)
{
    playButton = mediaButton(QStringLiteral("playButton"), SharedPictures::icon(QStringLiteral(":/music/play")));
    connect(playButton, &QAbstractButton::clicked, this, &PlayerControls::playClicked);

    stopButton = mediaButton(QStringLiteral("stopButton"), SharedPictures::icon(QStringLiteral(":/music/stop")));
    // Stays disabled until setState reports playing or paused.
    stopButton->setEnabled(false);
    connect(stopButton, &QAbstractButton::clicked, this, &PlayerControls::stop);

    nextButton = mediaButton(QStringLiteral("nextButton"), SharedPictures::icon(QStringLiteral(":/music/next")));
    connect(nextButton, &QAbstractButton::clicked, this, &PlayerControls::next);

    previousButton = mediaButton(QStringLiteral("previousButton"), SharedPictures::icon(QStringLiteral(":/music/previous")));
    connect(previousButton, &QAbstractButton::clicked, this, &PlayerControls::previous);

    muteButton = new QToolButton;
    muteButton->setObjectName(QStringLiteral("muteButton"));
    muteButton->setIcon(style()->standardIcon(QStyle::SP_MediaVolume));
    connect(muteButton, &QAbstractButton::clicked, this, &PlayerControls::muteClicked);

    volumeSlider = new QSlider(Qt::Horizontal);
    volumeSlider->setObjectName(QStringLiteral("volumeSlider"));
    volumeSlider->setRange(0, 100);
    // sliderMoved fires only while the user drags, so setVolume's setValue sends no changeVolume
    // back to the owner.
    connect(volumeSlider, &QSlider::sliderMoved, this, &PlayerControls::changeVolume);

    rateBox = new QComboBox;
    rateBox->setObjectName(QStringLiteral("rateBox"));
    rateBox->addItem(QStringLiteral("0.5x"), QVariant(0.5));
    rateBox->addItem(QStringLiteral("1.0x"), QVariant(1.0));
    rateBox->addItem(QStringLiteral("2.0x"), QVariant(2.0));
    // Index 1 is the 1.0x entry, so the box starts at normal speed.
    rateBox->setCurrentIndex(1);
    // activated is sent only for a user's choice, so the setCurrentIndex calls in setPlaybackRate
    // emit no changeRate.
    connect(rateBox, QOverload<int>::of(&QComboBox::activated), this, &PlayerControls::updateRate);

    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stopButton);
    layout->addWidget(previousButton);
    layout->addWidget(playButton);
    layout->addWidget(nextButton);
    layout->addWidget(muteButton);
    layout->addWidget(volumeSlider);
    layout->addWidget(rateBox);
    setLayout(layout);

    muteButton->hide();
    volumeSlider->hide();
    rateBox->hide();
    stopButton->hide();
}

int PlayerControls::volume() const
{
    return volumeSlider ? volumeSlider->value() : 0;
}

bool PlayerControls::isMuted() const
{
    return playerMuted;
}

double PlayerControls::playbackRate() const
{
    return rateBox->itemData(rateBox->currentIndex()).toDouble();
}

void PlayerControls::setState(QMediaPlayer::State state)
{
    // The member starts as StoppedState, so a first setState(StoppedState) changes nothing; the
    // constructor has already set the play icon.
    if (state == playerState)
        return;
    playerState = state;
    switch (state) {
    case QMediaPlayer::StoppedState:
        stopButton->setEnabled(false);
        playButton->setIcon(SharedPictures::icon(QStringLiteral(":/music/play")));
        break;
    case QMediaPlayer::PlayingState:
        // While the music plays the button pauses it.
        stopButton->setEnabled(true);
        playButton->setIcon(SharedPictures::icon(QStringLiteral(":/music/stop")));
        break;
    case QMediaPlayer::PausedState:
        stopButton->setEnabled(true);
        playButton->setIcon(SharedPictures::icon(QStringLiteral(":/music/play")));
        break;
    }
}

void PlayerControls::setVolume(int volume)
{
    if (volumeSlider)
        volumeSlider->setValue(volume);
}

void PlayerControls::setMuted(bool muted)
{
    if (muted == playerMuted)
        return;
    playerMuted = muted;
    muteButton->setIcon(style()->standardIcon(muted ? QStyle::SP_MediaVolumeMuted : QStyle::SP_MediaVolume));
}

void PlayerControls::setPlaybackRate(float rate)
{
    for (int i = 0; i < rateBox->count(); ++i) {
        // Relative test: the difference times 100000 may not exceed the smaller magnitude. For
        // 1.0f against 1.0 the difference is 0, so index 1 is chosen. For 1.1f against 2.0 it is
        // 0.9, and 0.9 times 100000 is far above 1.1, so there is no match.
        const double data = rateBox->itemData(i).toDouble();
        // Equal up to float precision (the rate comes in as a float).
        if (std::fabs(rate - data) * 100000 <= qMin(std::fabs(double(rate)), std::fabs(data))) {
            rateBox->setCurrentIndex(i);
            return;
        }
    }
    // Seven significant digits are all a float holds: 1.1 reads "1.1x",
    // not the digits of its nearest double.
    rateBox->addItem(QString::number(double(rate), 'g', 7) + QLatin1Char('x'), QVariant(double(rate)));
    // An unknown rate becomes the new last item and stays in the box for later calls.
    rateBox->setCurrentIndex(rateBox->count() - 1);
}

void PlayerControls::playClicked()
{
    // playerState changes only in setState, so the choice follows the state the owner last
    // reported.
    if (playerState == QMediaPlayer::PlayingState)
        emit pause();
    else
        emit play();
}

void PlayerControls::muteClicked()
{
    // Asks for the opposite of the reported muting; playerMuted and the icon change only when
    // setMuted is called back.
    emit changeMuting(!playerMuted);
}

void PlayerControls::updateRate()
{
    // Sends the value stored with the chosen item, for example 0.5 for the first entry.
    emit changeRate(playbackRate());
}

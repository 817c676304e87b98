#pragma once

#include <QMediaPlayer>
#include <QWidget>

class QAbstractButton;
class QComboBox;
class QSlider;
class QToolButton;

// The media bar of the music settings: previous, play (pause while the
// music plays) and next. Stop, mute, volume and rate are built but hidden.
class PlayerControls : public QWidget
{
    Q_OBJECT

public:
    explicit PlayerControls(QWidget *parent = nullptr);

    int volume() const;
    bool isMuted() const;
    double playbackRate() const;

signals:
    void play();
    void pause();
    void stop();
    void next();
    void previous();
    void changeVolume(int volume);
    void changeMuting(bool muting);
    void changeRate(double rate);

public slots:
    void setState(QMediaPlayer::State state);
    void setVolume(int volume);
    void setMuted(bool muted);
    void setPlaybackRate(float rate);

private slots:
    void playClicked();
    void muteClicked();
    void updateRate();

private:
    QMediaPlayer::State playerState = QMediaPlayer::StoppedState;
    bool playerMuted = false;
    QToolButton *playButton;
    QToolButton *stopButton;
    QToolButton *nextButton;
    QToolButton *previousButton;
    QToolButton *muteButton;
    QSlider *volumeSlider;
    QComboBox *rateBox;
};

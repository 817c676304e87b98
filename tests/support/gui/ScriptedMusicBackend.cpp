/*
 * Provides a fake media-player service as a statically linked Qt multimedia plugin. Play attempts
 * are recorded, and playback succeeds only for local files that exist and are not empty. install()
 * clears the plugin library paths so that QMediaPlayer can find only the plugins built into the
 * executable. The player control and metadata control share one service object; play() reports the
 * local path into a global list that playAttempts() reads and reset() clears.
 */
#include "ScriptedMusicBackend.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMediaPlayerControl>
#include <QMediaService>
#include <QMediaServiceProviderPlugin>
#include <QMetaDataReaderControl>
#include <QTimer>
#include <QtPlugin>

namespace {

// Shared by all player instances in the process, and not cleared except by reset().
QStringList g_playAttempts;

// Offers just the "Title" key, and only while the player control has marked it available.
class ScriptedMetaData : public QMetaDataReaderControl
{
public:
    explicit ScriptedMetaData(QObject *parent)
        : QMetaDataReaderControl(parent)
    {
    }

    bool isMetaDataAvailable() const override { return m_available; }
    QVariant metaData(const QString &key) const override
    {
        return m_available && key == QLatin1String("Title") ? QVariant(m_title) : QVariant();
    }
    QStringList availableMetaData() const override
    {
        return m_available ? QStringList{QStringLiteral("Title")} : QStringList();
    }

    void setAvailable(bool available, const QString &title)
    {
        m_title = title;
        // The title is stored even when availability does not change, but the signals fire only on
        // a real change.
        if (available == m_available)
            return;
        m_available = available;
        emit metaDataAvailableChanged(available);
        emit metaDataChanged();
    }

private:
    bool m_available = false;
    QString m_title;
};

// Stands in for the backend's playback, reaching the states a real backend does through the same
// signals, without producing any sound.
class ScriptedPlayerControl : public QMediaPlayerControl
{
public:
    ScriptedPlayerControl(ScriptedMetaData *metaData, QObject *parent)
        : QMediaPlayerControl(parent)
        , m_metaData(metaData)
    {
    }

    QMediaPlayer::State state() const override { return m_state; }
    QMediaPlayer::MediaStatus mediaStatus() const override { return m_status; }
    // A buffered track claims a fixed length of 10000 ms, and any other status claims 0.
    qint64 duration() const override { return m_status == QMediaPlayer::BufferedMedia ? 10000 : 0; }
    qint64 position() const override { return 0; }
    void setPosition(qint64) override {}
    int volume() const override { return m_volume; }
    void setVolume(int volume) override { m_volume = volume; }
    bool isMuted() const override { return m_muted; }
    void setMuted(bool muted) override { m_muted = muted; }
    int bufferStatus() const override { return 100; }
    bool isAudioAvailable() const override { return m_status == QMediaPlayer::BufferedMedia; }
    bool isVideoAvailable() const override { return false; }
    bool isSeekable() const override { return false; }
    QMediaTimeRange availablePlaybackRanges() const override { return QMediaTimeRange(); }
    qreal playbackRate() const override { return 1.0; }
    void setPlaybackRate(qreal) override {}
    QMediaContent media() const override { return m_media; }
    const QIODevice *mediaStream() const override { return nullptr; }

    void setMedia(const QMediaContent &media, QIODevice *) override
    {
        // Bumping the generation makes any error still queued from an earlier play() drop out.
        ++m_generation;
        m_media = media;
        m_metaData->setAvailable(false, QString());
        // Like a real backend: loading first, so that the player keeps its
        // playing state across the switch to the next track.
        setStatus(media.isNull() ? QMediaPlayer::NoMedia : QMediaPlayer::LoadingMedia);
        setState(QMediaPlayer::StoppedState);
        if (!media.isNull())
            setStatus(QMediaPlayer::LoadedMedia);
        emit mediaChanged(media);
    }

    // A repeated play() call is ignored without being recorded in the attempts list.
    void play() override
    {
        // Like a real backend, playing what already plays changes nothing.
        if (m_media.isNull() || m_state == QMediaPlayer::PlayingState)
            return;
        // Only local file URLs give a path; any other URL is recorded as an empty string and then
        // fails like a missing file.
        const QString path = m_media.request().url().toLocalFile();
        g_playAttempts << path;
        const QFileInfo file(path);
        // Success gives the state, the status and then the title from the file name, so
        // "/m/song.mp3" shows "song".
        if (file.isFile() && file.size() > 0) {
            setState(QMediaPlayer::PlayingState);
            setStatus(QMediaPlayer::BufferedMedia);
            m_metaData->setAvailable(true, file.completeBaseName());
            return;
        }
        // A missing or empty file still reports playing at first, and the failure arrives from the
        // event loop.
        setState(QMediaPlayer::PlayingState);
        // A real backend finds out a little later, from its own thread.
        const int generation = m_generation;
        // The context object this keeps the timer from firing after the control has been
        // destroyed.
        QTimer::singleShot(0, this, [this, generation] {
            if (generation != m_generation)
                return;
            setStatus(QMediaPlayer::InvalidMedia);
            emit error(QMediaPlayer::ResourceError, QStringLiteral("Could not open resource"));
            // Checked again because a slot on error() may have set new media already, and stopping
            // then would stop the new track.
            if (generation == m_generation)
                setState(QMediaPlayer::StoppedState);
        });
    }

    void pause() override
    {
        if (!m_media.isNull())
            setState(QMediaPlayer::PausedState);
    }

    void stop() override { setState(QMediaPlayer::StoppedState); }

private:
    // Both setters emit only on a real change, so repeating a value sends no signal.
    void setState(QMediaPlayer::State state)
    {
        if (state == m_state)
            return;
        m_state = state;
        emit stateChanged(state);
    }

    void setStatus(QMediaPlayer::MediaStatus status)
    {
        if (status == m_status)
            return;
        m_status = status;
        emit mediaStatusChanged(status);
    }

    ScriptedMetaData *m_metaData;
    QMediaContent m_media;
    QMediaPlayer::State m_state = QMediaPlayer::StoppedState;
    QMediaPlayer::MediaStatus m_status = QMediaPlayer::NoMedia;
    int m_volume = 100;
    bool m_muted = false;
    int m_generation = 0;
};

// Parents both controls to itself, so they are deleted with it, which is why releaseControl has
// nothing to do.
class ScriptedMusicService : public QMediaService
{
public:
    ScriptedMusicService()
        : QMediaService(nullptr)
        , m_metaData(new ScriptedMetaData(this))
        , m_control(new ScriptedPlayerControl(m_metaData, this))
    {
    }

    QMediaControl *requestControl(const char *name) override
    {
        // Each interface is matched by its exact IID string; any other control request gets null.
        if (qstrcmp(name, QMediaPlayerControl_iid) == 0)
            return m_control;
        if (qstrcmp(name, QMetaDataReaderControl_iid) == 0)
            return m_metaData;
        return nullptr;
    }

    void releaseControl(QMediaControl *) override {}

private:
    ScriptedMetaData *m_metaData;
    ScriptedPlayerControl *m_control;
};

} // namespace

class ScriptedMusicPlugin : public QMediaServiceProviderPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.qt.mediaserviceproviderfactory/5.0" FILE "scriptedmusic.json")

public:
    // Only the media-player key gets a service; the plugin's other service kinds are refused.
    QMediaService *create(const QString &key) override
    {
        if (key == QLatin1String(Q_MEDIASERVICE_MEDIAPLAYER))
            return new ScriptedMusicService;
        return nullptr;
    }

    // Receives the service that create() made and deletes it, together with its child controls.
    void release(QMediaService *service) override { delete service; }
};

// Registers the plugin statically, so it is linked in without being loaded from disk.
Q_IMPORT_PLUGIN(ScriptedMusicPlugin)

void ScriptedMusicBackend::install()
{
    // Without library paths only the plug-ins built into the executable
    // are found, and this is the only media service among them.
    QCoreApplication::setLibraryPaths(QStringList());
}

QStringList ScriptedMusicBackend::playAttempts()
{
    // Paths appear in the order play() was called, across every player made in the process.
    return g_playAttempts;
}

void ScriptedMusicBackend::reset()
{
    // Only the attempt list is cleared; players that already exist keep their state.
    g_playAttempts.clear();
}

#include "ScriptedMusicBackend.moc"

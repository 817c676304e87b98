#pragma once

#include <QImage>
#include <QObject>
#include <QPoint>

class QPainter;
class QWidget;

// How far the slideshow has got, published as one value so that a repaint
// never combines a new picture with the previous effect's progress.
struct SlideshowState
{
    int shownPicture = -1;   // last picture drawn in full, or -1
    int drawingPicture = -1; // picture being (or last) drawn, or -1
    int effectKind = 0;      // 1 to 10
    int effectStep = 0;      // last step drawn; -1 right after a picture starts

    bool operator==(const SlideshowState &o) const
    {
        return shownPicture == o.shownPicture && drawingPicture == o.drawingPicture && effectKind == o.effectKind
            && effectStep == o.effectStep;
    }
};

// The slideshow on the window's own thread: start() picks a picture and an
// effect and draws its first step; each further step follows after the
// effect's pause through the clock. The picture area is kept as one image
// that the window's repaint copies at once.
class PictureWorker : public QObject
{
    Q_OBJECT

public:
    static constexpr int pictureCount = 18;
    static constexpr int firstPictureId = 198;

    // window: the full-screen window the pictures are centred on and the
    // owner of the picture class's boxes.
    explicit PictureWorker(QWidget *window);
    ~PictureWorker() override;

    // A new picture. An effect still running is first completed at once, so
    // two never run together. A picture that cannot be loaded leaves the
    // previous one on screen.
    void start();
    // The next step of the running effect; after the last one, the picture
    // counts as shown. Nothing when no effect runs.
    void step();
    // Stops drawing; the picture area stays as it is.
    void stop();

    bool isDrawing() const;
    SlideshowState state() const;
    // The picture area as the window shows it (null before the first picture).
    const QImage &composite() const;
    // Where the picture area's top-left corner lies on the window.
    QPoint origin() const;
    void paint(QPainter &painter) const;

    // The first number of the runtime's generator (0 to 32767) after
    // seeding it with seed: it picks both the picture and the effect.
    static int firstRandom(unsigned int seed);
    // The first second from `from` on whose number picks that effect kind,
    // and not picture notPicture: for showing a chosen effect.
    static qint64 secondPicking(int kind, qint64 from, int notPicture = -1);
    // Picture index (0 to 17) as a bitmap, made from its resource first
    // when its file is missing; null when it cannot be loaded.
    static QImage loadPicture(int index, QWidget *owner = nullptr);
    // The picture area built anew from a state: the shown picture with
    // every step so far of the one being drawn over it.
    static QImage rebuild(const SlideshowState &state, const QImage &shown, const QImage &drawing);

private:
    void drawNextStep();
    void finish();
    void scheduleNext();

    QWidget *m_window;
    SlideshowState m_state;
    QImage m_shownImage;
    QImage m_drawingImage;
    QImage m_composite;
    bool m_running = false;
    qint64 m_effectStart = 0;
    // Tells a pending step apart from one of an effect that was completed
    // or stopped since it was scheduled.
    quint64 m_generation = 0;
};

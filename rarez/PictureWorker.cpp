/*
 * Shows a slideshow of bitmap pictures, each revealed over the previous one by a transition effect
 * drawn in steps. start() seeds the runtime's generator with the current second to pick both the
 * picture and the effect kind, loads the bitmap, and builds m_composite as the previous picture on
 * black before drawing step 0. scheduleNext() posts each further step through the clock, tagged
 * with m_generation so that a step posted before finish() or stop() is dropped. drawNextStep()
 * copies one step's strips into m_composite and repaints only those rows or columns, and finish()
 * makes the drawn picture the shown one. The static helpers repeat the same picking and drawing
 * without a running effect.
 */
#include "PictureWorker.h"

#include "CPicture.h"
#include "Clock.h"
#include "TransitionEffect.h"

#include <QPainter>
#include <QRegion>
#include <QWidget>

PictureWorker::PictureWorker(QWidget *window)
    : QObject(window)
    , m_window(window)
{
}

PictureWorker::~PictureWorker() = default;

// Works like one call of the C runtime's generator right after seeding. For example, seed 0 gives
// next = 2531011, and 2531011 >> 16 = 38, so the result is 38. That picks picture 38 % 18 = 2.
int PictureWorker::firstRandom(unsigned int seed)
{
    // The C runtime's generator the pictures were always picked with.
    const unsigned int next = seed * 214013u + 2531011u;
    // The unsigned multiply wraps modulo 2^32. Bits 16 to 30 then give a value from 0 to 32767.
    return int((next >> 16) & 0x7FFF);
}

qint64 PictureWorker::secondPicking(int kind, qint64 from, int notPicture)
{
    // Tries each second upward from `from`, using the same picture and effect formulas as start().
    // So start() run in the returned second draws the wanted kind.
    for (qint64 second = from;; ++second) {
        const int r = firstRandom(unsigned(second));
        if (r % TransitionEffect::kindCount + 1 == kind && r % pictureCount != notPicture)
            return second;
    }
}

QImage PictureWorker::loadPicture(int index, QWidget *owner)
{
    // PreparePicture receives the resource id, which is firstPictureId plus the index. An empty
    // path means the picture could not be prepared.
    const QString path = PreparePicture(firstPictureId + index, owner);
    if (path.isEmpty())
        return QImage();
    QImage image(path, "BMP");
    if (image.isNull())
        return image;
    // Converted to RGB32, the format of the composite, so that strips copy between the two images
    // pixel for pixel.
    return image.convertToFormat(QImage::Format_RGB32);
}

QImage PictureWorker::rebuild(const SlideshowState &state, const QImage &shown, const QImage &drawing)
{
    // No picture has been started yet, so there is nothing to show.
    if (state.drawingPicture == -1)
        return QImage();
    if (drawing.isNull())
        return shown;
    QImage area(drawing.size(), QImage::Format_RGB32);
    area.fill(Qt::black);
    if (!shown.isNull()) {
        QPainter painter(&area);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, shown);
    }
    // Replays steps 0 to effectStep in order, since each step only adds strips to the area. When
    // effectStep is -1 the loop does not run, leaving just the shown picture on black, as start()
    // has it just before its first step.
    for (int i = 0; i <= state.effectStep; ++i)
        TransitionEffect::drawStep(area, drawing, state.effectKind, i);
    return area;
}

void PictureWorker::start()
{
    if (m_running) {
        // A running effect is completed synchronously: its remaining steps are drawn and then
        // finish() is called. finish() bumps m_generation, so the step it had scheduled is ignored
        // when its timer fires.
        while (m_state.effectStep < TransitionEffect::lastStep(m_state.effectKind, m_drawingImage.width(),
                                                               m_drawingImage.height()))
            drawNextStep();
        finish();
    }
    const qint64 now = Clock::current()->msecsSinceEpoch();
    // Whole seconds pick the picture, so two starts within the same second pick the same picture
    // and effect.
    const unsigned int seconds = unsigned(now / 1000);
    const int r = firstRandom(seconds);
    const int picture = r % pictureCount;
    const QImage image = loadPicture(picture, m_window);
    // The state stays as it was, and so does the composite. Any effect that was running has
    // already been completed above, so m_running is false here.
    if (image.isNull())
        return;

    m_drawingImage = image;
    // The composite takes the new picture's size, which moves origin(). The previous picture is
    // pasted at the top-left corner, with Source mode so that its pixels replace the black.
    m_composite = QImage(image.size(), QImage::Format_RGB32);
    m_composite.fill(Qt::black);
    if (!m_shownImage.isNull()) {
        QPainter painter(&m_composite);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, m_shownImage);
    }
    m_state.drawingPicture = picture;
    m_state.effectKind = r % TransitionEffect::kindCount + 1;
    // Set to -1 so that drawNextStep() draws step 0 first.
    m_state.effectStep = -1;
    m_running = true;
    m_effectStart = now;
    // The whole area is repainted once, because the black fill and the pasted previous picture
    // change more than step 0's strips do.
    m_window->update(QRect(origin(), m_composite.size()));
    drawNextStep();
    scheduleNext();
}

void PictureWorker::step()
{
    if (!m_running)
        return;
    // The last step was drawn on the previous call. The picture therefore counts as shown one
    // pause after that step.
    if (m_state.effectStep >= TransitionEffect::lastStep(m_state.effectKind, m_drawingImage.width(),
                                                         m_drawingImage.height())) {
        finish();
        return;
    }
    drawNextStep();
    scheduleNext();
}

void PictureWorker::stop()
{
    m_running = false;
    // Bumping the generation makes the pending step's callback do nothing. The composite and the
    // state are left as they are.
    ++m_generation;
}

void PictureWorker::drawNextStep()
{
    // Each strip is one pixel wide. A column strip spans the full height at x = index, and a row
    // strip spans the full width at y = index. The changed region is shifted by origin() into
    // window coordinates.
    const int next = m_state.effectStep + 1;
    const QVector<TransitionEffect::Strip> strips =
        TransitionEffect::strips(m_state.effectKind, next, m_drawingImage.width(), m_drawingImage.height());
    QRegion changed;
    const QPoint at = origin();
    for (const TransitionEffect::Strip &strip : strips) {
        TransitionEffect::copyStrip(m_composite, m_drawingImage, strip);
        changed += strip.column ? QRect(at.x() + strip.index, at.y(), 1, m_composite.height())
                                : QRect(at.x(), at.y() + strip.index, m_composite.width(), 1);
    }
    m_state.effectStep = next;
    m_window->update(changed);
}

void PictureWorker::scheduleNext()
{
    // Each step is due a whole number of pauses after the effect began, so
    // the time the drawing and a late timer take is made up by the next
    // pause instead of adding up over hundreds of steps. A step is never
    // more than one pause away, whatever the wall clock does.
    const int pause = TransitionEffect::pauseMs(m_state.effectKind);
    // For example, with a pause of 20 ms and the effect starting at t = 1000, the step after step
    // 3 is due at 1000 + 4 * 20 = 1080. At now = 1075 the wait is 5 ms. At now = 1100 it is 0 ms.
    // If the clock jumped back to 900, the wait is capped at 20 ms.
    const qint64 due = m_effectStart + qint64(m_state.effectStep + 1) * pause;
    const qint64 wait = qBound<qint64>(0, due - Clock::current()->msecsSinceEpoch(), pause);
    // Each scheduling gets a new generation. Only the most recently posted callback still matches
    // it and calls step().
    const quint64 generation = ++m_generation;
    Clock::current()->singleShot(int(wait), this, [this, generation] {
        if (generation == m_generation)
            step();
    });
}

void PictureWorker::finish()
{
    // The next start() pastes this picture under the new one.
    m_state.shownPicture = m_state.drawingPicture;
    m_shownImage = m_drawingImage;
    m_running = false;
    ++m_generation;
}

bool PictureWorker::isDrawing() const
{
    return m_running;
}

SlideshowState PictureWorker::state() const
{
    return m_state;
}

const QImage &PictureWorker::composite() const
{
    return m_composite;
}

QPoint PictureWorker::origin() const
{
    // The picture area is centred on the window. Integer division rounds the offset, and the
    // offset is negative when the picture is larger than the window.
    return QPoint((m_window->width() - m_composite.width()) / 2, (m_window->height() - m_composite.height()) / 2);
}

void PictureWorker::paint(QPainter &painter) const
{
    // Before the first picture nothing is drawn here, and paintEvent leaves the whole window
    // black.
    if (m_state.drawingPicture == -1 || m_composite.isNull())
        return;
    painter.drawImage(origin(), m_composite);
}

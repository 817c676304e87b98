/*
 * Computes where the focus dot goes, step by step, on four roads centred on the origin, and where
 * the text block stops, without touching any widget. setUp must run first: it stores the course
 * and fills only that road's fields, and step and the drawing getters then read them. On the
 * circle and the waves, step moves m_centre forward and turns back at either end through
 * m_backward. On the square it cycles through four segments, with m_segmentStart naming the corner
 * the current segment left from. The caller reads centre() after each true step.
 */
#include "FocusMovePath.h"

#include <QtGlobal>

#include <cmath>

void FocusMovePath::setUp(int course, int width, int height, int dotRadius)
{
    m_course = course;
    m_backward = false;
    switch (course) {
    case 0:
        // The radius keeps the whole dot inside the view: 800x600 with dotRadius 10 gives 300 - 10
        // = 290, and angle 0 is the top point (0, -290), the same point step's sin/cos formula
        // gives.
        m_radius = qMin(width, height) / 2 - dotRadius;
        m_angle = 0;
        m_centre = QPointF(0, -m_radius);
        break;
    case 1:
        m_start = -(width / 2);
        m_end = width / 2;
        m_amplitude = height / 2 - dotRadius;
        // The phase cancels the argument at t = m_start: -w/2 * f + f * w/2 = 0, so the wave
        // starts at height 0, which matches the centre set below.
        m_frequency = waveSpan / width;
        m_phase = m_frequency * width * 0.5;
        m_step = 0.5;
        m_centre = QPointF(m_start, 0);
        break;
    case 2:
        m_start = -(height / 2);
        m_end = height / 2;
        m_amplitude = width / 2 - dotRadius;
        m_frequency = waveSpan / height;
        m_phase = m_frequency * height * 0.5;
        // The step along y is scaled by height/width, so 800x600 steps by 0.375 instead of 0.5.
        m_step = 0.5 * height / width;
        m_centre = QPointF(0, m_start);
        break;
    default: {
        const int side = qMin(width, height);
        // a = -b exactly, which step's anti-diagonal y = -x relies on: side 600 with dotRadius 10
        // gives a = -290 and b = 290.
        const double a = dotRadius - side / 2;
        const double b = side / 2 - dotRadius;
        m_tl = QPointF(a, a);
        m_br = QPointF(b, b);
        m_tr = QPointF(b, a);
        m_bl = QPointF(a, b);
        m_centre = m_tl;
        m_segmentStart = m_tl;
        break;
    }
    }
}

double FocusMovePath::waveOther(double t) const
{
    // Gives the coordinate across the road for position t along it. The minus sign makes a
    // positive sine go up, because scene y grows downward.
    return -m_amplitude * std::sin(t * m_frequency + m_phase);
}

QVector<QPointF> FocusMovePath::wavePoints() const
{
    QVector<QPointF> points;
    // Samples at a fixed 0.5 from m_start to m_end inclusive, whatever m_step is.
    for (double t = m_start; t <= m_end; t += 0.5)
        points << (m_course == 1 ? QPointF(t, waveOther(t)) : QPointF(waveOther(t), t));
    return points;
}

int FocusMovePath::verticalWaveInterval(int width, int height, int dotInterval)
{
    // Scales the interval by width/height and truncates: 800x600 with dotInterval 10 gives 13.
    return int(double(width) / height * dotInterval);
}

bool FocusMovePath::same(const QPointF &a, const QPointF &b)
{
    // Corner points are copied into m_segmentStart exactly, so the tolerance only has to absorb
    // identical doubles.
    return std::abs(a.x() - b.x()) < 1e-12 && std::abs(a.y() - b.y()) < 1e-12;
}

bool FocusMovePath::step(bool timeUp)
{
    switch (m_course) {
    case 0:
        // With timeUp, the circle ends only once the angle has left 0..fullTurn, that is when the
        // dot is back at its start after a sweep. The position is computed before the angle moves,
        // and passing either limit reverses the sweep.
        if (timeUp && (m_angle > fullTurn || m_angle < 0))
            return false;
        m_centre = QPointF(m_radius * std::sin(m_angle), -m_radius * std::cos(m_angle));
        m_angle += m_backward ? -angleStep : angleStep;
        if (m_angle > fullTurn)
            m_backward = true;
        else if (m_angle < 0)
            m_backward = false;
        return true;
    case 1:
    case 2: {
        double t = m_course == 1 ? m_centre.x() : m_centre.y();
        // t is read back from the current centre. With timeUp the run ends once t is at or beyond
        // either end.
        if (timeUp && !(t > m_start && t < m_end))
            return false;
        t += m_backward ? -m_step : m_step;
        m_centre = m_course == 1 ? QPointF(t, waveOther(t)) : QPointF(waveOther(t), t);
        if (t >= m_end)
            m_backward = true;
        else if (t <= m_start)
            m_backward = false;
        return true;
    }
    default: {
        const double a = m_tl.x();
        const double b = m_br.x();
        double x = m_centre.x();
        double y = m_centre.y();
        // The square's order is TL to BR on x = y, BR up to TR on x = b, TR to BL on y = -x, then
        // BL up to TL on x = a. Each branch either advances along its segment or, past the
        // segment's end, switches to the next corner and takes the first step of the next segment.
        if (same(m_segmentStart, m_tl)) {
            if (x >= b) {
                m_segmentStart = m_br;
                m_centre = QPointF(b, b - crossStep);
            } else {
                m_centre = QPointF(x + crossStep, x + crossStep);
            }
        } else if (same(m_segmentStart, m_br)) {
            if (y <= a) {
                m_segmentStart = m_tr;
                m_centre = QPointF(b - crossStep, -(b - crossStep));
            } else {
                m_centre = QPointF(x, y - crossStep);
            }
        } else if (same(m_segmentStart, m_tr)) {
            if (x <= a) {
                m_segmentStart = m_bl;
                m_centre = QPointF(a, b - crossStep);
            } else {
                x -= crossStep;
                m_centre = QPointF(x, -x);
            }
        } else {
            if (y <= a) {
                // The run can end only here, at the close of the last segment, so a timed-out run
                // still finishes its loop.
                if (timeUp)
                    return false;
                m_segmentStart = m_tl;
                m_centre = QPointF(a + crossStep, a + crossStep);
            } else {
                m_centre = QPointF(x, y - crossStep);
            }
        }
        return true;
    }
    }
}

QVector<QPoint> FocusMovePath::textStops(int course, int freeWidth, int freeHeight)
{
    // Course 4 alternates the left (x = 0) and right (x = freeWidth) ends of rows that descend by
    // a quarter of the height. Any other course does the same with columns. Stops 8 and 9 are set
    // to the far edge directly, so truncation cannot leave them short: freeHeight 403 gives rows
    // 0, 100, 200, 300, 403.
    QVector<QPoint> stops(10);
    if (course == 4) {
        stops[0] = QPoint(0, 0);
        stops[1] = QPoint(freeWidth, 0);
        for (int k = 2; k <= 7; ++k)
            stops[k] = QPoint(stops[k - 2].x(), stops[k - 2].y() + std::abs(freeHeight) / 4);
        stops[8] = QPoint(0, freeHeight);
        stops[9] = QPoint(freeWidth, freeHeight);
    } else {
        stops[0] = QPoint(0, 0);
        stops[1] = QPoint(0, freeHeight);
        for (int k = 2; k <= 7; ++k)
            stops[k] = QPoint(stops[k - 2].x() + std::abs(freeWidth) / 4, stops[k - 2].y());
        stops[8] = QPoint(freeWidth, 0);
        stops[9] = QPoint(freeWidth, freeHeight);
    }
    return stops;
}

#pragma once

#include <QPoint>
#include <QPointF>
#include <QVector>

// The focus dot's road in the dot courses of focus movement, apart from
// any window: a circle (course 0), a horizontal wave (1), a vertical wave
// (2) and the crossing lines of a square (3), in scene coordinates centred
// on the origin. Also the ten stops of the text block (courses 4 and 5).
class FocusMovePath
{
public:
    static constexpr double fullTurn = 6.2831852;
    static constexpr double angleStep = 0.007;
    static constexpr double waveSpan = 18.8495556;
    static constexpr double crossStep = 1.5;

    // Sets the road up for a course on a view of width x height.
    void setUp(int course, int width, int height, int dotRadius);

    // One step of the dot. With timeUp, the step that finds the dot back at
    // its end point instead returns false: the run is over.
    bool step(bool timeUp);

    QPointF centre() const { return m_centre; }
    int course() const { return m_course; }
    // The drawn road: the circle's radius, the wave's polyline, the square's
    // corners TL, BR, TR, BL.
    int circleRadius() const { return m_radius; }
    QVector<QPointF> wavePoints() const;
    QVector<QPointF> corners() const { return {m_tl, m_br, m_tr, m_bl}; }
    // Course 2's step interval for a dot interval.
    static int verticalWaveInterval(int width, int height, int dotInterval);

    // The ten top-left corners of the text block: course 4 the two ends of
    // five rows, course 5 of five columns. free = view size - block size.
    static QVector<QPoint> textStops(int course, int freeWidth, int freeHeight);

private:
    static bool same(const QPointF &a, const QPointF &b);
    double waveOther(double t) const;

    int m_course = 0;
    bool m_backward = false;
    QPointF m_centre;
    // Circle.
    int m_radius = 0;
    double m_angle = 0;
    // Waves: t runs from m_start to m_end along x (course 1) or y (2).
    double m_start = 0;
    double m_end = 0;
    double m_step = 0.5;
    double m_amplitude = 0;
    double m_frequency = 0;
    double m_phase = 0;
    // Square.
    QPointF m_tl, m_br, m_tr, m_bl;
    QPointF m_segmentStart;
};

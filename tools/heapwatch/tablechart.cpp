/*
 * Draws a ChartTable as lines and finds the data point under the pointer. setTable keeps a copy of
 * the table, refills the series made in the constructor, fits both axes and calls relabel, which a
 * resize also calls to thin the labels anew from that copy. Row r of the table lies at x = r.
 * Mouse moves and leaving the chart both end in pointerAt, which compares the nearest point with
 * the last selection and emits a signal only when it changed.
 */
#include "tools/heapwatch/tablechart.h"

#include <QFontMetrics>
#include <QLocale>
#include <QMouseEvent>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>

namespace qv::heapwatch {

namespace {

// How near (pixels) the pointer must come to a point to select it.
constexpr qreal kPickRadius = 8;

// The value axis: from 0 to a round number above the largest value, in about five steps of 1, 2,
// 2.5 or 5 times a power of ten.
struct NiceScale {
    // The defaults serve a table that is empty or has no value above 0: an axis from 0 to 1 with a
    // tick at each end.
    qreal top = 1;
    int ticks = 2;
};
// A largest value of 730 gives raw 146 and magnitude 100; 1 x 100 is too small, 2 x 100 is enough,
// so the step is 200, the top 800 and the ticks 5 (0, 200, 400, 600, 800). A largest value of 1000
// gives the top 1000 itself.
NiceScale niceScale(qint64 largest)
{
    if (largest <= 0)
        return {};
    const qreal raw = qreal(largest) / 5;
    const qreal magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    qreal step = magnitude;
    // The factor 10 closes the list because raw is below ten times its magnitude, so a step that
    // is large enough is found.
    for (const qreal m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        step = m * magnitude;
        if (step >= raw)
            break;
    }
    const qreal top = std::ceil(qreal(largest) / step) * step;
    return {top, int(std::lround(top / step)) + 1};
}

} // namespace

TableChart::TableChart(int seriesCount, QWidget* parent)
    : QChartView(parent), m_categories(new QCategoryAxis), m_values(new QValueAxis)
{
    auto* c = new QChart;
    c->setMargins(QMargins(4, 4, 4, 4));
    c->legend()->setAlignment(Qt::AlignRight);
    m_categories->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // The first label ends its category at row 0, so the axis has to start its categories below 0.
    m_categories->setStartValue(-1);
    m_categories->setGridLineVisible(false);
    m_values->setLabelFormat(QStringLiteral("%.0f"));
    // Value labels with thousands separators: heap sizes in kilobytes run to seven digits.
    QLocale grouping;
    grouping.setNumberOptions(grouping.numberOptions() & ~QLocale::OmitGroupSeparator);
    c->setLocale(grouping);
    // Without this the axis labels would ignore the chart's locale and its separators.
    c->setLocalizeNumbers(true);
    c->addAxis(m_categories, Qt::AlignBottom);
    c->addAxis(m_values, Qt::AlignLeft);
    for (int i = 0; i < seriesCount; ++i) {
        auto* s = new QLineSeries;
        c->addSeries(s);
        s->attachAxis(m_categories);
        s->attachAxis(m_values);
        // The click arrives in axis values. Rounding x gives the row, and 1 is added to both
        // numbers: x = 6.8 on the first series is row 7, reported as series 1, point 8.
        connect(s, &QLineSeries::clicked, this, [this, i](const QPointF& p) {
            emit pointSelected(i + 1, int(std::lround(p.x())) + 1);
        });
        m_series << s;
    }
    setChart(c);
    setRenderHint(QPainter::Antialiasing);
    // By default a widget gets mouse moves only while a button is held, but hovering has to select
    // points too.
    setMouseTracking(true);
}

void TableChart::setTable(const ChartTable& table)
{
    m_table = table;
    const qsizetype rows = table.rows.size();
    qint64 top = 0;
    for (int i = 0; i < m_series.size(); ++i) {
        QLineSeries* s = m_series.at(i);
        // Heading 0 belongs to the row labels, so series i uses heading i + 1. A series without a
        // heading is emptied and hidden, not deleted, and can return with a later table.
        const bool used = i + 1 < table.headings.size();
        QList<QPointF> points;
        if (used) {
            points.reserve(rows);
            for (qsizetype r = 0; r < rows; ++r) {
                // A row with fewer values than there are series counts as 0 there.
                const qint64 v = i < table.rows.at(r).values.size() ? table.rows.at(r).values.at(i) : 0;
                top = std::max(top, v);
                points << QPointF(qreal(r), qreal(v));
            }
            s->setName(table.headings.at(i + 1));
        }
        s->replace(points);
        s->setVisible(used);
        for (QLegendMarker* m : chart()->legend()->markers(s))
            m->setVisible(used);
    }
    // A new range lays the whole chart out again: set it only when it changes.
    const qreal last = std::max<qreal>(1, qreal(rows - 1));
    // 50 rows give the range 0 to 49. With one row or none the end is still 1, so the axis never
    // has zero width.
    if (m_categories->max() != last || m_categories->min() != 0)
        m_categories->setRange(0, last);
    const NiceScale scale = niceScale(top);
    if (m_values->max() != scale.top || m_values->min() != 0)
        m_values->setRange(0, scale.top);
    if (m_values->tickCount() != scale.ticks)
        m_values->setTickCount(scale.ticks);
    relabel();
}

void TableChart::setPenWidth(int width)
{
    // 20 units make one pixel.
    const qreal pixels = std::max(1, width / 20);
    for (QLineSeries* s : m_series) {
        // Changing a copy of the series' own pen keeps its colour.
        QPen pen = s->pen();
        pen.setWidthF(pixels);
        s->setPen(pen);
    }
}

void TableChart::setValueAxisTitle(const QString& title) { m_values->setTitleText(title); }

void TableChart::relabel()
{
    // The old labels must go first: a category axis refuses a label it already holds.
    for (const QString& label : m_categories->categoriesLabels())
        m_categories->remove(label);
    const qsizetype rows = m_table.rows.size();
    if (rows == 0)
        return;
    // As many labels as fit side by side; the others are left out evenly.
    const QFontMetrics fm(m_categories->labelsFont());
    const qreal labelWidth = fm.horizontalAdvance(QStringLiteral("00:00:00")) + fm.averageCharWidth() * 3;
    qreal plotWidth = chart()->plotArea().width();
    // Before the chart is laid out its plot area has no width, so it is estimated from the widget.
    if (plotWidth <= 0)
        plotWidth = std::max(100, width() - 120);
    const qsizetype fit = std::max<qsizetype>(1, qsizetype(plotWidth / labelWidth));
    // Rounded up, so the labels cannot outnumber the places: 50 rows with room for 12 give (50 +
    // 11) / 12 = 5, and rows 0, 5 and so on to 45 are labelled.
    const qsizetype step = (rows + fit - 1) / fit;
    QStringList used;
    for (qsizetype r = 0; r < rows; r += step) {
        // Labels of an axis must differ; a repeated time gets invisible zero-width spaces.
        QString label = m_table.rows.at(r).label;
        while (used.contains(label))
            label += QChar(0x200B);
        used << label;
        m_categories->append(label, qreal(r));
    }
}

void TableChart::resizeEvent(QResizeEvent* event)
{
    QChartView::resizeEvent(event);
    relabel();
}

void TableChart::mouseMoveEvent(QMouseEvent* event)
{
    QChartView::mouseMoveEvent(event);
    pointerAt(event->position());
}

void TableChart::leaveEvent(QEvent* event)
{
    QChartView::leaveEvent(event);
    // A position far outside the plot area finds no point, so a standing selection is dropped and
    // pointLeft is emitted.
    pointerAt(QPointF(-1e6, -1e6));
}

// Each visible series offers the one point whose row is nearest in x, and the closest of these
// within the pick radius wins; at equal distance the earlier series keeps it. Series 0 stands for
// no selection.
void TableChart::pointerAt(const QPointF& position)
{
    const QPointF scene = mapToScene(position.toPoint());
    const QPointF inChart = chart()->mapFromScene(scene);
    int bestSeries = 0;
    int bestPoint = 0;
    qreal bestDistance = kPickRadius;
    if (!m_table.rows.isEmpty() && chart()->plotArea().adjusted(-kPickRadius, -kPickRadius, kPickRadius, kPickRadius).contains(inChart)) {
        for (int i = 0; i < m_series.size(); ++i) {
            QLineSeries* s = m_series.at(i);
            if (!s->isVisible() || s->count() == 0)
                continue;
            const qreal x = chart()->mapToValue(inChart, s).x();
            // Left of the first row or right of the last, the end point is tried.
            const int index = std::clamp(int(std::lround(x)), 0, int(s->count() - 1));
            const QPointF at = chart()->mapToPosition(s->at(index), s);
            const qreal d = std::hypot(at.x() - inChart.x(), at.y() - inChart.y());
            if (d < bestDistance) {
                bestDistance = d;
                bestSeries = i + 1;
                bestPoint = index + 1;
            }
        }
    }
    if (bestSeries == m_selectedSeries && bestPoint == m_selectedPoint)
        return;
    m_selectedSeries = bestSeries;
    m_selectedPoint = bestPoint;
    if (bestSeries)
        emit pointSelected(bestSeries, bestPoint);
    else
        emit pointLeft();
}

} // namespace qv::heapwatch

#pragma once
// A line chart that shows a whole ChartTable: one line series per column after the first, the
// row labels along a category axis (thinned when they would overlap), a value axis from 0. The
// series and axes are made once; each new table replaces their points and labels in place.

#include "tools/heapwatch/heapdata.h"

#include <QList>
#include <QtCharts/QChartView>

class QLineSeries;
class QCategoryAxis;
class QValueAxis;

namespace qv::heapwatch {

class TableChart : public QChartView {
    Q_OBJECT
public:
    TableChart(int seriesCount, QWidget* parent = nullptr);

    void setTable(const ChartTable& table);
    const ChartTable& table() const { return m_table; }
    // Pen width in the chart control's unit: 20 is one pixel, 40 two.
    void setPenWidth(int width);
    void setValueAxisTitle(const QString& title);

    QLineSeries* series(int index) const { return m_series.at(index); }
    QCategoryAxis* categoryAxis() const { return m_categories; }
    QValueAxis* valueAxis() const { return m_values; }

signals:
    // The pointer rests on (or clicked) a data point: series and point counted from 1.
    void pointSelected(int series, int point);
    // The pointer left the data points.
    void pointLeft();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void relabel();
    void pointerAt(const QPointF& position);

    QList<QLineSeries*> m_series;
    QCategoryAxis* m_categories;
    QValueAxis* m_values;
    ChartTable m_table;
    int m_selectedSeries = 0;
    int m_selectedPoint = 0;
};

} // namespace qv::heapwatch

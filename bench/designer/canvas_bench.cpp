// The designer paints each grid as one widget. Figures, each painted into an image of the grid's
// size:
//   FillReference/N: a bare QPainter fill of N cells, one rectangle per cell;
//   HostRedraw: the 27 x 132 host screen (3,564 cells, text in changing colours) painted whole;
//   PageRedraw: the 20 x 40 page's layers built from 200 elements and the page painted whole.
// Each redraw should stay within 3x the reference of its cell count.

#include "admin/designer/layers.h"
#include "admin/designer/ui/cellgrid.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

using namespace qv::admin;

QApplication& app()
{
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

QFont cellFont()
{
    return QFont(QStringLiteral("DejaVu Sans Mono"), 12);
}

void FillReference(benchmark::State& state)
{
    app();
    const int cells = int(state.range(0));
    const int cols = cells == 3564 ? 132 : 40;
    const int rows = cells / cols;
    CellGrid probe;
    probe.setCellFont(cellFont());
    const int w = probe.cellWidth(), h = probe.cellHeight();
    QImage image(cols * w, rows * h, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&image);
        for (int i = 0; i < cells; ++i)
            p.fillRect((i % cols) * w, (i / cols) * h, w, h, QColor::fromRgb(QRgb(0xFF000000u | (i * 2654435761u))));
        benchmark::DoNotOptimize(image.bits());
    }
}

void HostRedraw(benchmark::State& state)
{
    app();
    const int rows = 27, cols = 132, n = rows * cols;
    QString text, colour, attributes;
    for (int i = 0; i < n; ++i) {
        text += QChar(char16_t(33 + i % 90));
        colour += QChar(char16_t((i / 7) % 128));   // a new colour every seven cells
        attributes += QChar(char16_t((i / 50) % 2 ? 4 : 0));
    }
    CellGrid grid;
    grid.setCellFont(cellFont());
    grid.setLayers(&text, &colour, &attributes, rows, cols);
    QImage image(grid.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        grid.render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
}

void PageRedraw(benchmark::State& state)
{
    app();
    HostScreen host;
    host.rows = 24;
    host.cols = 80;
    host.text = QString(24 * 80, QLatin1Char('x'));
    host.colour = QString(24 * 80, QChar(char16_t(2)));
    host.attributes = QString(24 * 80, QChar(char16_t(0)));
    DesignPage page;
    page.page = std::make_shared<clsRefScreen>();
    page.rows = 20;
    page.cols = 40;
    const char* colours[] = {"blue", "green", "red", "yellow", "white", "pink"};
    for (int i = 0; i < 200; ++i) {
        clsRefElement e;
        e.elementType = QStringLiteral("constant");
        e.elementRow = qint16(i / 10 + 1);
        e.elementCol = qint16((i % 10) * 4 + 1);
        e.elementValue = QStringLiteral("E%1").arg(i, 3, 10, QLatin1Char('0'));
        e.elementForeGround = QString::fromLatin1(colours[i % 6]);
        e.elementBackGround = QStringLiteral("black");
        e.elementAttributes = i % 3 ? QStringLiteral("0000") : QStringLiteral("1000");
        page.page->screenElements.Add(e, RefElement_Key(e.elementRow, e.elementCol));
    }
    CellGrid grid;
    grid.setCellFont(cellFont());
    ScreenReco_Design_LoadReformatMap(page, host);
    grid.setLayers(&page.text, &page.colour, &page.attributes, page.rows, page.cols);
    QImage image(grid.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        ScreenReco_Design_LoadReformatMap(page, host);
        grid.render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
}

} // namespace

BENCHMARK(FillReference)->Arg(3564)->Arg(800)->Unit(benchmark::kMicrosecond);
BENCHMARK(HostRedraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(PageRedraw)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();

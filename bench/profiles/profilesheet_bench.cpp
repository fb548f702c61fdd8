// The print preview of a 100-entry profile (layout, every symbol encoded, every page painted on a
// PDF printer) for each symbology, next to zint's bare rendering of the same 100 texts
// (ZBarcode_Encode and ZBarcode_Buffer) measured in the same run.

#include "admin/profiles/barcodetext.h"
#include "admin/profiles/ui/profilesheet.h"
#include "platform/text/ansi.h"

#include <QApplication>
#include <QPrinter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <zint.h>

namespace {

using namespace qv::admin;

// Both arrays are indexed by state.range(0), so position i must mean the same symbology in each; a
// sixth entry also needs DenseRange(0, 4) widened at both registrations.
const char* const kSymbologies[] = {"Code 39 Full ASCII", "Code 128", "PDF 417", "QR Code", "DataMatrix"};
const int kZint[] = {BARCODE_EXCODE39, BARCODE_CODE128, BARCODE_PDF417, BARCODE_QRCODE, BARCODE_DATAMATRIX};

colProSettings hundredCommands()
{
    colProSettings entries;
    // The number is written as four hex digits padded with zeros, so entry 1 holds [key=0x0001]
    // and entry 100 holds [key=0x0064].
    for (int i = 1; i <= 100; ++i)
        entries.Add(QString(), QStringLiteral("[key=0x%1]").arg(i, 4, 16, QLatin1Char('0')), QStringLiteral("Key %1").arg(i),
                    QString(), qint16(i), QString::number(i));
    return entries;
}

void SheetPreview(benchmark::State& state)
{
    Marrowset_Commands_LoadClientSide();
    const colProSettings entries = hundredCommands();
    SheetInput in;
    in.kind = QString::fromLatin1(kKindCommand);
    in.name = QStringLiteral("Hundred");
    in.symbology = QString::fromLatin1(kSymbologies[state.range(0)]);
    in.delimiter = QStringLiteral("!");
    in.lineSpacing = 300;
    // The input keeps only a pointer, so entries must outlive every build in the loop.
    in.entries = &entries;
    QTemporaryDir dir;
    int pages = 0;
    for (auto _ : state) {
        // Each pass makes its own printer and writes the same PDF name again, so printer set-up is
        // part of the measured time.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("sheet.pdf")));
        QString problem;
        const Sheet sheet = ProfileSheet_Build(in, printer, problem);
        if (!problem.isEmpty()) {
            state.SkipWithError(problem.toUtf8().constData());
            // SkipWithError does not leave the loop by itself; the break does.
            break;
        }
        ProfileSheet_Paint(sheet, printer);
        pages = sheet.pages();
    }
    state.SetLabel(in.symbology.toStdString() + ", " + std::to_string(pages) + " pages");
    state.SetItemsProcessed(state.iterations() * 100);
}

void ZintBare(benchmark::State& state)
{
    Marrowset_Commands_LoadClientSide();
    const colProSettings entries = hundredCommands();
    QList<QByteArray> texts;
    // The kind and the "!" delimiter repeat those of SheetPreview. The texts are made ahead of the
    // timed loop, so the reference times zint and not the building of barcode data.
    const BarcodeContext ctx{QString::fromLatin1(kKindCommand), QStringLiteral("!"), 6, nullptr};
    for (const auto& e : entries.inOrder())
        texts.append(qv::text::toAnsi(Marrowset_Profile_GetBarcodeData(*e, ctx)));
    for (auto _ : state) {
        for (const QByteArray& t : texts) {
            // ZBarcode_Delete also frees the bitmap, so each text gets a new symbol and memory
            // stays level over the passes.
            zint_symbol* s = ZBarcode_Create();
            s->symbology = kZint[state.range(0)];
            s->input_mode = DATA_MODE;
            s->show_hrt = 0;
            ZBarcode_Encode_and_Buffer(s, reinterpret_cast<const unsigned char*>(t.constData()), int(t.size()), 0);
            benchmark::DoNotOptimize(s->bitmap);
            ZBarcode_Delete(s);
        }
    }
    state.SetLabel(std::string(kSymbologies[state.range(0)]) + " (reference)");
    state.SetItemsProcessed(state.iterations() * 100);
}

BENCHMARK(SheetPreview)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(ZintBare)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Painting on a QPrinter needs a living application object, which is why main is written out
    // here and creates it before any benchmark runs.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

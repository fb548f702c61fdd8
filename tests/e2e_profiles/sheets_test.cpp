// The printed sheets read back: every symbology's symbols decoded from the PDF to exactly the
// texts the entries give (short, long, non-ASCII, joined), their places measured on the pages
// (line spacing, page breaks, the narrow modules of long two-dimensional texts), and the sheets
// that are refused before anything is printed.

#include "pdfread.h"

#include "admin/devices/settingdefs.h"
#include "admin/profiles/barcodetext.h"
#include "admin/profiles/ui/profileprint.h"
#include "platform/print/printroad.h"
#include "platform/text/ansi.h"
#include "platform/ui/prompt.h"
#include "tests/support/printing.h"

#include <QFile>
#include <QPageSize>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv::admin;
using qv::admin::test::ReadPdfBarcodes;
using qv::admin::test::ReadSymbol;
namespace ui = qv::ui;
namespace print = qv::print;

namespace {

const QString kNonAscii = QString::fromUtf8("Caf\xc3\xa9 \xe2\x82\xac");   // é and the euro sign, both in Windows-1252

class Sheets : public ::testing::Test {
protected:
    void SetUp() override
    {
        Marrowset_Commands_LoadClientSide();
        const SettingDefsRead r = DeviceSettingDefs_Read(QStringLiteral(QV_BIN_DIR "/settingdefs.xml"), defs);
        ASSERT_FALSE(r.missing);
        pdf = tmp.filePath(QStringLiteral("sheet.pdf"));
        print::setPrintDriver([this](QPrinter& printer, const print::Paint& paint, bool previewRoad) {
            ++printed;
            preview = previewRoad;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            paint(&printer);
            return true;
        });
    }
    void TearDown() override { print::setPrintDriver({}); }

    SheetInput input(const char* kind, const QString& symbology, qint16 spacing = 300)
    {
        SheetInput in;
        in.kind = QString::fromLatin1(kind);
        in.name = QStringLiteral("Sheet");
        in.symbology = symbology;
        in.delimiter = QStringLiteral("!");
        in.lineSpacing = spacing;
        in.entries = &entries;
        in.defs = &defs;
        return in;
    }
    QStringList expected(const SheetInput& in) const
    {
        return Marrowset_Profile_SheetTexts(entries, {in.kind, in.delimiter, Profile_SymbologyCode(in.symbology), &defs});
    }
    // Prints in to the PDF and reads it back.
    QList<ReadSymbol> printAndRead(const SheetInput& in, int* pages = nullptr)
    {
        QFile::remove(pdf);
        EXPECT_TRUE(Marrowset_Profile_PrintPreview(in, false, nullptr));
        QString error;
        const QList<ReadSymbol> read = ReadPdfBarcodes(pdf, error, pages);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return read;
    }
    Sheet layout(const SheetInput& in)
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        QString problem;
        Sheet s = ProfileSheet_Build(in, printer, problem);
        EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        return s;
    }
    void add(const QString& id, const QString& name, const QString& caption, const QString& value = {})
    {
        const int n = entries.Count() + 1;
        entries.Add(id, name, caption, value, qint16(n), QString::number(n));
    }

    QTemporaryDir tmp;
    QString pdf;
    colSettingDefs defs;
    colProSettings entries;
    int printed = 0;
    bool preview = false;
    ui::ScopedScriptedPrompter prompts;
};

QList<QByteArray> bytesOf(const QList<ReadSymbol>& read)
{
    QList<QByteArray> out;
    for (const ReadSymbol& r : read)
        out.append(r.bytes);
    return out;
}

QList<QByteArray> ansi(const QStringList& texts)
{
    QList<QByteArray> out;
    for (const QString& t : texts)
        out.append(qv::text::toAnsi(t));
    return out;
}

} // namespace

TEST_F(Sheets, EverySymbologyReadsBackToTheEntriesTexts)
{
    const struct {
        const char* symbology;
        const char* format;
        bool ascii;   // Code 39 Full ASCII carries nothing above 127
    } symbologies[] = {{"Code 39 Full ASCII", "Code39", true}, {"Code 128", "Code128", false},
                       {"PDF 417", "PDF417", false},          {"QR Code", "QRCode", false},
                       {"DataMatrix", "DataMatrix", false}};
    for (const auto& s : symbologies) {
        SCOPED_TRACE(s.symbology);
        // A configure profile: by id, by key (the id on two-dimensional sheets), lower case, non-ASCII.
        entries = colProSettings();
        add("1", "host_ip", "Server Address", "10.0.0.5");
        add("", "host_port", "Server Port", "3006");
        add("137", "device_name", "Device Name", s.ascii ? QStringLiteral("aisle7b") : kNonAscii);
        add("1000", "[restart]", "Restart");
        SheetInput in = input(kKindConfigure, QString::fromLatin1(s.symbology));
        const QStringList texts = expected(in);
        QList<ReadSymbol> read = printAndRead(in);
        EXPECT_EQ(bytesOf(read), ansi(texts));
        for (const ReadSymbol& r : read)
            EXPECT_EQ(r.format, QString::fromLatin1(s.format));
        if (QByteArray(s.symbology) == "QR Code")
            EXPECT_EQ(texts, QStringList{QStringLiteral("!D1=10.0.0.5~D2=3006~D137=") + kNonAscii + QStringLiteral("~M[restart]!")});
        if (QByteArray(s.symbology) == "Code 128")
            EXPECT_EQ(texts.at(1), QStringLiteral("!Chost_port=3006!"));

        // A command profile: client commands, a host mnemonic, a "[key=" command.
        entries = colProSettings();
        add("", "[switch_session]", "Switch");
        add("", "[pf3]", "PF3");
        add("", "[key=0x1B]", "Escape");
        in = input(kKindCommand, QString::fromLatin1(s.symbology));
        read = printAndRead(in);
        EXPECT_EQ(bytesOf(read), (QList<QByteArray>{"!M[switch_session]!", "[pf3]", "!M[key=0x1B]!"}));
    }
    EXPECT_TRUE(preview);
}

TEST_F(Sheets, LongConfigureTextsAreJoinedIntoSymbolsOfAtMost440)
{
    // 24 entries of 25 to 30 characters: more than 440 in all, so the texts split.
    for (int i = 0; i < 24; ++i)
        add(QString::number(10 + i), QStringLiteral("k"), QStringLiteral("c"), QStringLiteral("value-%1-").arg(i) + QString(12, QLatin1Char('v')));
    for (const char* symbology : {"QR Code", "PDF 417", "DataMatrix"}) {
        SCOPED_TRACE(symbology);
        const SheetInput in = input(kKindConfigure, QString::fromLatin1(symbology), 0);
        const QStringList texts = expected(in);
        ASSERT_GE(texts.size(), 2);
        for (const QString& t : texts) {
            EXPECT_LE(t.size(), kJoinedLimit);
            EXPECT_FALSE(t.contains(QStringLiteral("!!")));
        }
        EXPECT_EQ(bytesOf(printAndRead(in)), ansi(texts));
    }
}

TEST_F(Sheets, SymbolsSitWhereTheLayoutPutsThemWithTheLineSpacing)
{
    for (int i = 0; i < 3; ++i)
        add("", QStringLiteral("[key=%1]").arg(i), QStringLiteral("Key %1").arg(i));
    // Tops of the second and third symbol above the first, measured, at three spacings.
    QList<double> gaps;
    for (qint16 spacing : {qint16(0), qint16(-300), qint16(1440)}) {
        SCOPED_TRACE(spacing);
        const SheetInput in = input(kKindCommand, QStringLiteral("QR Code"), spacing);
        const QList<ReadSymbol> read = printAndRead(in);
        ASSERT_EQ(read.size(), 3);
        const Sheet sheet = layout(in);
        for (int i = 0; i < 3; ++i) {
            const SheetSymbol& s = sheet.symbols.at(i);
            const double symbolWidth = s.symbol.columns * s.module + 2 * s.quiet;
            const double left = double(sheet.placements.at(i).left) + (s.width - symbolWidth) / 2 + s.quiet;
            const double top = double(sheet.placements.at(i).y) + s.quiet;
            EXPECT_NEAR(read.at(i).twips.left(), left, s.module) << i;
            EXPECT_NEAR(read.at(i).twips.top(), top, s.module) << i;
            EXPECT_NEAR(read.at(i).twips.width(), s.symbol.columns * s.module, 2 * s.module) << i;
        }
        gaps.append(read.at(1).twips.top() - read.at(0).twips.top());
    }
    // -300 draws each symbol 300 twips higher than 0; 1440 leaves an inch more.
    EXPECT_NEAR(gaps.at(0) - gaps.at(1), 300, 15);
    EXPECT_NEAR(gaps.at(2) - gaps.at(0), 1440, 15);
}

TEST_F(Sheets, EverySymbolIsCentredOnThePrintableWidth)
{
    // Symbols of several widths, a caption wider than its symbol among them, and joined
    // two-dimensional texts of the full 440 characters: a PDF 417 of that many is wider than the
    // page at its usual modules and must be drawn narrower, still whole and centred.
    const struct {
        const char* kind;
        const char* symbology;
        const char* format;
    } cases[] = {{kKindCommand, "Code 128", "Code128"},
                 {kKindCommand, "Code 39 Full ASCII", "Code39"},
                 {kKindCommand, "QR Code", "QRCode"},
                 {kKindConfigure, "PDF 417", "PDF417"},
                 {kKindConfigure, "DataMatrix", "DataMatrix"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.symbology);
        entries = colProSettings();
        if (QByteArray(c.kind) == kKindCommand) {
            add("", QStringLiteral("[f1]"), QStringLiteral("A caption a good deal wider than its own short symbol"));
            add("", QStringLiteral("[switch_session]"), QStringLiteral("Switch"));
            add("", QStringLiteral("[pf3]"), QStringLiteral("PF3"));
        } else {
            for (int i = 0; i < 40; ++i)
                add(QString::number(10 + i), QStringLiteral("k"), QStringLiteral("c"), QStringLiteral("value-%1-").arg(i, 2, 10, QLatin1Char('0')) + QString(14, QLatin1Char('v')));
        }
        const SheetInput in = input(c.kind, QString::fromLatin1(c.symbology), 0);
        const QList<ReadSymbol> read = printAndRead(in);
        const Sheet sheet = layout(in);
        ASSERT_EQ(read.size(), sheet.symbols.size());
        const double middle = double(sheet.area.left) + double(sheet.area.width) / 2;
        for (int i = 0; i < read.size(); ++i) {
            const SheetSymbol& s = sheet.symbols.at(i);
            EXPECT_EQ(read.at(i).format, QString::fromLatin1(c.format));
            EXPECT_EQ(read.at(i).bytes, qv::text::toAnsi(s.text)) << i;
            // Off the middle by less than two modules, the reader's own slack on the corners.
            EXPECT_NEAR(read.at(i).twips.center().x(), middle, 2 * s.module) << i << " of width " << read.at(i).twips.width();
            EXPECT_GE(read.at(i).twips.left(), double(sheet.area.left)) << i;
            EXPECT_LE(read.at(i).twips.right(), double(sheet.area.left + sheet.area.width)) << i;
        }
        // With QV_SHOTS set, the sheet, to look at.
        if (const QByteArray shots = qgetenv("QV_SHOTS"); !shots.isEmpty())
            QFile::copy(pdf, QString::fromLocal8Bit(shots) + QStringLiteral("/sheet-") + QLatin1String(c.format) + QStringLiteral(".pdf"));
        // The joined PDF 417 was too wide for its usual 30-mil modules.
        if (QByteArray(c.format) == "PDF417")
            EXPECT_LT(sheet.symbols.first().module, 30 * kTwipsPerMil);
    }
}

TEST_F(Sheets, ATwoDimensionalSymbolThatWouldNotScanOnThePageIsRefused)
{
    for (int i = 0; i < 40; ++i)
        add(QString::number(10 + i), QStringLiteral("k"), QStringLiteral("c"), QStringLiteral("value-%1-").arg(i, 2, 10, QLatin1Char('0')) + QString(14, QLatin1Char('v')));
    // Paper two inches wide: the joined PDF 417 would need modules narrower than 10 mils.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QSizeF(2, 6), QPageSize::Inch));
    QString problem;
    const Sheet sheet = ProfileSheet_Build(input(kKindConfigure, QStringLiteral("PDF 417")), printer, problem);
    EXPECT_TRUE(problem.startsWith(QStringLiteral("The barcode of the joined settings is wider than the printable width")))
        << problem.toStdString();
    EXPECT_TRUE(sheet.symbols.isEmpty());
    // The same sheet on letter paper is drawn, narrower.
    QPrinter letter(QPrinter::HighResolution);
    letter.setOutputFormat(QPrinter::PdfFormat);
    letter.setPageSize(QPageSize(QPageSize::Letter));
    EXPECT_FALSE(ProfileSheet_Build(input(kKindConfigure, QStringLiteral("PDF 417")), letter, problem).symbols.isEmpty());
    EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
}

TEST_F(Sheets, APrintedPdfSaysWhereItWent)
{
    add("", QStringLiteral("[pf3]"), QStringLiteral("PF3"));
    for (bool direct : {false, true}) {
        SCOPED_TRACE(direct);
        prompts.p.calls.clear();
        EXPECT_TRUE(Marrowset_Profile_PrintPreview(input(kKindCommand, QStringLiteral("QR Code")), direct, nullptr));
        ASSERT_EQ(prompts.p.calls.size(), 1);
        EXPECT_EQ(prompts.p.calls[0].title, QStringLiteral("Printing Completed"));
        EXPECT_EQ(prompts.p.calls[0].text, QStringLiteral("The profile sheet has been printed to ") + pdf + QLatin1Char('.'));
    }
    // Cancelled in the dialog: nothing went out and nothing is said.
    print::setPrintDriver([](QPrinter&, const print::Paint&, bool) { return false; });
    prompts.p.calls.clear();
    EXPECT_FALSE(Marrowset_Profile_PrintPreview(input(kKindCommand, QStringLiteral("QR Code")), false, nullptr));
    EXPECT_TRUE(prompts.p.calls.isEmpty());
}

TEST_F(Sheets, ASymbolThatWouldCrossTheBottomStartsTheNextPage)
{
    for (int i = 0; i < 14; ++i)
        add("", QStringLiteral("[key=%1]").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Key %1").arg(i));
    const SheetInput in = input(kKindCommand, QStringLiteral("DataMatrix"), 1440);
    int pages = 0;
    const QList<ReadSymbol> read = printAndRead(in, &pages);
    const Sheet sheet = layout(in);
    ASSERT_EQ(read.size(), 14);
    EXPECT_EQ(pages, sheet.pages());
    EXPECT_GE(pages, 3);
    int breaks = 0;
    for (int i = 1; i < read.size(); ++i) {
        EXPECT_EQ(read.at(i).bytes, qv::text::toAnsi(QStringLiteral("!M[key=%1]!").arg(i, 3, 10, QLatin1Char('0'))));
        if (read.at(i).page == read.at(i - 1).page)
            continue;
        ++breaks;
        // The first symbol of a new page is drawn at the top of its printable area.
        const SheetSymbol& s = sheet.symbols.at(i);
        EXPECT_NEAR(read.at(i).twips.top(), double(sheet.area.top) + s.quiet, s.module) << i;
        // ... because it would have crossed the bottom of the one before.
        const Placement& before = sheet.placements.at(i - 1);
        const double next = double(before.y) + 1.2 * sheet.symbols.at(i - 1).height + 1440;
        EXPECT_GT(next + 1.2 * s.height, double(sheet.area.bottom)) << i;
    }
    EXPECT_EQ(breaks, pages - 1);
}

TEST_F(Sheets, TwoDimensionalTextsOf101CharactersUseNarrowModules)
{
    const QString hundred = QStringLiteral("[key=") + QString(91, QLatin1Char('a')) + QLatin1Char(']');   // 100 with the frame
    ASSERT_EQ((QStringLiteral("!M") + hundred + QLatin1Char('!')).size(), 100);
    add("", hundred, QStringLiteral("Hundred"));
    add("", QStringLiteral("[key=") + QString(92, QLatin1Char('a')) + QLatin1Char(']'), QStringLiteral("Hundred and one"));
    const SheetInput in = input(kKindCommand, QStringLiteral("QR Code"));
    const QList<ReadSymbol> read = printAndRead(in);
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read.at(1).bytes.size(), 101);
    // Nearly the same symbol, drawn with modules of 30 and 10 mils.
    EXPECT_GT(read.at(0).twips.width() / read.at(1).twips.width(), 2.2);
}

TEST_F(Sheets, SheetsThatCannotPrintAsTheyStandAreRefusedNamingTheEntry)
{
    struct Case {
        const char* symbology;
        const char* kind;
        QString command;
        QString value;
        const char* message;
    } cases[] = {
        // Wider than the page: 50 lower-case letters take two characters each in Code 39 Full ASCII.
        {"Code 39 Full ASCII", kKindCommand, QStringLiteral("[key=") + QString(50, QLatin1Char('x')) + QLatin1Char(']'), {},
         "The barcode of the entry 'Long' ([key=xxx"},
        // More than Code 128 holds: 110 characters.
        {"Code 128", kKindCommand, QStringLiteral("[key=") + QString(104, QLatin1Char('x')) + QLatin1Char(']'), {},
         "The barcode of the entry 'Long' ([key=xxx"},
        // The delimiter inside a value would end its text early.
        {"Code 128", kKindConfigure, QStringLiteral("host_ip"), QStringLiteral("10!1"), "The entry 'Long' (host_ip) cannot be printed"},
        // "~" separates the settings of a joined symbol.
        {"QR Code", kKindConfigure, QStringLiteral("host_ip"), QStringLiteral("a~b"), "The entry 'Long' (host_ip) cannot be printed"},
        // None of the five symbologies chosen.
        {"", kKindCommand, QStringLiteral("[pf1]"), {}, "Choose one of the symbologies"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        entries = colProSettings();
        add(QString(), c.command, QStringLiteral("Long"), c.value);
        prompts.p.calls.clear();
        printed = 0;
        EXPECT_FALSE(Marrowset_Profile_PrintPreview(input(c.kind, QString::fromLatin1(c.symbology)), false, nullptr));
        EXPECT_EQ(printed, 0);
        ASSERT_EQ(prompts.p.calls.size(), 1);
        EXPECT_TRUE(prompts.p.calls[0].text.startsWith(QString::fromLatin1(c.message))) << prompts.p.calls[0].text.toStdString();
    }
    // Text that Code 39 Full ASCII cannot carry is named with the symbology.
    entries = colProSettings();
    add("1", "host_ip", "Caption", kNonAscii);
    prompts.p.calls.clear();
    printed = 0;
    EXPECT_FALSE(Marrowset_Profile_PrintPreview(input(kKindConfigure, QStringLiteral("Code 39 Full ASCII")), false, nullptr));
    EXPECT_EQ(printed, 0);
    ASSERT_EQ(prompts.p.calls.size(), 1);
    EXPECT_EQ(prompts.p.calls[0].title, QStringLiteral("Print Profile"));
    EXPECT_TRUE(prompts.p.calls[0].text.startsWith(QStringLiteral("The barcode of the entry 'Caption' (host_ip) cannot be made in Code 39 Full ASCII")));
}

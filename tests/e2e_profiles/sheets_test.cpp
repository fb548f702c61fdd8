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
            const double left = double(sheet.placements.at(i).x) + (s.width - symbolWidth) / 2 + s.quiet;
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

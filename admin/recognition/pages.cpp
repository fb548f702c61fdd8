/*
 * Adds, redescribes, copies and renumbers the reformatted pages held in a ScreenEditState. A page
 * is stored under a key made of its columns, rows and page number, so those three fields and the
 * key have to change together. Added and copied pages both go through sizeCheck and then freePage.
 * The two copy commands share pageToCopy and copyTo, and copyTo also remembers the size in the two
 * globals that the captions and CopyTo read. The typed answers are asked for and checked before
 * the collection is touched, so a cancelled or refused one leaves the pages as they were.
 */
#include "admin/recognition/pages.h"
#include "admin/recognition/mapmanager.h"

#include "admin/core/globals.h"
#include "admin/core/rights.h"
#include "admin/core/servers.h"
#include "admin/core/startup.h"
#include "admin/recognition/screenlist.h"
#include "admin/recognition/screenmaps.h"
#include "platform/ui/prompt.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>
#include <optional>

namespace qv::admin {

// Set as a pair in copyTo. They belong to the program and not to one ScreenEditState, so a size
// copied to in one screen is offered in the next one too.
qint16 copyPageToRows = 0;
qint16 copyPageToCols = 0;

namespace {

using ui::Buttons;
using ui::Icon;

// The number an answer begins with; nullopt on Cancel.
std::optional<double> askNumber(const QString& prompt, const QString& title)
{
    const auto answer = ui::prompter().input(prompt, title, QString());
    // An answer left blank is not a Cancel: it goes through leadingNumber like any other text.
    if (!answer)
        return std::nullopt;
    return leadingNumber(*answer);
}

// Rounded to the even neighbour at a half, as stored numbers are.
qint16 whole(double n)
{
    // 24.5 gives 24 and 25.5 gives 26. The callers check the range on the unrounded number first,
    // which keeps the cast within qint16 and also means that 28.4 rows are refused although they
    // would round to 28.
    return qint16(std::nearbyint(n));
}

void exclaim(const QString& text, const QString& title)
{
    ui::MsgBox(text, Buttons::OK, Icon::Exclamation, title);
}

QString userAndTime()
{
    // The text starts inside a quotation: the caller writes the opening quote before the user name
    // and this adds the closing one. Without a current server the name is empty and the quotes
    // stand side by side.
    const QString user = currentServer ? currentServer->serverAdminUser : QString();
    return user + QStringLiteral("' at ")
           + QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
}

// False when pages of that size exist and the user does not want another.
bool sizeCheck(const ScreenEditState& s, qint16 rows, qint16 cols)
{
    // Page 1 stands for the whole size here. Note the order in the key: columns come before rows,
    // the reverse of this function's parameters.
    if (!s.theseReformatScreens.Exists(RefScreen_Key(cols, rows, 1)))
        return true;
    return ui::MsgBox(QStringLiteral("Reformatted screens with ") + QString::number(rows) + QStringLiteral(" rows and ")
                          + QString::number(cols) + QStringLiteral(" columns already exist.\r\n\r\nDo you want to add another page?"),
                      Buttons::YesNo, Icon::Question, QStringLiteral("Add a New Page for this Reformatted Screen"))
           == ui::Answer::Yes;
}

// The first free page number of a size, 0 when all 99 are taken.
qint16 freePage(const ScreenEditState& s, qint16 rows, qint16 cols)
{
    // Takes the lowest gap, not the number after the highest: with pages 1, 2 and 4 the answer is
    // 3. Callers must test for 0 before they build a key.
    for (qint16 n = 1; n <= 99; ++n) {
        if (!s.theseReformatScreens.Exists(RefScreen_Key(cols, rows, n)))
            return n;
    }
    return 0;
}

std::shared_ptr<clsRefScreen> selectedPage(const ScreenEditState& s, const QString& title)
{
    // The pointer leads to the stored page itself, so a change made through it is a change to the
    // collection. Callers only have to return on null, since the user has been told here.
    const auto page = s.theseReformatScreens.Item(s.selectedKey);
    if (!page)
        exclaim(QStringLiteral("Could not access the selected reformatted screen."), title);
    return page;
}

// Copy steps 5 to 7 to rows x cols.
void copyTo(ScreenEditState& s, const clsRefScreen& page, qint16 rows, qint16 cols)
{
    if (!sizeCheck(s, rows, cols))
        return;
    const qint16 n = freePage(s, rows, cols);
    if (n == 0)
        return;
    clsRefScreen copy = page;
    // The elements are cloned on top of the plain copy so that the new page has a set of its own.
    copy.screenElements = page.screenElements.Clone();
    copy.screenDeviceRows = rows;
    copy.screenDeviceCols = cols;
    copy.screenPage = n;
    const QString described = page.screenDescription.trimmed();
    copy.screenDescription = described.isEmpty() ? QStringLiteral("Copied by user '") + userAndTime()
                                                 : QStringLiteral("Copy of ") + described;
    // The key repeats the columns, rows and number just put into the copy; Move later rebuilds the
    // keys from those fields.
    s.theseReformatScreens.Add(copy, RefScreen_Key(cols, rows, n));
    s.ChangesMade = true;
    // Remembered only once the page is added, so a "No" in sizeCheck or a size without a free
    // number keeps the earlier size.
    copyPageToRows = rows;
    copyPageToCols = cols;
    s.listChanged();
}

// Copy steps 1 and 2: the page that may grow.
std::shared_ptr<clsRefScreen> pageToCopy(const ScreenEditState& s)
{
    const QString title = QStringLiteral("Copy Reformatted Screen");
    const auto page = selectedPage(s, title);
    // One full dimension is enough to refuse: a page of 24x132 is turned down although its rows
    // could still grow to 28.
    if (page && (page->screenDeviceCols == 132 || page->screenDeviceRows == 28)) {
        exclaim(QStringLiteral("The selected reformatted screen cannot be copied because it is already a full screen size."),
                title);
        return nullptr;
    }
    return page;
}

} // namespace

std::function<PageDesignResult(ScreenEditState&, QString&, const QString&)>& screenRecoPageDesigner()
{
    // Created on the first call and handed out by reference, so assigning to the result installs
    // the designer.
    static std::function<PageDesignResult(ScreenEditState&, QString&, const QString&)> designer;
    return designer;
}

QString ScreenRecoMaint_CopyPageCaption()
{
    return copyPageToRows > 0 && copyPageToCols > 0 ? QStringLiteral("Copy Page to New Size") : QStringLiteral("&Copy Page");
}

QString ScreenRecoMaint_CopyPageToCaption()
{
    if (copyPageToRows <= 0 || copyPageToCols <= 0)
        return {};
    return QStringLiteral("Copy Page to ") + QString::number(copyPageToRows) + QLatin1Char('x') + QString::number(copyPageToCols);
}

bool ScreenRecoMaint_Reformat_Add(ScreenEditState& s, QString& mapFile)
{
    // A name that screenMaps does not know is treated like a blank one, and the browser is opened
    // for it.
    if (mapFile.trimmed().isEmpty() || !screenMaps.Exists(mapFile.trimmed())) {
        if (UserAdmin_IsAllowed(RIGHT_HOSTS_EDIT)) {
            const ScreenMapsScope scope({&s, s.originalID, s.emulation, false});
            // With no browser installed the name becomes blank, and the command ends at the test
            // below.
            mapFile = screenMapsBrowser() ? screenMapsBrowser()(false, QString(), 1, true) : QString();
            // The new map counts as a change of its own: the flag stays set even if the user
            // cancels one of the size prompts further down.
            if (!mapFile.trimmed().isEmpty())
                s.ChangesMade = true;
        } else {
            exclaim(QStringLiteral("You are not authorized to associate a screen map with this recognition screen."),
                    QStringLiteral("Not Authorized to Design"));
        }
        if (mapFile.trimmed().isEmpty())
            return false;
    }
    const auto rows = askNumber(QStringLiteral("Enter the number of rows for the reformatted screen:"),
                                QStringLiteral("Reformatted Screen Rows"));
    if (!rows)
        return false;
    if (*rows < 8 || *rows > 28) {
        exclaim(QStringLiteral("Reformatted Screen Rows must be between 8 and 28"), QStringLiteral("Invalid Screen Rows"));
        return false;
    }
    const auto cols = askNumber(QStringLiteral("Enter the number of columns for the reformatted screen:"),
                                QStringLiteral("Reformatted Screen Columns"));
    if (!cols)
        return false;
    if (*cols < 10 || *cols > 132) {
        exclaim(QStringLiteral("Reformatted Screen Columns must be between 10 and 132"),
                QStringLiteral("Invalid Screen Columns"));
        return false;
    }
    const qint16 r = whole(*rows), c = whole(*cols);
    if (!sizeCheck(s, r, c))
        return false;
    const qint16 n = freePage(s, r, c);
    if (n == 0)
        return false;
    clsRefScreen page;
    page.screenDeviceRows = r;
    page.screenDeviceCols = c;
    page.screenPage = n;
    page.screenDescription = QStringLiteral("Screen added by user '") + userAndTime();
    const QString key = RefScreen_Key(c, r, n);
    // The page has to be in the collection before the designer opens, because the designer is
    // given only its key.
    s.theseReformatScreens.Add(page, key);
    s.listChanged();
    auto& designer = screenRecoPageDesigner();
    const PageDesignResult result = designer ? designer(s, mapFile, key) : PageDesignResult::NotShown;
    // Only Cancelled takes the page out again. NotShown keeps it, blank as it was added, and marks
    // the state as changed just as a save does.
    if (result == PageDesignResult::Cancelled)
        s.theseReformatScreens.Remove(key);   // the first design was left with "No"
    else
        s.ChangesMade = true;
    // A second reload, since the page shown by the first may have been removed or redesigned.
    s.listChanged();
    return result == PageDesignResult::SaveAll;
}

void ScreenRecoMaint_Reformat_Edit(ScreenEditState& s)
{
    const QString title = QStringLiteral("Edit Reformatted Screen Description");
    const auto page = selectedPage(s, title);
    if (!page)
        return;
    const auto answer = ui::prompter().input(
        QStringLiteral("Enter the new description for the selected reformatted screen:"), title,
        page->screenDescription.trimmed());
    // Cancel keeps the old description, whereas an emptied answer is accepted and clears it.
    if (!answer)
        return;
    page->screenDescription = answer->trimmed();
    s.ChangesMade = true;
    s.listChanged();
}

void ScreenRecoMaint_Reformat_Copy(ScreenEditState& s)
{
    const auto page = pageToCopy(s);
    if (!page)
        return;
    const auto rows = askNumber(QStringLiteral("Enter the number of rows for the reformatted screen:"),
                                QStringLiteral("Copy Reformatted Screen Rows"));
    if (!rows)
        return;
    // The page's own size is the lower limit, so a copy can keep or enlarge it but not shrink it.
    // A page of 24x80 takes 24 to 28 rows and 80 to 132 columns; 24x80 again makes a further page
    // of that size.
    if (*rows < page->screenDeviceRows || *rows > 28) {
        exclaim(QStringLiteral("Reformatted Screen Rows must be between ") + QString::number(page->screenDeviceRows)
                    + QStringLiteral(" and 28"),
                QStringLiteral("Invalid Screen Rows"));
        return;
    }
    const auto cols = askNumber(QStringLiteral("Enter the number of columns for the reformatted screen:"),
                                QStringLiteral("Copy Reformatted Screen Columns"));
    if (!cols)
        return;
    if (*cols < page->screenDeviceCols || *cols > 132) {
        exclaim(QStringLiteral("Reformatted Screen Columns must be between ") + QString::number(page->screenDeviceCols)
                    + QStringLiteral(" and 132"),
                QStringLiteral("Invalid Screen Columns"));
        return;
    }
    copyTo(s, *page, whole(*rows), whole(*cols));
}

void ScreenRecoMaint_Reformat_CopyTo(ScreenEditState& s)
{
    if (copyPageToRows <= 0 || copyPageToCols <= 0)
        return;
    // The globals are passed by value, so copyTo can write them while it works with its own rows
    // and cols.
    if (const auto page = pageToCopy(s))
        copyTo(s, *page, copyPageToRows, copyPageToCols);
}

void ScreenRecoMaint_Reformat_Move(ScreenEditState& s)
{
    const auto page = selectedPage(s, QStringLiteral("Move Reformatted Screen Page"));
    if (!page)
        return;
    const qint16 cols = page->screenDeviceCols, rows = page->screenDeviceRows, from = page->screenPage;
    // Only pages of the same size share a run of page numbers, so the limit comes from them alone.
    qint16 highest = 0;
    for (const auto& p : s.theseReformatScreens) {
        if (p->screenDeviceCols == cols && p->screenDeviceRows == rows)
            highest = qMax(highest, p->screenPage);
    }
    if (highest == 1) {
        exclaim(QStringLiteral("You cannot move the page when it is the only screen page."),
                QStringLiteral("Move Page Not Applicable"));
        return;
    }
    const auto answer = askNumber(QStringLiteral("Enter the new page number:"), QStringLiteral("Move Reformatted Screen Page"));
    if (!answer)
        return;
    // Rounded before the checks, unlike the sizes: 1.4 is taken as page 1. It stays a double until
    // the range is known, so a huge answer is refused before the cast to qint16.
    const double to = std::nearbyint(*answer);
    if (to < 1 || to > highest) {
        exclaim(QStringLiteral("The new page number must be between 1 and ") + QString::number(highest) + QLatin1Char('.'),
                QStringLiteral("Invalid New Page Number"));
        return;
    }
    if (to == from) {
        exclaim(QStringLiteral("The new page number cannot be the same as the page you are moving."),
                QStringLiteral("Invalid New Page Number"));
        return;
    }
    const qint16 target = qint16(to);
    // Renumbering in place would give a page the key of a neighbour that has not moved yet, so all
    // pages, other sizes included, go into a new collection.
    colRefScreens rebuilt;
    for (const auto& p : s.theseReformatScreens) {
        clsRefScreen copy = *p;
        copy.screenElements = p->screenElements.Clone();
        // The pages between the old and the new place close up by one. Moving 4 to 2 turns 2 into
        // 3 and 3 into 4; moving 1 to 3 turns 2 into 1 and 3 into 2. Numbers that differed before
        // still differ, so no two pages meet on one key.
        if (p->screenDeviceCols == cols && p->screenDeviceRows == rows) {
            if (p->screenPage == from)
                copy.screenPage = target;
            else if (target < from && p->screenPage >= target && p->screenPage < from)
                copy.screenPage = qint16(p->screenPage + 1);
            else if (target > from && p->screenPage > from && p->screenPage <= target)
                copy.screenPage = qint16(p->screenPage - 1);
        }
        rebuilt.Add(copy, RefScreen_Key(copy.screenDeviceCols, copy.screenDeviceRows, copy.screenPage));
    }
    // The collection now holds copies, so page and other pointers taken from it earlier refer to
    // the old objects.
    s.theseReformatScreens = rebuilt;
    s.ChangesMade = true;
    s.listChanged();
}

} // namespace qv::admin

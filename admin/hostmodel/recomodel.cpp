/*
 * Builds the keys of the recognition model and makes the deep copies that the dialogs edit. Each
 * Add wraps a copy of the given values in a new shared item and leaves the key check to addItem.
 * The Clone methods go through Add item by item, and a screen's Clone calls those of its
 * collections, down to the page elements. Page keys made by RefScreen_Key are also what getSorted
 * takes apart to order pages.
 */
#include "admin/hostmodel/recomodel.h"

#include <algorithm>

namespace qv::admin {

int RecoString_Cells(const QString& value)
{
    // The 7 is the six characters of "blank(" plus the closing bracket: "blank(12)" has 9
    // characters, so 2 are taken from position 6, giving 12. Text between the brackets that is no
    // number gives 0.
    if (value.startsWith(QLatin1String("blank(")) && value.endsWith(QLatin1Char(')')))
        return value.mid(6, value.size() - 7).trimmed().toInt();
    return int(value.size());
}

std::shared_ptr<clsRecoVar> colRecoVars::Add(const clsRecoVar& values, const QString& key)
{
    return addItem(std::make_shared<clsRecoVar>(values), key);
}

colRecoVars colRecoVars::Clone() const
{
    colRecoVars copy;
    for (const auto& v : *this)
        copy.Add(*v, v->variableID);
    return copy;
}

QString RefElement_Key(int row, int col)
{
    // Every page element of a hosts.xml read makes its key: the usual places are written by hand,
    // which costs a fraction of arg().
    if (row >= 0 && row <= 99 && col >= 0 && col <= 999) {
        char16_t k[] = u"Row 00 Col 000";
        // Positions 4 and 5 hold the row digits, 11 to 13 the column digits: row 5, column 12
        // gives "Row 05 Col 012". The range check above keeps each one a single digit.
        k[4] = char16_t(u'0' + row / 10);
        k[5] = char16_t(u'0' + row % 10);
        k[11] = char16_t(u'0' + col / 100);
        k[12] = char16_t(u'0' + col / 10 % 10);
        k[13] = char16_t(u'0' + col % 10);
        return QString(reinterpret_cast<const QChar*>(k), 14);
    }
    // The widths are minimums, so a larger number lengthens the key: column 1000 gives "Row 05 Col
    // 1000".
    return QStringLiteral("Row %1 Col %2").arg(row, 2, 10, QLatin1Char('0')).arg(col, 3, 10, QLatin1Char('0'));
}

std::shared_ptr<clsRefElement> colRefElements::Add(const clsRefElement& values, const QString& key)
{
    auto e = std::make_shared<clsRefElement>(values);
    // With an empty key the element keeps the key that came with its values.
    if (!key.isEmpty())
        e->key = key;
    return addItem(std::move(e), key);
}

colRefElements colRefElements::Clone() const
{
    colRefElements copy;
    for (const auto& e : *this)
        copy.Add(*e, e->key);
    return copy;
}

QString RefScreen_Key(int cols, int rows, int page)
{
    return QStringLiteral("DEVICE") + QString::number(cols) + QLatin1Char('X') + QString::number(rows)
           + QStringLiteral("PAGE") + QString::number(page);
}

std::shared_ptr<clsRefScreen> colRefScreens::Add(const clsRefScreen& values, const QString& key)
{
    return addItem(std::make_shared<clsRefScreen>(values), key);
}

colRefScreens colRefScreens::Clone() const
{
    colRefScreens copy;
    for (const auto& page : *this) {
        clsRefScreen p = *page;
        // Copying the page copies only pointers to its elements; without this, edits to the clone
        // would change the source.
        p.screenElements = page->screenElements.Clone();
        copy.Add(p, RefScreen_Key(p.screenDeviceCols, p.screenDeviceRows, p.screenPage));
    }
    return copy;
}

namespace {

// Pages of one device size (keys equal up to and including "PAGE") by page number; different
// sizes by the key text.
bool pageKeyBefore(const QString& a, const QString& b)
{
    const qsizetype pa = a.indexOf(QLatin1String("PAGE"));
    const qsizetype pb = b.indexOf(QLatin1String("PAGE"));
    // The page number is compared as a number: DEVICE20X16PAGE2 comes before DEVICE20X16PAGE10,
    // which text order would reverse.
    if (pa >= 0 && pa == pb && QStringView(a).left(pa) == QStringView(b).left(pb))
        return a.mid(pa + 4).toLongLong() < b.mid(pb + 4).toLongLong();
    return QString::compare(a, b, Qt::CaseSensitive) < 0;
}

} // namespace

QStringList colRefScreens::getSorted() const
{
    QStringList keys;
    for (int i = 1; i <= Count(); ++i)
        keys << keyAt(i);
    if (keys.isEmpty())
        return QStringList{QString()};
    // Stable: equal keys keep their order, as the insertion the file writer relies on does.
    std::stable_sort(keys.begin(), keys.end(), pageKeyBefore);
    return keys;
}

std::shared_ptr<clsRecoScreen> colRecoScreens::Add(const clsRecoScreen& values, const QString& key)
{
    return addItem(std::make_shared<clsRecoScreen>(values), key);
}

colRecoScreens colRecoScreens::Clone() const
{
    colRecoScreens copy;
    for (const auto& s : *this) {
        clsRecoScreen c = *s;
        // Every collection of the screen needs its own line here, or the copy shares its items
        // with the source.
        c.strings = s->strings.Clone();
        c.variables = s->variables.Clone();
        c.hostAPIs = s->hostAPIs.Clone();
        c.autoresponses = s->autoresponses.Clone();
        c.inputModifiers = s->inputModifiers.Clone();
        c.reformatScreens = s->reformatScreens.Clone();
        copy.Add(c, c.id);
    }
    return copy;
}

} // namespace qv::admin

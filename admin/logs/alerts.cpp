/*
 * Turns the raw bytes of an alerts log into keyed records and supplies the colour, icon and text
 * used to show them. readAlerts decodes the whole log once and walks it with a FieldReader, whose
 * single position moves forward through fields, line ends and description lines. The display
 * helpers work on the level and record alone and keep no state.
 */
#include "admin/logs/alerts.h"

#include "platform/text/ansi.h"

namespace qv::admin {

namespace {

// A reader over the log's text that takes comma-separated fields the way the log's writer
// meant them to be read.
class FieldReader {
public:
    explicit FieldReader(const QString& text) : t(text) {}

    bool atEnd() const { return i >= t.size(); }

    // One field; lineEnded tells whether it was the last of its line.
    QString field(bool& lineEnded)
    {
        // Leading blanks go first so that a quote after a comma and a space still opens a quoted
        // field: in a, "b,c" the second field is b,c.
        while (i < t.size() && (t.at(i) == QLatin1Char(' ') || t.at(i) == QLatin1Char('\t')))
            ++i;
        QString value;
        if (i < t.size() && t.at(i) == QLatin1Char('"')) {
            // Without a closing quote the rest of the log becomes the field, line ends included.
            const qsizetype close = t.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype end = close < 0 ? t.size() : close;
            value = t.mid(i + 1, end - i - 1);
            i = close < 0 ? t.size() : close + 1;
            // Whatever follows the closing quote up to the separator is not part of the field.
            while (i < t.size() && t.at(i) != QLatin1Char(',') && !isLineEnd(t.at(i)))
                ++i;
        } else {
            const qsizetype start = i;
            while (i < t.size() && t.at(i) != QLatin1Char(',') && !isLineEnd(t.at(i)))
                ++i;
            value = t.mid(start, i - start).trimmed();
        }
        // The end of the text counts as a line end too; only a comma says that more fields follow
        // on this line.
        lineEnded = true;
        if (i < t.size() && t.at(i) == QLatin1Char(',')) {
            ++i;
            lineEnded = false;
        } else {
            skipLineEnd();
        }
        return value;
    }

    QString line()
    {
        const qsizetype start = i;
        while (i < t.size() && !isLineEnd(t.at(i)))
            ++i;
        const QString value = t.mid(start, i - start);
        skipLineEnd();
        return value;
    }

    // Blank lines between records hold no field.
    void skipBlankLines()
    {
        while (i < t.size() && isLineEnd(t.at(i)))
            skipLineEnd();
    }

private:
    static bool isLineEnd(QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); }
    // Takes CR, LF or the pair CR LF as one line end, so a CR LF file does not show an empty line
    // after each record.
    void skipLineEnd()
    {
        if (i < t.size() && t.at(i) == QLatin1Char('\r'))
            ++i;
        if (i < t.size() && t.at(i) == QLatin1Char('\n'))
            ++i;
    }

    // Only a reference: the text must outlive the reader, as the local in readAlerts does.
    const QString& t;
    qsizetype i = 0;
};

} // namespace

// Five digits is a minimum width: 7 gives ALERT-00007, while 123456 keeps all six digits.
QString alertKey(int number)
{
    return QStringLiteral("ALERT-%1").arg(number, 5, 10, QLatin1Char('0'));
}

colAlerts readAlerts(const QByteArray& log)
{
    colAlerts alerts;
    const QString text = text::fromAnsi(log);
    FieldReader r(text);
    int count = 0;
    for (;;) {
        r.skipBlankLines();
        if (r.atEnd())
            break;
        QString fields[3];
        int n = 0;
        while (n < 3 && !r.atEnd()) {
            bool lineEnded = false;
            fields[n++] = r.field(lineEnded);
            // After the third field blank lines are kept, because the next line is the description
            // even when it is empty.
            if (lineEnded && n < 3)
                r.skipBlankLines();
        }
        if (n < 3)
            break;   // a record cut off by the end of the log
        // Reading starts where the third field stopped: on the next line after a line end, or on
        // the rest of the same line after a comma.
        QString description = r.line();
        // For example "abcdefgh" has 8 characters, so mid(2, 5) leaves "cdefg"; "abc" stays whole.
        if (description.size() > 3)
            description = description.mid(2, description.size() - 3);
        auto alert = std::make_shared<clsAlert>();
        alert->alertDateTime = fields[0];
        alert->alertLevel = fields[1];
        alert->alertMessage = fields[2];
        alert->alertDescription = description;
        alerts.addItem(alert, alertKey(++count));
    }
    return alerts;
}

Rgb alertLevelColor(const QString& level)
{
    if (level == QLatin1String("information"))
        return {0, 235, 0};
    if (level == QLatin1String("warning"))
        return {235, 235, 0};
    if (level == QLatin1String("critical"))
        return {235, 0, 0};
    // An unknown level, or one in other letter case, is shown black; alertLevelIcon gives it the
    // information icon.
    return {0, 0, 0};
}

AlertIcon alertLevelIcon(const QString& level)
{
    if (level == QLatin1String("warning"))
        return AlertIcon::Exclamation;
    if (level == QLatin1String("critical"))
        return AlertIcon::Critical;
    return AlertIcon::Information;
}

QString alertDetails(const clsAlert& alert)
{
    const QString gap = QStringLiteral("\r\n\r\n");
    return alert.alertDateTime + gap + alert.alertMessage + gap + alert.alertDescription;
}

} // namespace qv::admin

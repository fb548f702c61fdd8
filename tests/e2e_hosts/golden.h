#pragma once
// Golden files written by hand for several server builds at once: lines are joined without their
// indentation, and "{>N|...}" holds text that a server above build N gets (nested freely).

#include <QByteArray>
#include <QFile>
#include <QString>

namespace qv::admin::test {

inline QString expandGolden(const QString& text, int build)
{
    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(QStringLiteral("{>"), i);
        if (open < 0) {
            out += text.mid(i);
            break;
        }
        out += text.mid(i, open - i);
        const qsizetype bar = text.indexOf(QLatin1Char('|'), open);
        const int gate = text.mid(open + 2, bar - open - 2).toInt();
        int depth = 1;
        qsizetype close = bar + 1;
        for (; close < text.size() && depth > 0; ++close) {
            if (text.at(close) == u'{')
                ++depth;
            else if (text.at(close) == u'}')
                --depth;
        }
        if (build > gate)
            out += expandGolden(text.mid(bar + 1, close - 1 - bar - 1), build);
        i = close;
    }
    return out;
}

// The file as the writer saves it for build: declaration, the joined lines, a line feed.
inline QByteArray goldenFile(const QString& path, int build)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString joined;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
        joined += line.trimmed();
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + expandGolden(joined, build).toUtf8() + "\n";
}

} // namespace qv::admin::test

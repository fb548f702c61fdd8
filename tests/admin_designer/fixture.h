#pragma once
// A small host screen and page for the designer's model tests: a 24 x 80 host whose row 5 holds
// "  TOTAL  " at column 10, with a host input field at row 3, columns 11-20, and a page of
// 16 x 20 cells (or any size) whose variables come from a plain list.

#include "admin/designer/layers.h"

#include <gtest/gtest.h>

namespace qv::admin::test {

struct DesignFixture {
    HostScreen host;
    DesignPage page;
    colRecoVars variables;

    explicit DesignFixture(int pageRows = 16, int pageCols = 20, const QString& emulation = QStringLiteral("5250"))
    {
        host.rows = 24;
        host.cols = 80;
        host.text = QString(24 * 80, QLatin1Char(' '));
        host.colour = QString(24 * 80, QChar(char16_t(0x02)));   // green on black
        host.attributes = QString(24 * 80, QChar(char16_t(0)));
        host.text.replace(4 * 80 + 9, 9, QStringLiteral("  TOTAL  "));
        host.text.replace(2 * 80 + 10, 10, QStringLiteral("ORDER12345"));
        host.inputFields = {{2 * 80 + 10, 2 * 80 + 19}};
        page.page = std::make_shared<clsRefScreen>();
        page.rows = pageRows;
        page.cols = pageCols;
        page.emulation = emulation;
        page.serverBuild = 160;
        page.variableByName = [this](const QString& id) { return variables.Item(id); };
        page.ownVariable = [this](const QString& id) { return bool(variables.Item(id)); };
    }

    std::shared_ptr<clsRefElement> add(const clsRefElement& e)
    {
        return page.page->screenElements.Add(e, RefElement_Key(e.elementRow, e.elementCol));
    }
    void addVariable(const QString& id, int row, int col, int length)
    {
        clsRecoVar v;
        v.variableID = id;
        v.variableRow = qint16(row);
        v.variableCol = qint16(col);
        v.variableLength = qint16(length);
        variables.Add(v, id);
    }
    void layout() { ScreenReco_Design_LoadReformatMap(page, host); }
};

inline clsRefElement constant(int row, int col, const QString& text, const QString& fore = QStringLiteral("green"),
                              const QString& back = QStringLiteral("black"))
{
    clsRefElement e;
    e.elementType = QStringLiteral("constant");
    e.elementRow = qint16(row);
    e.elementCol = qint16(col);
    e.elementValue = text;
    e.elementForeGround = fore;
    e.elementBackGround = back;
    e.elementAttributes = QStringLiteral("0000");
    return e;
}

inline clsRefElement element(const char* type, int row, int col)
{
    clsRefElement e;
    e.elementType = QString::fromLatin1(type);
    e.elementRow = qint16(row);
    e.elementCol = qint16(col);
    e.elementForeGround = QStringLiteral("green");
    e.elementBackGround = QStringLiteral("black");
    e.elementAttributes = QStringLiteral("0000");
    return e;
}

inline int code(const QString& layer, int position)   // 1-based, as the layers count
{
    return layer.at(position - 1).unicode();
}

} // namespace qv::admin::test

#pragma once
// The recognition screens of one host entry: what a screen must show to be recognised, the
// variables read from it, the host APIs and auto-responses run on it, the input modifiers applied
// to its fields, and its reformatted pages per device size. Every dialog edits a deep copy
// (Clone) and hands it back.
//
// Collections hold their items by shared pointer; an item's element collections are held by
// value, so they always exist. Add builds the item from the fields of a value, appends it under a
// key (none when empty) and answers it; a key already present fails (nullptr) and the caller
// decides. Keys compare case-insensitively.

#include "admin/core/keyedcollection.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>

namespace qv::admin {

class clsRecoString {
public:
    qint16 stringRow = 0;
    qint16 stringCol = 0;
    bool stringCaseSensitive = false;
    bool stringNotMatch = false;
    QString stringValue;   // "blank(" n ")" stands for n blanks
    QString stringKey;     // the item's own key

    bool operator==(const clsRecoString&) const = default;
};

// The host cells a recognition string covers: n for "blank(" n ")", else its length.
int RecoString_Cells(const QString& value);

class clsRecoVar {
public:
    QString variableID;    // the key; an id ending with "$" is shared by every screen of the host
    qint16 variableRow = 0;
    qint16 variableCol = 0;
    qint16 variableLength = 0;
    QString variableCursorRow = QStringLiteral("0");
    QString variableCursorCol = QStringLiteral("0");
    QString staticValue;

    bool operator==(const clsRecoVar&) const = default;
};

class clsRecoHostAPI {
public:
    qint16 screenIndex = 0;    // 1-based order of processing
    qint16 apiNumber = 0;
    QString screenInstance;
    QString apiCursorRow = QStringLiteral("0");
    QString apiCursorCol = QStringLiteral("0");
    QString apiData;
    bool onlyFullScreen = false;
    QString transitionScreenID = QStringLiteral("*ANY");
    QString inactiveExtras;
    QString hostAPIKey;

    bool operator==(const clsRecoHostAPI&) const = default;
};

class clsRecoAutoRsp {
public:
    qint16 screenIndex = 0;
    QString screenInstance;
    QString responseCursorRow = QStringLiteral("0");
    QString responseCursorCol = QStringLiteral("0");
    QString responseScript;
    bool onlyFullScreen = false;
    QString transitionScreenID = QStringLiteral("*ANY");
    QString responseKey;

    bool operator==(const clsRecoAutoRsp&) const = default;
};

class clsRecoInpMod {
public:
    QString modifierType;   // allowed_input, case_modifier, key_translation, scan_prefix, ...
    QString modifierData;
    QString modifierCursorRow = QStringLiteral("0");
    QString modifierCursorCol = QStringLiteral("0");
    QString modifierKey;

    bool operator==(const clsRecoInpMod&) const = default;
};

class clsRefElement {
public:
    QString elementType;    // constant, variable, input, copy, guilabel, guiimage, guibutton, guibackgroundimage
    qint16 elementRow = 0;
    qint16 elementCol = 0;
    QString elementForeGround;
    QString elementBackGround;
    QString elementValue;
    qint16 elementHeight = 0;
    qint16 elementWidth = 0;
    qint16 elementHostCol = 0;
    qint16 elementHostRow = 0;
    qint16 elementLength = 0;
    QString elementAttributes;
    QString elementScript;
    QString elementInputFormat;
    bool elementInputAutoEnter = false;
    bool elementInitialCursorPos = false;
    bool elementIsGUI = false;
    QString key;

    bool operator==(const clsRefElement&) const = default;
};

// Strings, host APIs, auto-responses and input modifiers are keyed "KEY" + a number; Clone
// renumbers them 1 to Count in order and the item's own key follows.
template <typename T, QString T::*OwnKey>
class colNumbered : public KeyedCollection<T> {
public:
    std::shared_ptr<T> Add(const T& values, const QString& key)
    {
        auto item = std::make_shared<T>(values);
        if (!key.isEmpty())
            (*item).*OwnKey = key;
        return this->addItem(std::move(item), key);
    }
    colNumbered Clone() const
    {
        colNumbered copy;
        int n = 0;
        for (const auto& item : *this)
            copy.Add(*item, QStringLiteral("KEY") + QString::number(++n));
        return copy;
    }
};

using colRecoStrings = colNumbered<clsRecoString, &clsRecoString::stringKey>;
using colRecoAPIs = colNumbered<clsRecoHostAPI, &clsRecoHostAPI::hostAPIKey>;
using colRecoAutoRsp = colNumbered<clsRecoAutoRsp, &clsRecoAutoRsp::responseKey>;
using colRecoInpMods = colNumbered<clsRecoInpMod, &clsRecoInpMod::modifierKey>;

class colRecoVars : public KeyedCollection<clsRecoVar> {
public:
    std::shared_ptr<clsRecoVar> Add(const clsRecoVar& values, const QString& key);
    colRecoVars Clone() const;   // keyed by variableID
};

// "Row " + row as two digits + " Col " + column as three digits ("Row 05 Col 012").
QString RefElement_Key(int row, int col);

class colRefElements : public KeyedCollection<clsRefElement> {
public:
    std::shared_ptr<clsRefElement> Add(const clsRefElement& values, const QString& key);
    colRefElements Clone() const;   // keyed by each element's own key
};

// A collection added here joins Hosts_Snapshot.
class clsRefScreen {
public:
    colRefElements screenElements;
    qint16 screenDeviceCols = 0;
    qint16 screenDeviceRows = 0;
    QString screenBackground = QStringLiteral("black");
    qint16 screenPage = 0;
    QString screenDescription;

    bool operator==(const clsRefScreen&) const = default;
};

// "DEVICE" + cols + "X" + rows + "PAGE" + page (page 1 of a 20-column, 16-row device:
// DEVICE20X16PAGE1).
QString RefScreen_Key(int cols, int rows, int page);

class colRefScreens : public KeyedCollection<clsRefScreen> {
public:
    std::shared_ptr<clsRefScreen> Add(const clsRefScreen& values, const QString& key);
    colRefScreens Clone() const;   // key rebuilt from each page's size and number
    // The page keys, pages of one size by page number, sizes by key text; an empty collection
    // gives one empty entry.
    QStringList getSorted() const;
};

// A collection added here joins Hosts_Snapshot.
class clsRecoScreen {
public:
    qint16 screenIndex = 0;
    QString id;
    bool screenEnabled = false;
    bool screenShow = true;
    QString showInstance = QStringLiteral("*ALL");
    bool allowDups = false;
    qint16 cursor_row = 0;
    QString cursor_col = QStringLiteral("0");
    qint16 event_start_pos = 0;
    bool upscaleEnabled = false;
    bool upscaleFullScreen = false;
    qint16 viewportLockedRow = 0;
    qint16 viewportLockedCol = 0;
    qint32 inactivityTimeout = 0;
    colRecoStrings strings;
    colRecoVars variables;
    colRecoAPIs hostAPIs;
    colRecoAutoRsp autoresponses;
    colRecoInpMods inputModifiers;
    colRefScreens reformatScreens;
    QString mapFile;

    bool operator==(const clsRecoScreen&) const = default;
};

class colRecoScreens : public KeyedCollection<clsRecoScreen> {
public:
    std::shared_ptr<clsRecoScreen> Add(const clsRecoScreen& values, const QString& key);
    // New screens with every element collection cloned; keyed by id.
    colRecoScreens Clone() const;
};

} // namespace qv::admin

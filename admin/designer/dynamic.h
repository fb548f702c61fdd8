#pragma once
// Dynamic content: a first layout of a page generated from the host screen: a title from the
// host's first row, a graphical button for every place the host's tap spots are found, and an
// input field for every input field of the host screen (the map's fields on 5250 and 3270 hosts,
// runs of underscores, asterisks, underlined or reverse cells on the others). On a page narrower
// or shorter than the host the buttons and fields are moved to the left edge or stacked.

#include "admin/designer/layers.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>

namespace qv::admin {

class clsSpot;

// One row of the option window ("config_load_dynamic").
struct DynamicOption {
    QString key;
    QString text;
    bool checked = false;
    bool red = false;   // cannot be checked
    bool operator==(const DynamicOption&) const = default;
};
// The rows offered for a host of that emulation with its graphical settings ("tapspots",
// "fields5250", "fieldsVT"); hasSpots: the host's tap-spot collection has spots.
QList<DynamicOption> Design_DynamicOptions(const QString& emulation, const QHash<QString, QString>& settings,
                                           bool hasSpots);

// The title the host's first row gives (empty: none).
QString Design_ScreenTitle(const QString& firstRow);

// The relocation state the generators read and advance.
struct DynamicState {
    bool narrow = false;   // designCols < hostCols
    bool shortPage = false;   // designRows < hostRows
    int nextRow = 1;
    int nextCol = 1;
};
DynamicState Design_DynamicState(const DesignPage& page, const HostScreen& host);

// Each generator adds its elements to page.page and the input ranges to page.inputFields.
// The title: a constant on row 1; false when the first row gives none.
bool Design_AddScreenTitle(DesignPage& page, const HostScreen& host);
void ScreenReco_Design_LoadDynamicContentFields5250(DesignPage& page, const HostScreen& host, DynamicState& s);
// kind: "underscore", "underline", "asterisk" or "reverse". A run that reaches the row's last
// column is closed there and becomes a field too.
void ScreenReco_Design_LoadDynamicContentFieldsVT(DesignPage& page, const HostScreen& host, DynamicState& s,
                                                  const QString& kind);
// The tap-spot buttons; tips gets each button's tool tip by element key. Returns the text of an
// error that stopped the buttons (those placed before stay), empty when none.
QString ScreenReco_Design_LoadDynamicContentTapSpots(DesignPage& page, const HostScreen& host, DynamicState& s,
                                                     const QList<std::shared_ptr<clsSpot>>& spots,
                                                     QHash<QString, QString>* tips = nullptr);

// The whole process for the joined option texts, after the page was emptied: title, relocation
// state, buttons, fields. error as the tap-spot generator gives it.
struct DynamicResult {
    QString buttonsError;
    bool relocated = false;   // the page is smaller and buttons or fields were asked for
};
DynamicResult Design_LoadDynamicContent(DesignPage& page, const HostScreen& host, const QString& selection,
                                        const QList<std::shared_ptr<clsSpot>>& spots,
                                        QHash<QString, QString>* tips = nullptr);

} // namespace qv::admin

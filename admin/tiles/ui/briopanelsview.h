#pragma once
// The tile collections of the current server in the main window's list ("briopanels"), with Add,
// Design, Copy, Paste, Delete and Import; the designer's collection check and export.

#include "admin/tiles/tilemodel.h"

#include <QString>

#include <memory>

namespace qv::admin {

void BrioPanels_Configure();
void BrioPanels_ListSetup();
void BrioPanels_ListLoad();
// A new collection (source null) or one with the settings and pages of source (a paste), opened in
// the designer with the lowest free id and an empty name.
void BrioPanels_Add(const std::shared_ptr<clsTileCol>& source);
// The selected collection in the designer.
void BrioPanels_Design();
// The selected collection into copiedTileCol (no id, no key).
void BrioPanels_Copy();
// The selected collection removed from the file after the question.
void BrioPanels_Delete();
// A collection from an export file, added under a new id.
void BrioPanels_Import();
// Save Changes' check of the collection: false after telling why (nameField: the designer's name).
bool BrioPanels_Validate(const QString& nameField);
// thisTileCol into a file the user chooses.
void BrioPanels_Export();

// The cells of a collection's row: id, name, rows, columns, pages.
QStringList BrioPanels_RowCells(const clsTileCol& collection);

} // namespace qv::admin

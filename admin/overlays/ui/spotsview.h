#pragma once
// The Tap Spot Collections view of the main window: the collections of the current server's
// tapspots.xml with Add, Edit, Copy, Paste, Delete and Import, and the export the editor starts.

namespace qv::admin {

class FrmSpots;

void Spots_Configure();
// The paste buffer holds a collection.
bool Spots_HasCopy();
void Spots_Collections_ListSetup();
void Spots_Collections_ListLoad();
void Spots_Collection_Add();
void Spots_Collection_Update();
void Spots_Collection_Copy();
void Spots_Collection_Paste();
void Spots_Collection_Delete();
void Spots_Collection_Import();
// Writes the open collection to a file the user chooses.
void Spots_Collection_Export(FrmSpots& editor);

} // namespace qv::admin

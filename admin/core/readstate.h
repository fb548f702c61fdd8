#pragma once
// Whether a server file was read completely. A file that was not (its fetch was cut or failed,
// it did not parse, a faulty element stopped the load, its root was another element) is never
// written back whole: the parts that were not read would be lost on the server.
//
// One state per server (its key: address and port; server below is that key) and file name. A
// file never fetched counts as not read, so a file of a server chosen later, or of a server whose
// address or port changed, has to be read first.
//
// The fetch: ReadStarted when a new copy comes down (not read until its reader has been through
// it), CopyCurrent when the local copy already equals the server's (the last read of that copy
// still holds), ReadFailed when the transfer failed. The reader: ReadComplete after a complete
// load of a fetched copy (it cannot undo a failed fetch: reading an older local copy to the end
// says nothing of the server's file), else ReadFailed with the fault. Writers of a whole file:
// MayWrite before anything is written.

#include <QString>

namespace qv::xml {
struct ParseError;
}

namespace qv::admin {

void ServerFile_ReadStarted(const QString& server, const QString& name);
void ServerFile_CopyCurrent(const QString& server, const QString& name);
void ServerFile_ReadComplete(const QString& server, const QString& name);
void ServerFile_ReadFailed(const QString& server, const QString& name, const QString& fault);
// Empty when the file was read completely, else what went wrong.
QString ServerFile_ReadFault(const QString& server, const QString& name);
// True while a fetch has begun the file's state and no reader has been through it yet (also after
// a fetch that found no such file on the server: nothing there is lost by writing one).
bool ServerFile_ReadPending(const QString& server, const QString& name);
// True when the file was read completely; else tells the user which file and why it is not
// written (exclamation icon, titled title) and answers false.
bool ServerFile_MayWrite(const QString& server, const QString& name, const QString& title);
// Forgets every state (tests).
void ServerFile_ForgetReads();

// The same for the current server.
void ServerFile_ReadStarted(const QString& name);
void ServerFile_ReadComplete(const QString& name);
void ServerFile_ReadFailed(const QString& name, const QString& fault);
bool ServerFile_MayWrite(const QString& name, const QString& title);

// Fault texts, each completing "... was not read completely: ".
QString ReadFault_Fetch(const QString& reason);                       // fetch cut or failed
QString ReadFault_Parse(const xml::ParseError& e);                    // not well-formed
QString ReadFault_Root(const QString& found, const QString& expected);   // another root element
QString ReadFault_Element(const QString& what);                       // a faulty element stopped the load

} // namespace qv::admin

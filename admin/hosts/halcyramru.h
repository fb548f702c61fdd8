#pragma once
// The recently-used company, system and event names of the web-service host APIs, newest first,
// kept in the administrator's INI file (sections HALCYRA_COMPANIES, HALCYRA_SYSTEMS and
// HALCYRA_EVENTS, keys "companies1".."companies100" and so on). A list may grow past 100 names
// while the administrator runs; only the first 100 are stored.

#include <QStringList>

namespace qv::admin {

extern QStringList mruCompanies;
extern QStringList mruSystems;
extern QStringList mruEvents;

// Reads the three lists, each up to its first missing or empty key; a name equal (ignoring case)
// to one already read is skipped.
void mHalcyraApi_mruLoad();

// Removes every entry equal to the trimmed name (ignoring case); unless removeOnly, puts the name
// first; then rewrites the list's section.
void mHalcyraApi_mruAddCompany(const QString& name, bool removeOnly = false);
void mHalcyraApi_mruAddSystem(const QString& name, bool removeOnly = false);
void mHalcyraApi_mruAddEvent(const QString& name, bool removeOnly = false);

} // namespace qv::admin

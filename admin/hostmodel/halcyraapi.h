#pragma once
// The action string of a web-service Host API: a recognition host API element of number 12 whose
// data names one API of the definitions by category, action and key parameter, followed by the
// values of that API's parameters:
//   "[broadcast]," category "," action "," keyName "=" keyValue { ";" name "=" value }
// Values other than the definitions' own are escaped (",", ";", "=" as "[hex 2C]", "[hex 3B]",
// "[hex 3D]"). The element's inactiveExtras holds the switched-off optional values as
// name "=" escaped value pairs joined by ";".

#include "admin/hostmodel/halcyradefs.h"
#include "admin/hostmodel/hostmodel.h"
#include "admin/hostmodel/recomodel.h"

#include <QString>

#include <memory>

namespace qv::admin {

// The working state of the one web-service Host API being edited.
extern std::shared_ptr<clsHalcyraApi> thisHalcyraApi;
extern colValues apiValues;           // switched-on values, unescaped, keyed by name
extern colValues inactiveApiValues;   // switched-off optional values, unescaped

QString mHalcyraApi_Encode_Special_Characters(const QString& value);
QString mHalcyraApi_Decode_Special_Characters(const QString& value);

// The action string of thisHalcyraApi with the values of apiValues.
QString mHalcyraApi_BuildAPIString();

// The description of the loaded definition that data calls, "" when data is no action string of
// one.
QString mHalcyraApi_IsHalcyraApi(const QString& data);

// The value of the first entry named name (exact) in apiValues, else (withInactive) in
// inactiveApiValues, else "".
QString mHalcyraApi_GetAPIValueByName(const QString& name, bool withInactive);

// Whether name is none of thisHalcyraApi's parameter names (the key parameter aside). With
// messages, an existing name is reported ("Extra Parameter Already Exists").
bool mHalcyraApi_IsUserExtra(const QString& name, bool messages);

// inactiveApiValues as text, and such a text (also a nested user parameter list) as values. A
// repeated name is reported (titled "mHalcyraApi_InactiveExtrasLoad"); the entries before it stay.
QString mHalcyraApi_InactiveExtrasSave();
colValues mHalcyraApi_InactiveExtrasLoad(const QString& text);

// Opens a stored element into the working state (the first half of update and paste). False
// after telling why: "Invalid Halcyra API Structure.", "Could not find this API in the Halcyra
// Definition." (title "Selection Error"), or a repeated parameter (error box titled operation).
bool mHalcyraApi_Open(const clsRecoHostAPI& element, const QString& operation);

} // namespace qv::admin

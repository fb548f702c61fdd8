#pragma once
// Deferred commands of the main window. A menu or pop-up entry never works inside its click: it
// stores a verb in the main window's popMode and starts the one-shot timer tmrPopup; when the
// timer fires the menu has closed, and Popup_Dispatch runs the command chosen by the verb and
// currentView. Verbs are exact, case-sensitive texts.

#include <QString>

#include <functional>

class QWidget;

namespace qv::admin {

// What the dispatch reads of the main window when the timer fires.
struct DispatchContext {
    bool hasSelection = false;     // the main list has a selected row
    QString selectedText;          // that row's text (first column)
    QString selectedColumn4;       // that row's fourth column
    QWidget* owner = nullptr;      // the main window, handed to procedures that open windows
    // Scrolls the selected row into view.
    std::function<void()> ensureVisible;
};

// Runs the command of verb in view; a pair the tables do not hold does nothing. Answers whether a
// command was found. Every command is a direct call of a subsystem's entry point.
bool Popup_Dispatch(const QString& view, const QString& verb, const DispatchContext& context);

} // namespace qv::admin

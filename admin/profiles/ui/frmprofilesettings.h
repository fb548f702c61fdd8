#pragma once
// The profile editor: the header (name, symbology, delimiter, line spacing) and the ordered
// entries of one profile, with the entry commands, moves, Save, Print and Print Preview. The
// profile commands prepare it and show it modally.

#include "admin/core/ui/guardeddialog.h"

#include <QString>

class QComboBox;
class QLineEdit;
class QMenu;
class QAction;
class QMenuBar;
class QTimer;

namespace qv::ui {
class ListView;
}

namespace qv::admin {

class FrmProfileSettings : public GuardedDialog {
public:
    explicit FrmProfileSettings(QWidget* parent = nullptr);
    ~FrmProfileSettings() override;

    bool ChangesMade = false;
    QString profileDelimiter = QStringLiteral("!");
    qint16 profileLineSpacing = 300;
    // The symbology the profile was stored with, kept when it is none of the five and none is chosen.
    QString storedSymbology;

    QLineEdit* txtProfileName = nullptr;
    QComboBox* lbSymbology = nullptr;
    ui::ListView* lvSettings = nullptr;
    QMenuBar* menuBar = nullptr;
    QMenu* mnuFile = nullptr;
    QAction* mnuSave = nullptr;
    QAction* mnuSaveSeparator = nullptr;
    QAction* mnuPrint = nullptr;
    QAction* mnuPreview = nullptr;
    QMenu* mnuSettings = nullptr;
    QAction* mnuSettingsAction = nullptr;
    QAction* mnuSettingsSeparator = nullptr;
    QMenu* popEditor = nullptr;
    QAction* popEditorAction = nullptr;
    QAction* popAdd = nullptr;
    QAction* popAddPostConfig = nullptr;
    QAction* popEdit = nullptr;
    QAction* popDelete = nullptr;
    QAction* popMoveUp = nullptr;
    QAction* popMoveDown = nullptr;
    QAction* popSearchSeparator = nullptr;
    QAction* popSearch = nullptr;

    // The kind on show ("marrowset" or "marrowcall"), from currentView when prepared.
    QString kind() const;
    // Editing allowed: entry menu, Settings submenu and Save shown.
    void setEditable(bool on);
    bool editable() const { return editable_; }

    void Marrowset_Profile_ListSetup();
    void Marrowset_Profile_ListLoad();
    bool Marrowset_Profile_Validate();
    // The chosen symbology's display name; the stored one when none is chosen.
    QString symbologyName() const;

    // Commands (public so that tests drive them as the user would).
    void saveClick();
    void exitClick();
    void delimiterClick();
    void lineSpacingClick();
    void printClick(bool direct);
    void enableEntryMenu();
    void runCommand(const QString& verb);   // the deferred entry command
    void moveUp();
    void moveDown();
    // A row dragged from position from (0-based) dropped on the row at to (-1: none).
    void dropRow(int from, int to);
    void rowDoubleClicked();

protected:
    void cancelCommand() override { exitClick(); }

private:
    void moveRow(int from, int to);
    void renumber();
    bool mayCommit() const;
    bool saveNow();
    QString pendingCommand_;
    QTimer* tmrPopup_ = nullptr;
    bool editable_ = true;
    bool unloaded_ = false;
    void unload();
};

} // namespace qv::admin

#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace qv::os {

// Opens a file or URL with the desktop's handler (xdg-open), passed as one argument, never
// through a shell. false when the opener could not be started.
bool shellOpen(const QString& fileOrUrl);

// Opens a file, folder or address with the desktop's handler (xdg-open, the target one argument,
// never through a shell) and says what is missing when no program can open it: failed gets a
// sentence naming it (xdg-open not installed, or no program on this desktop for the target).
// xdg-open's own verdict comes from the event loop once it has looked, so failed may run later;
// while the handler it starts keeps running, nothing is reported.
void desktopOpen(const QString& target, std::function<void(const QString& missing)> failed);

// Shows a file selected in the desktop's file manager (org.freedesktop.FileManager1 on the
// session bus); without such a file manager the file's folder goes to desktopOpen, failed as
// there.
void showInFileManager(const QString& file, std::function<void(const QString& missing)> failed);

// Performs a verb on a file as the desktop's shell would, never through a command shell:
//  - "open" (or no verb): a program file (executable) is started with the parameters, split like
//    a command line (quotes group words); anything else (a document, a folder, an address) goes
//    to the desktop's handler, which takes no parameters;
//  - "explore": the folder goes to the desktop's handler;
//  - "edit": the document goes to the desktop's handler.
// workingFolder, when given, is the started program's current folder. false when nothing could
// be started or the verb is not one of these.
bool shellExecute(const QString& verb, const QString& file, const QString& parameters = {},
                  const QString& workingFolder = {});

// Starts a program with an argument list, never through a shell, and does not wait for it.
// false when it could not be started.
bool startProgram(const QString& program, const QStringList& arguments);
// Tests take the place of the start (and record what would run); unset restores it.
void setProgramStarter(std::function<bool(const QString& program, const QStringList& arguments)> starter);

}  // namespace qv::os

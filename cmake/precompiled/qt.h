// Headers precompiled once per Qt library or program instead of parsed in every source file.
// Each group is taken only when the target can see its module, so one header serves all targets.
// Keep it to headers that many sources use: an unused header here costs every source that loads it.
#pragma once

#if __has_include(<QString>)
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#endif

#if __has_include(<QWidget>)
#include <QApplication>
#include <QLabel>
#include <QWidget>
#endif

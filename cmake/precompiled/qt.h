// Qt headers parsed once and reused by every Qt library and program instead of parsed in each
// source file: the Core group for all of them (qv_pch_qt_core), the Widgets group too for those
// that link Qt Widgets (qv_pch_qt_widgets, which alone sees that module). Keep it to headers that
// many sources use: every source that reuses this loads all of it.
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

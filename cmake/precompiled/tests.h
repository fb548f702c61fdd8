// Headers precompiled once per test program: GoogleTest, the Qt headers of qt.h, and QTest where
// the program links Qt Test.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "qt.h"

#if __has_include(<QString>)
#include <QTemporaryDir>
#endif

#if __has_include(<QTest>)
#include <QTest>
#endif

// Headers parsed once and reused by the test programs: GoogleTest, and for the Qt ones the
// headers of qt.h with QTest (qv_pch_tests); the console client's program sees GoogleTest only.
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

/*
 * Registers a gtest environment during static initialization, so that including this header is
 * enough to have a QApplication before the first test builds a widget, and to have it deleted
 * after the last one.
 */
#pragma once
// One QApplication for the whole test program (gtest_main owns main()).

#include <QApplication>
#include <gtest/gtest.h>

namespace qvtest {

class QtAppEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (!QApplication::instance())
            app_ = new QApplication(argc_, argv_);
    }
    void TearDown() override
    {
        delete app_;
        app_ = nullptr;
    }

private:
    // QApplication keeps referring to argc and argv for its whole life, so these are static
    // members and not locals of SetUp.
    inline static int argc_ = 1;
    inline static char name_[] = "platform_ui_test";
    inline static char* argv_[] = {name_, nullptr};
    QApplication* app_ = nullptr;
};

inline ::testing::Environment* const qtAppEnv = ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);

}  // namespace qvtest

#pragma once
// One application object for a whole test run: QCoreApplication for socket and process tests,
// QApplication where widgets are made.

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <string>

namespace qv::test {

// Makes the application object on first use (it stays until the process ends).
template <class App>
App& application(const char* name)
{
    static std::string arg0(name);
    static int argc = 1;
    static char* argv[] = {arg0.data(), nullptr};
    if (!QCoreApplication::instance())
        new App(argc, argv);
    return *static_cast<App*>(QCoreApplication::instance());
}

// Makes the application object before the first test; for a namespace-scope initialiser.
template <class App>
const ::testing::Environment* addApplicationEnvironment(const char* name)
{
    class Environment : public ::testing::Environment {
    public:
        explicit Environment(const char* name) : name_(name) {}
        void SetUp() override { application<App>(name_); }

    private:
        const char* name_;
    };
    return ::testing::AddGlobalTestEnvironment(new Environment(name));
}

} // namespace qv::test

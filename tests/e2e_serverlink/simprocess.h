#pragma once
// The stand-in server with its data folder and journal in one temporary folder.

#include "tests/support/application.h"
#include "tests/support/simserver.h"

#include <QCoreApplication>
#include <QStringList>

inline QCoreApplication& testApp()
{
    return qv::test::application<QCoreApplication>("e2e_serverlink_test");
}

class SimProcess : public qv::test::SimServer {
public:
    explicit SimProcess(const QStringList& extraArgs = {})
    {
        testApp();
        start(extraArgs);
    }
};

// A fresh console per test and a way to see what it printed.
#pragma once
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <unistd.h>
#include "../support/testfiles.h"
#include "console.h"

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        OSD_Reset();
        // One log per process: CTest runs the cases of this program side by side.
        logpath = ::testing::TempDir() + "console_test_log." + std::to_string(getpid()) + ".txt";
    }
    void TearDown() override { OSD_OpenLog(nullptr); }

    // Everything the routine printed, as the log file received it.
    template <typename F> std::string printed(F &&run) {
        OSD_OpenLog(logpath.c_str());
        run();
        OSD_OpenLog(nullptr);
        return testfiles::readfile(logpath);
    }
    std::string logpath;
};

// In-process set-up for tests of the commands that draw: the headless backend, VGA
// graphics with the VGA window table, a trace of the test's own, and a working folder of
// the test's own as the current directory (the program opens its files there).
#pragma once

#include "platform/backend.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/trace.h"
#include "ui/layouts.h"
#include "ui/windows.h"

#include "support/kelmora_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

class ScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        old_cwd_ = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
        backend_ = make_headless_backend(HeadlessOptions{});
        set_backend(backend_.get());
        ASSERT_TRUE(trace_open(dir.file("trace.txt")));
        ASSERT_GE(REGISTERBGIDRIVER(EGAVGADRIVERPROC), 0);
        int16_t driver = VGA, mode = VGAHI;
        INITGRAPH(driver, mode, "");
        ASSERT_EQ(driver, VGA);
        INIT_WINDOWS_VGA();
    }
    void TearDown() override {
        trace_open("/dev/null"); // the folder and its trace go with the test
        std::filesystem::current_path(old_cwd_);
        set_backend(nullptr); // the backend goes with the test too
    }

    // Trace lines from event number FROM on.
    std::vector<std::string> trace_from(size_t from) const {
        trace_flush();
        std::ifstream in(dir.file("trace.txt"), std::ios::binary);
        std::vector<std::string> out;
        size_t n = 0;
        for (std::string line; std::getline(in, line); ++n)
            if (n >= from) out.push_back(line);
        return out;
    }
    size_t trace_size() const { return trace_from(0).size(); }

    TempDir dir;

  private:
    std::filesystem::path old_cwd_;
    std::unique_ptr<Backend> backend_;
};

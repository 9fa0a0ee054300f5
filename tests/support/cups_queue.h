// Helpers of the printing tests against the private CUPS server of scripts/cupsd.sh
// (CUPS_SERVER, KELMORA_CUPS_DIR and the queue variables it exports): shell commands,
// polling, capture queues of a test's own, and one writer at a time on the PDF queue.
#pragma once

#include "support/kelmora_run.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

inline std::string cups_env(const char *name) {
    const char *v = std::getenv(name);
    return v ? v : "";
}

// True when scripts/cupsd.sh set up a server for this run.
inline bool have_cups_server() {
    return !cups_env("CUPS_SERVER").empty() && !cups_env("KELMORA_CUPS_DIR").empty();
}

// Runs a shell command; returns its standard output, and its exit status in STATUS.
inline std::string sh(const std::string &command, int *status = nullptr) {
    std::string out;
    FILE *p = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (!p) return out;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    int rc = ::pclose(p);
    if (status) *status = rc;
    return out;
}

// Polls COND for up to 30 s: a guard against hanging, not a measure of speed.
template <class F> bool eventually(F cond) {
    for (int i = 0; i < 600; ++i) {
        if (cond()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return cond();
}

// A capture queue of the test's own, so that tests running side by side (and the ones
// that stop or reject their queue) never share one: every job lands in `out` unchanged.
class CaptureQueue {
  public:
    explicit CaptureQueue(const std::string &tag)
        : name_("kt-" + tag + "-" + std::to_string(::getpid())) {
        int rc = -1;
        sh("lpadmin -p " + name_ + " -E -v file://" + out() + " -P " +
               cups_env("KELMORA_CUPS_DIR") + "/capture.ppd",
           &rc);
        ok_ = rc == 0;
    }
    ~CaptureQueue() { sh("cancel -a " + name_ + "; lpadmin -x " + name_); }
    CaptureQueue(const CaptureQueue &) = delete;
    CaptureQueue &operator=(const CaptureQueue &) = delete;

    bool ok() const { return ok_; }
    const std::string &name() const { return name_; }
    std::string out() const { return dir_.file("out.prn"); }
    std::string captured() const { return dir_.read("out.prn"); }
    // Jobs of the queue, one line each: "not-completed", "completed" or "all".
    std::string jobs(const std::string &which) const {
        return sh("lpstat -W " + which + " -o " + name_);
    }

  private:
    TempDir dir_;
    std::string name_;
    bool ok_ = false;
};

// Holds one of the server's shared queues (the PDF queue, the default destination) for
// one test at a time: such a test finds its output as what is new there, which needs no
// other job meanwhile. Tests that print elsewhere use a CaptureQueue of their own.
class QueueLock {
  public:
    explicit QueueLock(const std::string &queue) {
        fd_ = ::open((cups_env("KELMORA_CUPS_DIR") + "/" + queue + ".lock").c_str(),
                     O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~QueueLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    QueueLock(const QueueLock &) = delete;
    QueueLock &operator=(const QueueLock &) = delete;

  private:
    int fd_ = -1;
};

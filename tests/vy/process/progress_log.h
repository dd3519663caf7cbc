// A progress callback for the tests that records what it is told: the titles of begun
// counters, the messages, the number of steps; it answers 0 on step stop_at (0: never).
#pragma once

#include <string>
#include <vector>

#include "vy/vy_progress.h"

class ProgressLog {
  public:
    explicit ProgressLog(int stop_at = 0) : stop_at_(stop_at) {
        log_ = this;
        vy_progress_callback_set(1, &callback);
    }
    ~ProgressLog() {
        vy_progress_callback_set(0, nullptr);
        log_ = nullptr;
    }
    ProgressLog(const ProgressLog &) = delete;
    ProgressLog &operator=(const ProgressLog &) = delete;

    std::vector<std::string> titles, messages;
    int steps = 0;

  private:
    static int callback(int, int, const char *text, int progress) {
        if (progress < 0) {
            log_->titles.push_back(text ? text : "");
            return 1;
        }
        if (progress > 1000) return 1;
        if (text) log_->messages.push_back(text);
        return ++log_->steps == log_->stop_at_ ? 0 : 1;
    }
    int stop_at_;
    static inline ProgressLog *log_ = nullptr;
};

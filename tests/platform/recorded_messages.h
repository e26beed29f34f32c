// Operator messages kept in a list instead of shown, for tests; installed while it lives.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/operator_messages.h"

namespace pa::test {

struct RecordedMessage {
    platform::MessageKind kind;
    std::string caption;
    std::string text;
};

class RecordedMessages : public platform::OperatorMessages {
  public:
    RecordedMessages() : scope_(*this) {}

    void show(platform::MessageKind kind, const std::string& caption,
              const std::string& text) override {
        std::lock_guard lock(mutex_);
        list_.push_back({kind, caption, text});
    }
    std::vector<RecordedMessage> list() const {
        std::lock_guard lock(mutex_);
        return list_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<RecordedMessage> list_;
    platform::ScopedOperatorMessages scope_;
};

}  // namespace pa::test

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

// A message of the large window: its text, font size and error sound.
struct RecordedLargeMessage {
    std::string text;
    int fontSize;
    bool errorSound;
};

class RecordedMessages : public platform::OperatorMessages {
  public:
    // scope_ is the last member, so it is built after the mutex and the lists that show and
    // showLarge use, and it is destroyed before them.
    RecordedMessages() : scope_(*this) {}

    void show(platform::MessageKind kind, const std::string& caption,
              const std::string& text) override {
        // Every member that touches the lists locks mutex_. The readers return copies, so a vector
        // the caller holds stays valid while more messages arrive.
        std::lock_guard lock(mutex_);
        list_.push_back({kind, caption, text});
    }
    void showLarge(const std::string& text, int fontSize, bool errorSound) override {
        std::lock_guard lock(mutex_);
        large_.push_back({text, fontSize, errorSound});
    }
    void clear() {
        std::lock_guard lock(mutex_);
        list_.clear();
        large_.clear();
    }
    std::vector<RecordedMessage> list() const {
        std::lock_guard lock(mutex_);
        return list_;
    }
    std::vector<RecordedLargeMessage> large() const {
        std::lock_guard lock(mutex_);
        return large_;
    }
    // This goes through large(), so the lock is held only while the copy is made and not for the
    // loop.
    std::vector<std::string> largeTexts() const {
        std::vector<std::string> texts;
        for (const RecordedLargeMessage& m : large())
            texts.push_back(m.text);
        return texts;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<RecordedMessage> list_;
    std::vector<RecordedLargeMessage> large_;
    platform::ScopedOperatorMessages scope_;
};

}  // namespace pa::test

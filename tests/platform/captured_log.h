// The process's Qt log messages kept for a test while it lives, and passed on to the handler
// installed before it.
#pragma once

#include <QtGlobal>
#include <mutex>
#include <string>
#include <vector>

namespace pa::test {

class CapturedLog {
  public:
    struct Entry {
        QtMsgType type;
        std::string category, text;
    };
    CapturedLog();
    ~CapturedLog();
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    std::vector<Entry> Entries() const;
    // The entries of `type` and `category` whose text holds `part`.
    std::vector<Entry> Find(QtMsgType type, const std::string& category,
                            const std::string& part = {}) const;

  private:
    static void Handler(QtMsgType type, const QMessageLogContext& context, const QString& text);

    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    QtMessageHandler previous_ = nullptr;
};

}  // namespace pa::test

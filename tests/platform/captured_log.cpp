/*
 * Keeps the process's Qt log messages for a test. The constructor makes this object the one active
 * log and installs a static handler. The handler appends each message under the mutex, then hands
 * it to the handler that was installed before. The destructor puts the earlier handler back.
 */
#include "tests/platform/captured_log.h"

#include <QString>

namespace pa::test {
namespace {

CapturedLog* active = nullptr;

}  // namespace

CapturedLog::CapturedLog() {
    active = this;
    // active is set first, so a message that arrives as soon as the handler is installed already
    // finds this log.
    previous_ = qInstallMessageHandler(&CapturedLog::Handler);
}

CapturedLog::~CapturedLog() {
    qInstallMessageHandler(previous_);
    active = nullptr;
}

void CapturedLog::Handler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    CapturedLog* log = active;
    if (!log)
        return;
    {
        std::lock_guard lock(log->mutex_);
        log->entries_.push_back(
            {type, context.category ? context.category : "default", text.toStdString()});
    }
    if (log->previous_)
        log->previous_(type, context, text);
}

std::vector<CapturedLog::Entry> CapturedLog::Entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

std::vector<CapturedLog::Entry> CapturedLog::Find(QtMsgType type, const std::string& category,
                                                  const std::string& part) const {
    std::vector<Entry> found;
    for (const Entry& e : Entries())
        if (e.type == type && e.category == category && e.text.find(part) != std::string::npos)
            found.push_back(e);
    return found;
}

}  // namespace pa::test

/*
 * Runs the bridge as a child process and matches its JSON lines to requests. call registers an id
 * in pending_, writes the request and waits on answered_. onLine runs on the child's reading
 * thread and either stores the answer under its id or passes lines without an id to
 * onNotification_. onChildEnd clears alive_ and wakes every waiter. mutex_ guards nextId_,
 * pending_ and alive_.
 */
#include "opcua/client/bridge.h"

#include <QJsonDocument>
#include <stdexcept>
#include <system_error>

#include "opcua/client/node_script.h"

namespace pa::opcua {

Bridge::Bridge(NotificationHandler onNotification, EndHandler onEnd)
    : onNotification_(std::move(onNotification)), onEnd_(std::move(onEnd)) {
    const std::vector<std::string> argv = NodeScript("client_bridge.js");
    try {
        child_ = std::make_unique<ChildProcess>(
            argv, [this](std::string_view line) { onLine(line); }, [this] { onChildEnd(); });
    } catch (const std::system_error& e) {
        throw std::runtime_error("não foi possível executar o node: " + std::string(e.what()));
    }
}

Bridge::~Bridge() = default;

bool Bridge::alive() const {
    std::lock_guard lock(mutex_);
    return alive_;
}

std::optional<QJsonObject> Bridge::call(const char* op, QJsonObject request,
                                        std::chrono::milliseconds timeout) {
    int64_t id;
    {
        std::lock_guard lock(mutex_);
        if (!alive_)
            return std::nullopt;
        id = nextId_++;
        // The id is registered before the write, so an answer that comes before the wait begins is
        // still kept for it. Ids start at 1 and go up by one each call.
        pending_.emplace(id, std::nullopt);
    }
    request["id"] = static_cast<qint64>(id);
    request["op"] = op;
    const bool sent =
        child_->writeLine(QJsonDocument(request).toJson(QJsonDocument::Compact).toStdString());
    std::unique_lock lock(mutex_);
    // A failed write skips the wait; the entry then stays empty and the call gives nullopt.
    if (sent)
        answered_.wait_for(lock, timeout, [&] { return !alive_ || pending_.at(id).has_value(); });
    std::optional<QJsonObject> answer = std::move(pending_.at(id));
    pending_.erase(id);
    if (!answer || !answer->value("ok").toBool())
        return std::nullopt;
    return answer;
}

void Bridge::onLine(std::string_view line) {
    const QJsonObject message =
        QJsonDocument::fromJson(QByteArray(line.data(), static_cast<qsizetype>(line.size())))
            .object();
    if (message.isEmpty())
        return;  // not one of the bridge's lines
    if (!message.contains("id")) {
        onNotification_(message);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        const auto it = pending_.find(message.value("id").toInteger());
        if (it == pending_.end())
            return;  // its caller gave up waiting
        it->second = message;
    }
    answered_.notify_all();
}

void Bridge::onChildEnd() {
    {
        std::lock_guard lock(mutex_);
        alive_ = false;
    }
    // Wakes callers that are still waiting, so they give nullopt at once rather than at their
    // timeout.
    answered_.notify_all();
    onEnd_();
}

}  // namespace pa::opcua

// The library's bridge process (node running client_bridge.js) and the requests made to it: each
// request is one JSON line with an id, answered by one line with the same id; lines without an id
// are the server's notifications.
#pragma once

#include <QJsonObject>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "opcua/client/child_process.h"

namespace pa::opcua {

class Bridge {
  public:
    using NotificationHandler = std::function<void(const QJsonObject&)>;
    using EndHandler = std::function<void()>;

    // Starts the bridge. `onNotification` and `onEnd` (the bridge has gone) run on its reading
    // thread. Throws std::runtime_error with a one-line reason when it cannot start.
    Bridge(NotificationHandler onNotification, EndHandler onEnd);
    ~Bridge();  // closes its stdin, so the bridge ends; reaps it
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    // Sends `request` with its operation `op` and waits for the answer. nullopt when the
    // bridge refused it, has gone, or did not answer within `timeout`.
    std::optional<QJsonObject> call(const char* op, QJsonObject request,
                                    std::chrono::milliseconds timeout);
    bool alive() const;
    pid_t pid() const { return child_->pid(); }

  private:
    void onLine(std::string_view line);
    void onChildEnd();

    NotificationHandler onNotification_;
    EndHandler onEnd_;
    mutable std::mutex mutex_;
    std::condition_variable answered_;
    int64_t nextId_ = 1;
    std::map<int64_t, std::optional<QJsonObject>> pending_;  // an answer, once it has come
    bool alive_ = true;
    std::unique_ptr<ChildProcess> child_;  // last: its reading thread ends before the rest
};

}  // namespace pa::opcua

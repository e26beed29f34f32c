// The library's state behind its entry points: connections, groups and items by handle, each
// item's last value as the server reported it, and the one bridge process that speaks OPC UA for
// them. Safe to call from any thread; no call waits on another's answer with the state locked.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "opc_client.h"

class QJsonObject;
class QJsonValue;

namespace pa::opcua {

class Bridge;

class Client {
  public:
    static Client& instance();
    ~Client();

    int32_t connect(const std::string& endpoint, bool buffered);
    int32_t addGroup(int32_t connection, int32_t* updateRate);
    // Browses the variables the server offers (at most 100) and keeps their names; how many.
    int32_t browse(int32_t connection);
    // The index-th name of the last browse (browsing first if none was made).
    bool itemName(int32_t connection, int32_t index, std::string* name);
    int32_t addItem(int32_t connection, int32_t group, const std::string& node);
    bool read(int32_t connection, int32_t group, int32_t item, OpcValue* value,
              OpcFileTime* fileTime, int32_t* quality);
    bool write(int32_t connection, int32_t group, int32_t item, const OpcValue& value);
    int32_t waitChange(int32_t connection, int32_t group, int32_t item, int32_t timeoutMs);
    bool removeItem(int32_t connection, int32_t group, int32_t item);
    bool removeGroup(int32_t connection, int32_t group);
    bool disconnect(int32_t connection);

    // An item's value as the server last reported it.
    struct Sample {
        OpcValue value{};
        OpcFileTime time = 0;  // the source time stamp
        bool good = false;
    };
    // A value as a line of the bridge gives it: {"k": kind, "v": value, "ts": time, "good": ...}.
    static Sample ToSample(const QJsonValue& value);

  private:
    struct Item {
        std::string node;
        Sample sample;
        uint64_t version = 0;  // bumped by every newer value
        uint64_t seen = 0;     // the version the last read returned
    };
    struct Group {
        std::map<int32_t, Item> items;
    };
    struct Connection {
        std::shared_ptr<Bridge> bridge;
        bool buffered = true;
        bool lost = false;  // the connection to the server is down: the cache is not its values
        std::map<int32_t, Group> groups;
        std::optional<std::vector<std::string>> names;  // the last browse
    };

    Client() = default;
    std::shared_ptr<Bridge> bridgeFor(int32_t connection);
    Connection* findConnection(int32_t connection);
    Group* findGroup(int32_t connection, int32_t group);
    Item* findItem(int32_t connection, int32_t group, int32_t item);
    // Takes `sample` unless the item holds a newer one (by source time): a late notification
    // never undoes a later value.
    void update(Item& item, const Sample& sample);
    void onNotification(const QJsonObject& message);
    void onBridgeEnd();

    std::mutex mutex_;
    std::condition_variable changed_;
    int32_t nextHandle_ = 1;
    std::shared_ptr<Bridge> bridge_;  // the running bridge; connections keep theirs
    std::map<int32_t, Connection> connections_;
};

}  // namespace pa::opcua

/*
 * Keeps the library's connections, groups and items in maps keyed by handles drawn from one shared
 * counter, and turns each request into a named call with a JSON object to a bridge process,
 * waiting for the answer with the mutex released. Notifications from the bridge arrive through
 * onNotification, which updates each item's cached sample and bumps its version; read records the
 * version it returned, and waitChange waits until the two differ. connect creates a bridge on
 * demand and reuses it for every connection made while it stays alive. The bridge is dropped when
 * no connection remains, and every drop first swaps the pointer into a local so the bridge ends
 * outside the lock.
 */
#include "opcua/client/client.h"

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "common/text_encoding.h"
#include "opcua/client/bridge.h"

namespace pa::opcua {
namespace {

using std::chrono::milliseconds;
// The bridge gives up on its own within 10 s; its own start (node loading node-opcua) comes first.
constexpr milliseconds kConnectTimeout{30000};
// Every call other than connect (group, browse, add, read, write, remove, ungroup, disconnect)
// waits this long for the bridge's answer.
constexpr milliseconds kCallTimeout{10000};
constexpr int32_t kDefaultRate = 50;  // ms, the publishing interval of a group without a rate

// Handles go into the bridge's messages as JSON numbers through QJsonValue's int constructor.
QJsonValue Handle(int32_t handle) {
    return static_cast<int>(handle);
}

// Encodes a value in the same {"k", "v"} shape that ToSample reads. Text is taken up to its first
// NUL or OPC_TEXT_SIZE bytes, whichever comes first. Integers travel as decimal strings rather
// than as JSON numbers, which are doubles, so large values keep all their digits. Any other kind
// becomes {"k": "e"}.
QJsonObject ToJson(const OpcValue& value) {
    switch (value.kind) {
        case OPC_VALUE_TEXT:
            return {{"k", "t"},
                    {"v", QString::fromUtf8(value.text, strnlen(value.text, OPC_TEXT_SIZE))}};
        case OPC_VALUE_INTEGER:
            return {{"k", "i"}, {"v", QString::number(value.integer)}};
        case OPC_VALUE_REAL:
            return {{"k", "r"}, {"v", value.real}};
        default:
            return {{"k", "e"}};
    }
}

// Two values of the same kind that is neither text, integer nor real count as equal whatever their
// contents.
bool SameValue(const OpcValue& a, const OpcValue& b) {
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
        case OPC_VALUE_TEXT:
            // Comparison stops at the first NUL or after OPC_TEXT_SIZE bytes, so bytes after the
            // terminator do not matter.
            return std::strncmp(a.text, b.text, OPC_TEXT_SIZE) == 0;
        case OPC_VALUE_INTEGER:
            return a.integer == b.integer;
        case OPC_VALUE_REAL:
            return a.real == b.real;
        default:
            return true;
    }
}

void Complain(const std::string& what) {
    std::fprintf(stderr, "libwtclient: %s\n", what.c_str());
}

}  // namespace

Client& Client::instance() {
    static Client client;
    return client;
}

// Swapping into locals empties the members under the lock, while the bridges themselves end after
// it is released. A reader thread still delivering a notification needs mutex_ in onNotification,
// so it is not left blocked while its bridge waits for it to end.
Client::~Client() {
    std::map<int32_t, Connection> connections;
    std::shared_ptr<Bridge> bridge;
    {
        std::lock_guard lock(mutex_);
        connections.swap(connections_);
        bridge.swap(bridge_);
    }
    // Each bridge ends (and its reading thread with it) as its last owner goes, without the lock.
}

Client::Sample Client::ToSample(const QJsonValue& json) {
    const QJsonObject v = json.toObject();
    Sample s;
    s.good = v.value("good").toBool();
    // The time arrives as a decimal string; a missing or malformed "ts" gives 0.
    s.time = v.value("ts").toString().toULongLong();
    const QString kind = v.value("k").toString();
    if (kind == "t") {
        s.value.kind = OPC_VALUE_TEXT;
        const QByteArray text = v.value("v").toString().toUtf8();
        // What does not fit is cut, never inside a character.
        const std::string_view fits =
            Utf8Prefix(std::string_view(text.constData(), static_cast<size_t>(text.size())),
                       OPC_TEXT_SIZE - 1);
        // s.value starts zeroed and at most OPC_TEXT_SIZE - 1 bytes are copied, so the text always
        // stays NUL-terminated.
        std::memcpy(s.value.text, fits.data(), fits.size());
    } else if (kind == "i") {
        s.value.kind = OPC_VALUE_INTEGER;
        // Integers arrive as strings; one that does not parse becomes 0.
        s.value.integer = v.value("v").toString().toLongLong();
    } else if (kind == "r") {
        s.value.kind = OPC_VALUE_REAL;
        s.value.real = v.value("v").toDouble();
    } else {
        // "e" and any unknown or missing kind give an empty value.
        s.value.kind = OPC_VALUE_EMPTY;
    }
    return s;
}

// Lookup helpers: callers must hold mutex_ and use the pointer only while they keep holding it,
// since an erase from the maps leaves it dangling.
Client::Connection* Client::findConnection(int32_t connection) {
    const auto it = connections_.find(connection);
    return it == connections_.end() ? nullptr : &it->second;
}

Client::Group* Client::findGroup(int32_t connection, int32_t group) {
    Connection* c = findConnection(connection);
    if (!c)
        return nullptr;
    const auto it = c->groups.find(group);
    return it == c->groups.end() ? nullptr : &it->second;
}

Client::Item* Client::findItem(int32_t connection, int32_t group, int32_t item) {
    Group* g = findGroup(connection, group);
    if (!g)
        return nullptr;
    const auto it = g->items.find(item);
    return it == g->items.end() ? nullptr : &it->second;
}

// Returns a copy of the shared pointer, so the caller can call the bridge after the lock is
// released. The bridge also stays alive if the connection is removed meanwhile.
std::shared_ptr<Bridge> Client::bridgeFor(int32_t connection) {
    std::lock_guard lock(mutex_);
    Connection* c = findConnection(connection);
    return c ? c->bridge : nullptr;
}

void Client::update(Item& item, const Sample& sample) {
    // An equal time is accepted. For example, a sample at time 100 with a new value replaces one
    // at 100 and bumps the version, while an identical one is stored without waking anyone.
    if (sample.time < item.sample.time)
        return;
    const bool same = sample.time == item.sample.time && sample.good == item.sample.good &&
                      SameValue(sample.value, item.sample.value);
    item.sample = sample;
    if (!same) {
        ++item.version;
        // Every waiter wakes, and each waitChange rechecks only its own item's version.
        changed_.notify_all();
    }
}

void Client::onNotification(const QJsonObject& message) {
    const QString event = message.value("ev").toString();
    std::lock_guard lock(mutex_);
    // "lost" and "restored" flip the connection's flag and wake waiters, whose serving check then
    // returns -1 while the link is down. "change" carries a list of {group, item, value}; other
    // events are ignored.
    if (event == "lost" || event == "restored") {
        if (Connection* c = findConnection(message.value("conn").toInt()))
            c->lost = event == "lost";
        changed_.notify_all();
        return;
    }
    if (event != "change")
        return;
    for (const QJsonValue& change : message.value("changes").toArray()) {
        const int32_t group = change["group"].toInt();
        const int32_t item = change["item"].toInt();
        // Change entries carry no connection handle. Since connections, groups and items all take
        // handles from one counter, a group and item pair exists in at most one connection, so the
        // search stops at the first match.
        for (auto& [handle, connection] : connections_)
            if (Item* i = findItem(handle, group, item)) {
                update(*i, ToSample(change["value"]));
                break;
            }
    }
}

// Taking the lock before notifying means a waiter between its predicate check and its wait cannot
// miss the wake-up; its serving check then sees alive() false.
void Client::onBridgeEnd() {
    std::lock_guard lock(mutex_);
    changed_.notify_all();
}

int32_t Client::connect(const std::string& endpoint, bool buffered) {
    std::shared_ptr<Bridge> bridge, gone;  // a bridge that has died ends outside the lock
    int32_t handle;
    {
        std::lock_guard lock(mutex_);
        // A missing or dead bridge is replaced, and the dead one moves into gone to be destroyed
        // after the lock.
        if (!bridge_ || !bridge_->alive()) {
            gone.swap(bridge_);
            try {
                // The Bridge constructor may throw. That gives -1 with a line on stderr, and
                // bridge_ stays empty.
                bridge_ = std::make_shared<Bridge>(
                    [this](const QJsonObject& m) { onNotification(m); }, [this] { onBridgeEnd(); });
            } catch (const std::exception& e) {
                Complain(e.what());
                return -1;
            }
        }
        bridge = bridge_;
        // The handle is taken before the bridge answers, so a failed connect still uses up a
        // number.
        handle = nextHandle_++;
    }
    // The call runs without the lock, so other threads can use the state while this waits up to
    // kConnectTimeout.
    const bool connected =
        bridge
            ->call("connect", {{"conn", Handle(handle)}, {"url", QString::fromStdString(endpoint)}},
                   kConnectTimeout)
            .has_value();
    std::lock_guard lock(mutex_);
    // On failure with no connections left, the bridge is released. gone is destroyed when the
    // function returns, after the lock_guard declared later.
    if (connected)
        connections_[handle] = Connection{.bridge = bridge, .buffered = buffered};
    else if (connections_.empty())
        gone.swap(bridge_);  // no connection left for it to serve
    return connected ? handle : -1;
}

int32_t Client::addGroup(int32_t connection, int32_t* updateRate) {
    const std::shared_ptr<Bridge> bridge = bridgeFor(connection);
    if (!bridge)
        return -1;
    int32_t handle;
    {
        std::lock_guard lock(mutex_);
        handle = nextHandle_++;
    }
    // A null or nonpositive rate asks for kDefaultRate; for example, *updateRate == 0 sends 50.
    const int32_t rate = updateRate && *updateRate > 0 ? *updateRate : kDefaultRate;
    const auto answer = bridge->call(
        "group", {{"conn", Handle(connection)}, {"group", Handle(handle)}, {"rate", rate}},
        kCallTimeout);
    if (!answer)
        return -1;
    // The caller gets the rate the bridge reports, or the requested one if the answer has no
    // "rate".
    if (updateRate)
        *updateRate = answer->value("rate").toInt(rate);
    std::lock_guard lock(mutex_);
    // Looked up again because disconnect may have run during the call; the group is recorded only
    // if its connection still exists.
    Connection* c = findConnection(connection);
    if (!c)
        return -1;
    c->groups[handle] = Group{};
    return handle;
}

// Returns 0 both on failure and for a server that offers no names.
int32_t Client::browse(int32_t connection) {
    const std::shared_ptr<Bridge> bridge = bridgeFor(connection);
    if (!bridge)
        return 0;
    const auto answer = bridge->call("browse", {{"conn", Handle(connection)}}, kCallTimeout);
    if (!answer)
        return 0;
    std::vector<std::string> names;
    for (const QJsonValue& name : answer->value("names").toArray())
        names.push_back(name.toString().toStdString());
    std::lock_guard lock(mutex_);
    Connection* c = findConnection(connection);
    if (!c)
        return 0;
    // Replaces the previous browse result, which itemName indexes into.
    c->names = std::move(names);
    return static_cast<int32_t>(c->names->size());
}

bool Client::itemName(int32_t connection, int32_t index, std::string* name) {
    bool browsed;
    {
        std::lock_guard lock(mutex_);
        const Connection* c = findConnection(connection);
        if (!c)
            return false;
        browsed = c->names.has_value();
    }
    // browse runs without the lock. If it fails, names stays unset and the lookup below returns
    // false.
    if (!browsed)
        browse(connection);
    std::lock_guard lock(mutex_);
    const Connection* c = findConnection(connection);
    if (!c || !c->names || index < 0 || static_cast<size_t>(index) >= c->names->size())
        return false;
    *name = (*c->names)[static_cast<size_t>(index)];
    return true;
}

int32_t Client::addItem(int32_t connection, int32_t group, const std::string& node) {
    std::shared_ptr<Bridge> bridge;
    int32_t handle;
    {
        std::lock_guard lock(mutex_);
        Connection* c = findConnection(connection);
        // The group must belong to this very connection, not merely exist.
        if (!c || !findGroup(connection, group))
            return -1;
        bridge = c->bridge;
        handle = nextHandle_++;
    }
    const auto answer = bridge->call("add",
                                     {{"conn", Handle(connection)},
                                      {"group", Handle(group)},
                                      {"item", Handle(handle)},
                                      {"node", QString::fromStdString(node)}},
                                     kCallTimeout);
    if (!answer)
        return -1;
    std::lock_guard lock(mutex_);
    Group* g = findGroup(connection, group);
    if (!g)
        return -1;
    Item& item = g->items[handle];
    item.node = node;
    // Seeds the cache with the value the add answer carries. Unless it equals the default sample,
    // the version rises above seen, so the first waitChange reports a change at once.
    update(item, ToSample(answer->value("value")));
    return handle;
}

bool Client::read(int32_t connection, int32_t group, int32_t item, OpcValue* value,
                  OpcFileTime* fileTime, int32_t* quality) {
    std::shared_ptr<Bridge> bridge;
    std::string node;
    {
        std::lock_guard lock(mutex_);
        Item* i = findItem(connection, group, item);
        if (!i)
            return false;
        const Connection& c = *findConnection(connection);
        // Buffered connections answer from the cache without contacting the server. They fail
        // while the bridge is dead or the server link is lost, rather than return values the
        // server no longer backs.
        if (c.buffered) {
            if (!c.bridge->alive() || c.lost)
                return false;
            // Marks the current version as read, so waitChange waits for the next change after
            // this one.
            i->seen = i->version;
            if (value)
                *value = i->sample.value;
            if (fileTime)
                *fileTime = i->sample.time;
            if (quality)
                *quality = i->sample.good ? OPC_QUALITY_GOOD : 0;
            return true;
        }
        bridge = c.bridge;
        node = i->node;
    }
    // Unbuffered reads ask the server for this one node on every call.
    const auto answer = bridge->call(
        "read", {{"conn", Handle(connection)}, {"nodes", QJsonArray{QString::fromStdString(node)}}},
        kCallTimeout);
    if (!answer)
        return false;
    const Sample sample = ToSample(answer->value("values").toArray().at(0));
    std::lock_guard lock(mutex_);
    // The fresh value also updates the cache if the item still exists; the caller gets it either
    // way.
    if (Item* i = findItem(connection, group, item)) {
        update(*i, sample);
        i->seen = i->version;
    }
    if (value)
        *value = sample.value;
    if (fileTime)
        *fileTime = sample.time;
    if (quality)
        *quality = sample.good ? OPC_QUALITY_GOOD : 0;
    return true;
}

bool Client::write(int32_t connection, int32_t group, int32_t item, const OpcValue& value) {
    std::shared_ptr<Bridge> bridge;
    std::vector<int32_t> handles;
    QJsonArray nodes;
    {
        std::lock_guard lock(mutex_);
        if (!findItem(connection, group, item))
            return false;
        bridge = findConnection(connection)->bridge;
        // Handles and node names are gathered in the same map order, so the answer's values are
        // matched to items by position.
        for (const auto& [handle, i] : findGroup(connection, group)->items) {
            handles.push_back(handle);
            nodes.append(QString::fromStdString(i.node));
        }
    }
    // The write is confirmed, then the group's values are read back in the same request: after
    // it the cache holds what the server holds now, the write's effects included.
    const auto answer = bridge->call("write",
                                     {{"conn", Handle(connection)},
                                      {"group", Handle(group)},
                                      {"item", Handle(item)},
                                      {"value", ToJson(value)},
                                      {"refresh", nodes}},
                                     kCallTimeout);
    if (!answer)
        return false;
    const QJsonArray values = answer->value("values").toArray();
    std::lock_guard lock(mutex_);
    // Only as many values as both lists hold are applied, and items removed meanwhile are skipped.
    // seen is left alone, so a change the write caused is reported by the next waitChange.
    for (size_t k = 0; k < handles.size() && k < static_cast<size_t>(values.size()); ++k)
        if (Item* i = findItem(connection, group, handles[k]))
            update(*i, ToSample(values.at(static_cast<qsizetype>(k))));
    return true;
}

// Returns 1 when the item's version differs from the one the last read saw, and 0 on timeout. It
// returns -1 when the item is unknown or stops being served (removed, bridge dead, connection
// lost), whether before or during the wait.
int32_t Client::waitChange(int32_t connection, int32_t group, int32_t item, int32_t timeoutMs) {
    std::unique_lock lock(mutex_);
    // The item, while its connection serves: nullptr once it is gone, its bridge has died or
    // its connection is down.
    const auto serving = [&]() -> Item* {
        const Connection* c = findConnection(connection);
        return c && c->bridge->alive() && !c->lost ? findItem(connection, group, item) : nullptr;
    };
    if (!serving())
        return -1;
    // A negative timeout counts as 0, which checks the predicate once without waiting. The
    // predicate is also true when serving fails, so a removal or a loss wakes the caller at once.
    const bool changed = changed_.wait_for(lock, milliseconds(std::max(timeoutMs, 0)), [&] {
        const Item* i = serving();
        return !i || i->version != i->seen;
    });
    // Rechecked after waking because the predicate is true both for a change and for losing the
    // item.
    if (!serving())
        return -1;
    return changed ? 1 : 0;
}

// The item leaves the cache before the bridge is told, so it is gone even if the call fails. The
// result only says whether the bridge confirmed, and a waiter on the item wakes and returns -1.
bool Client::removeItem(int32_t connection, int32_t group, int32_t item) {
    std::shared_ptr<Bridge> bridge;
    {
        std::lock_guard lock(mutex_);
        Group* g = findGroup(connection, group);
        if (!g || g->items.erase(item) == 0)
            return false;
        bridge = findConnection(connection)->bridge;
        changed_.notify_all();
    }
    return bridge
        ->call("remove",
               {{"conn", Handle(connection)}, {"group", Handle(group)}, {"item", Handle(item)}},
               kCallTimeout)
        .has_value();
}

// Removes the group and all its items from the cache before telling the bridge; waiters on those
// items wake and return -1.
bool Client::removeGroup(int32_t connection, int32_t group) {
    std::shared_ptr<Bridge> bridge;
    {
        std::lock_guard lock(mutex_);
        Connection* c = findConnection(connection);
        if (!c || c->groups.erase(group) == 0)
            return false;
        bridge = c->bridge;
        changed_.notify_all();
    }
    return bridge
        ->call("ungroup", {{"conn", Handle(connection)}, {"group", Handle(group)}}, kCallTimeout)
        .has_value();
}

bool Client::disconnect(int32_t connection) {
    std::shared_ptr<Bridge> bridge, last;
    {
        std::lock_guard lock(mutex_);
        Connection* c = findConnection(connection);
        if (!c)
            return false;
        bridge = c->bridge;
        // Removed locally first, so the handle is invalid even when the bridge's disconnect call
        // fails.
        connections_.erase(connection);
        changed_.notify_all();
    }
    const bool done =
        bridge->call("disconnect", {{"conn", Handle(connection)}}, kCallTimeout).has_value();
    {
        // The last connection gone, the bridge ends.
        std::lock_guard lock(mutex_);
        // A connect during the call may have added a connection; then the bridge stays.
        if (connections_.empty())
            last.swap(bridge_);
    }
    return done;
}

}  // namespace pa::opcua

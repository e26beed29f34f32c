/*
 * Keeps the process's named connections in one map, keyed by upper-cased name and guarded by a
 * single mutex. Each entry may hold an attached connection, an opener, and a set-up callback.
 * connection() returns the attached connection, or opens one through the opener and runs the
 * set-up while holding the new connection's lock. reconnect() reuses that set-up after the backend
 * reopens its session.
 */
#include "db/session.h"

#include <map>
#include <mutex>

#include "db/errors.h"

namespace pa::db {
namespace {
std::string key(const std::string& name) {
    std::string k = name;
    for (auto& c : k)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return k;
}
}  // namespace

struct Session::Impl {
    // One name's state; detaching clears only conn, so a name with an opener reconnects on its
    // next use.
    struct Entry {
        std::shared_ptr<Connection> conn;
        Opener opener;
        AfterConnect after;
    };
    std::mutex mutex;
    std::map<std::string, Entry> entries;
};

Session::Session() : impl_(std::make_unique<Impl>()) {}
Session::~Session() = default;

Session& Session::instance() {
    static Session s;
    return s;
}

void Session::attach(const std::string& name, std::shared_ptr<Connection> conn) {
    std::lock_guard lock(impl_->mutex);
    // operator[] creates the entry when missing and leaves any opener already set untouched.
    impl_->entries[key(name)].conn = std::move(conn);
}

void Session::detach(const std::string& name) {
    std::lock_guard lock(impl_->mutex);
    if (auto it = impl_->entries.find(key(name)); it != impl_->entries.end())
        it->second.conn.reset();
}

void Session::setOpener(const std::string& name, Opener opener, AfterConnect after) {
    std::lock_guard lock(impl_->mutex);
    auto& e = impl_->entries[key(name)];
    e.opener = std::move(opener);
    e.after = std::move(after);
}

bool Session::isAttached(const std::string& name) const {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->entries.find(key(name));
    return it != impl_->entries.end() && it->second.conn != nullptr;
}

std::shared_ptr<Connection> Session::connection(const std::string& name) {
    std::unique_lock lock(impl_->mutex);
    auto it = impl_->entries.find(key(name));
    // A name is usable if it has either an attached connection or an opener.
    if (it == impl_->entries.end() || (!it->second.conn && !it->second.opener))
        throw DatabaseError("Banco de dados '" + name + "' não está conectado");
    if (it->second.conn)
        return it->second.conn;

    // The opener runs under the session mutex, so first uses of any name wait for it. If it
    // throws, nothing is attached and the next call tries again.
    auto conn = it->second.opener();
    it->second.conn = conn;
    AfterConnect after = it->second.after;
    // Other threads may take the connection from here on; their statements wait for the
    // preparation because it holds the connection's lock.
    std::unique_lock connLock(conn->mutex());
    lock.unlock();
    if (after)
        after();
    return conn;
}

void Session::reconnect(const std::string& name) {
    auto conn = connection(name);
    AfterConnect after;
    {
        std::lock_guard lock(impl_->mutex);
        after = impl_->entries[key(name)].after;
    }
    std::lock_guard connLock(conn->mutex());
    // The set-up runs again only when the backend reports that it opened a new session.
    if (conn->reconnect() && after)
        after();
}

void Session::clear() {
    std::lock_guard lock(impl_->mutex);
    impl_->entries.clear();
}

}  // namespace pa::db

// The named databases of the process ("Data_Base" is the library's); names are case-insensitive.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "db/connection.h"

namespace pa::db {

inline constexpr const char* kDataBase = "Data_Base";

class Session {
  public:
    using Opener = std::function<std::shared_ptr<Connection>()>;
    // Prepares a connection the session opened itself, before any other statement runs on it.
    using AfterConnect = std::function<void()>;

    static Session& instance();

    // Points a name at a connection (replacing what it named before).
    void attach(const std::string& name, std::shared_ptr<Connection> conn);
    // Forgets the name's connection; an adopted handle is released, never closed.
    void detach(const std::string& name);
    // How a name connects on first use when nothing is attached to it (the library's own
    // connection). The opener runs once; the new connection is attached, then `after` runs on
    // it while every other thread's statement waits. When `after` throws, the error reaches the
    // statement that caused the opening and the connection stays attached.
    void setOpener(const std::string& name, Opener opener, AfterConnect after = {});
    bool isAttached(const std::string& name) const;

    // The connection behind a name: the attached one, or a new one from its opener.
    // Throws DatabaseError when the name is unknown.
    std::shared_ptr<Connection> connection(const std::string& name);

    // Reopens the name's session when the server dropped it, then runs the name's AfterConnect
    // on the new session before any other thread's statement (an adopted handle gets the same
    // set-up as the library's own connection). Throws UnavailableError while the server cannot
    // be reached, and whatever the set-up throws.
    void reconnect(const std::string& name);

    void clear();  // detaches every name and forgets every opener

  private:
    struct Impl;
    Session();
    ~Session();
    std::unique_ptr<Impl> impl_;
};

}  // namespace pa::db

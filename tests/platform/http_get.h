// One HTTP/1.0 GET on loopback, blocking: what a monitoring server's scrape does.
#pragma once

#include <string>

namespace pa::test {

// The body of GET `path` on 127.0.0.1:`port`; throws std::runtime_error when the server does not
// answer 200.
std::string HttpGet(int port, const std::string& path = "/metrics");

}  // namespace pa::test

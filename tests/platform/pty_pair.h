// Two linked pseudo-terminals from socat: what is written to one end is read at the other, as
// over a serial cable.
#pragma once

#include <QProcess>
#include <QTemporaryDir>
#include <string>

namespace pa::test {

class PtyPair {
  public:
    // Starts socat and returns once both ends exist. Throws std::runtime_error when socat fails.
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    const std::string& a() const { return a_; }  // paths of the two ends
    const std::string& b() const { return b_; }

  private:
    QTemporaryDir dir_;
    QProcess socat_;
    std::string a_;
    std::string b_;
};

}  // namespace pa::test

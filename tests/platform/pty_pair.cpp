/*
 * Runs socat to make two raw pseudo-terminals, linked into the temporary folder as a and b. The
 * constructor blocks until socat's stderr log, turned on by the doubled -d, reports its transfer
 * loop, so both links exist before any test opens them. The destructor kills socat.
 */
#include "tests/platform/pty_pair.h"

#include <stdexcept>

namespace pa::test {

PtyPair::PtyPair() {
    if (!dir_.isValid())
        throw std::runtime_error("no temporary folder for the pseudo-terminals");
    a_ = dir_.filePath("a").toStdString();
    b_ = dir_.filePath("b").toStdString();
    socat_.setReadChannel(QProcess::StandardError);
    socat_.start("socat", {"-d", "-d", QString::fromStdString("pty,raw,echo=0,link=" + a_),
                           QString::fromStdString("pty,raw,echo=0,link=" + b_)});
    if (!socat_.waitForStarted(10000))
        throw std::runtime_error("socat did not start");
    QByteArray log;
    while (!log.contains("starting data transfer loop")) {
        if (!socat_.waitForReadyRead(10000))
            throw std::runtime_error("socat gave no pseudo-terminals: " + log.toStdString());
        log += socat_.readAllStandardError();
    }
}

PtyPair::~PtyPair() {
    socat_.kill();
    socat_.waitForFinished(5000);
}

}  // namespace pa::test

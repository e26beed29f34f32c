/*
 * Spawns a program with its stdin and stdout on socket pairs and reads its output on a thread of
 * its own, handing each line to onLine. writeLine sends under writing_, so lines from several
 * threads do not interleave. The destructor half-closes the child's stdin and waits for the reader
 * to set ended_. It kills the child if that takes over 3 s, reaps it, then stops and joins the
 * reader before closing both sockets.
 */
#include "opcua/client/child_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>

extern char** environ;

namespace pa::opcua {
namespace {

constexpr auto kEndWait = std::chrono::seconds(3);

// A connected pair of stream sockets, both ends closed on exec: a socket rather than a pipe so that
// a write to a child that has gone fails with EPIPE (MSG_NOSIGNAL) instead of killing us.
void SocketPair(int fds[2]) {
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        throw std::system_error(errno, std::generic_category(), "socketpair");
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, LineHandler onLine,
                           EndHandler onEnd) {
    int in[2], out[2];
    SocketPair(in);
    try {
        SocketPair(out);
    } catch (...) {
        close(in[0]);
        close(in[1]);
        throw;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // The child starts with default signal handling: a SIGPIPE or SIGTERM ignored by the host
    // must not be ignored by it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const int error = posix_spawnp(&pid_, args[0], &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // Our copies of the child's ends must be closed: while out[1] stays open here, reads never see
    // the end of the child's stdout.
    close(in[1]);
    close(out[1]);
    if (error != 0) {
        close(in[0]);
        close(out[0]);
        // posix_spawnp returns its error number rather than setting errno.
        throw std::system_error(error, std::generic_category(), argv.front());
    }
    toChild_ = in[0];
    fromChild_ = out[0];
    // Each socket is used in one direction only, so its other direction is shut.
    shutdown(toChild_, SHUT_RD);
    shutdown(fromChild_, SHUT_WR);
    reader_ = std::thread(&ChildProcess::readLines, this, std::move(onLine), std::move(onEnd));
}

ChildProcess::~ChildProcess() {
    {
        // Taken so that the shutdown cannot cut a writeLine off in the middle of a line.
        std::lock_guard lock(writing_);
        shutdown(toChild_, SHUT_WR);
    }
    bool ended;
    {
        std::unique_lock lock(endMutex_);
        ended = endChanged_.wait_for(lock, kEndWait, [this] { return ended_; });
    }
    if (!ended)
        kill(pid_, SIGKILL);
    int status = 0;
    // Retried while a signal interrupts the wait.
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    // A grandchild could still hold the child's stdout: the reading thread ends either way.
    shutdown(fromChild_, SHUT_RDWR);
    reader_.join();
    // Closed only after the join, so the reading thread never reads a descriptor that is closed or
    // reused.
    close(toChild_);
    close(fromChild_);
}

bool ChildProcess::writeLine(std::string_view line) {
    std::string bytes(line);
    bytes += '\n';
    std::lock_guard lock(writing_);
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = send(toChild_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

void ChildProcess::readLines(LineHandler onLine, EndHandler onEnd) {
    std::string pending;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fromChild_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        pending.append(buffer, static_cast<size_t>(n));
        size_t start = 0;
        for (size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1)
            onLine(std::string_view(pending).substr(start, end - start));
        // The text after the last line end stays for the next read. Reads of "a\nb" then "c\n"
        // give onLine "a" and then "bc". Text left without a line end when the stream ends is
        // never handed on.
        pending.erase(0, start);
    }
    // onEnd runs before ended_ is set, so the destructor's wait also covers onEnd.
    onEnd();
    {
        std::lock_guard lock(endMutex_);
        ended_ = true;
    }
    endChanged_.notify_all();
}

}  // namespace pa::opcua

// A child process whose stdin and stdout are connected to us, one text line at a time: a thread of
// ours reads its lines as they come and hands each to a callback. Its stderr is ours.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace pa::opcua {

class ChildProcess {
  public:
    using LineHandler = std::function<void(std::string_view line)>;
    using EndHandler = std::function<void()>;

    // Starts argv[0] (looked up in PATH). `onLine` gets each line the child writes (without its
    // line end) and `onEnd` once, when the child has closed its stdout (it ended or died), both on
    // the reading thread. Throws std::system_error when the program cannot be started.
    ChildProcess(const std::vector<std::string>& argv, LineHandler onLine, EndHandler onEnd);
    // Closes the child's stdin (it is expected to end then), waits up to 3 s for it, kills it
    // after that, reaps it and joins the reading thread.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Writes `line` and a line end to the child's stdin; false when the child is gone. Safe from
    // any thread; never raises SIGPIPE.
    bool writeLine(std::string_view line);
    pid_t pid() const { return pid_; }

  private:
    void readLines(LineHandler onLine, EndHandler onEnd);

    pid_t pid_ = -1;
    int toChild_ = -1;    // our end of the child's stdin
    int fromChild_ = -1;  // our end of the child's stdout
    std::mutex writing_;
    std::mutex endMutex_;
    std::condition_variable endChanged_;
    bool ended_ = false;  // the child's stdout has closed
    std::thread reader_;
};

}  // namespace pa::opcua

// How the station shows a modal message to the operator: one narrow interface that the window
// backs with message boxes and the large message window, and tests replace with a recorder.
#pragma once

#include <string>

namespace pa::platform {

enum class MessageKind { Information, Warning, Error };

// The caption of the warnings about peripherals and their ports.
inline constexpr const char* kCaptionAdvertencia = ".:: Advertência ::.";

class OperatorMessages {
  public:
    virtual ~OperatorMessages() = default;
    // Shows the message with an OK button and returns once the operator has closed it. An empty
    // caption stands for the standard caption of the kind. Callable from any thread: the
    // implementation shows it on the user-interface thread.
    virtual void show(MessageKind kind, const std::string& caption, const std::string& text) = 0;
    // Shows `text` in the large message window, its font at `fontSize` points, with the error
    // sound when `errorSound` (a label run's messages), and returns once the operator has closed
    // it. Callable from any thread, as `show`.
    virtual void showLarge(const std::string& text, int fontSize, bool errorSound) = 0;
};

// The current instance; while none is installed, messages go to the process's log.
OperatorMessages& operatorMessages();

// Makes `messages` the current instance for this object's lifetime, then restores the previous.
class ScopedOperatorMessages {
  public:
    explicit ScopedOperatorMessages(OperatorMessages& messages);
    ~ScopedOperatorMessages();
    ScopedOperatorMessages(const ScopedOperatorMessages&) = delete;
    ScopedOperatorMessages& operator=(const ScopedOperatorMessages&) = delete;

  private:
    OperatorMessages* previous_;
};

}  // namespace pa::platform

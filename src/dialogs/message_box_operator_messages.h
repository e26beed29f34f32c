// The operator messages of the station shown as modal message boxes, and the large ones in the
// standard message window, on the user-interface thread.
#pragma once

#include "platform/operator_messages.h"

namespace pa::dialogs {

class MessageBoxOperatorMessages : public pa::platform::OperatorMessages {
  public:
    // From another thread the call waits until the operator has closed the box, or until the
    // interface closes.
    void show(pa::platform::MessageKind kind, const std::string& caption,
              const std::string& text) override;
    // From another thread the call waits as `show` does; when the interface closes the message
    // stays until the operator closes it.
    void showLarge(const std::string& text, int fontSize, bool errorSound) override;
};

}  // namespace pa::dialogs

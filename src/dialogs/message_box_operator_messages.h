// The operator messages of the station shown as modal message boxes on the user-interface
// thread.
#pragma once

#include "platform/operator_messages.h"

namespace pa::dialogs {

class MessageBoxOperatorMessages : public pa::platform::OperatorMessages {
  public:
    // From another thread the call waits until the operator has closed the box, or until the
    // interface closes.
    void show(pa::platform::MessageKind kind, const std::string& caption,
              const std::string& text) override;
};

}  // namespace pa::dialogs

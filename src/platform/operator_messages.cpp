/*
 * Routes operator messages to whichever OperatorMessages is installed in one process-wide atomic
 * pointer, falling back to a logger when none is installed. ScopedOperatorMessages swaps its
 * instance into that pointer and puts the previous one back when it is destroyed.
 */
#include "platform/operator_messages.h"

#include <QDebug>
#include <atomic>

namespace pa::platform {
namespace {

class LoggedMessages : public OperatorMessages {
  public:
    // Logs the kind as a Portuguese word followed by the caption and the text; nothing is shown,
    // and the call returns at once.
    void show(MessageKind kind, const std::string& caption, const std::string& text) override {
        const char* tipo = kind == MessageKind::Error     ? "erro"
                           : kind == MessageKind::Warning ? "advertência"
                                                          : "informação";
        qWarning().noquote() << tipo << caption.c_str() << text.c_str();
    }
    // The font size and the error-sound flag have no meaning for a log line and are ignored.
    void showLarge(const std::string& text, int, bool) override {
        qWarning().noquote() << "mensagem" << text.c_str();
    }
};

LoggedMessages& logged() {
    static LoggedMessages instance;
    return instance;
}

std::atomic<OperatorMessages*> current{nullptr};

}  // namespace

OperatorMessages& operatorMessages() {
    // The pointer is read once, so the instance returned here is the one installed at the moment
    // of the call.
    OperatorMessages* m = current.load();
    return m ? *m : logged();
}

// exchange swaps in the new instance and returns the old one in a single atomic step. Nested
// scopes must end in reverse order, or a destructor restores an instance that has already been
// replaced.
ScopedOperatorMessages::ScopedOperatorMessages(OperatorMessages& messages)
    : previous_(current.exchange(&messages)) {}

ScopedOperatorMessages::~ScopedOperatorMessages() {
    current.store(previous_);
}

}  // namespace pa::platform

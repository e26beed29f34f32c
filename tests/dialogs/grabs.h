// Helpers of the window tests: saved window images and waiting for a modal window.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace pa::test {

// Saves the widget's image as <grabs>/<name>.png and returns the path.
QString SaveGrab(QWidget* widget, const QString& name);
QString GrabsDir();

// Runs `onModal` with the first modal window that opens after this call (from inside its
// event loop); the window must be closed by `onModal`.
void WhenModalOpens(std::function<void(QWidget*)> onModal);

}  // namespace pa::test

#pragma once
// The program's application object: whatever a window's event handler
// throws ends in the error box (HandleError's, or a refusal's plain box)
// instead of ending the program.

#include <QApplication>

#include <functional>

namespace korvi::app {

class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};

// Delivers an event through `deliver`: what it throws is shown in the error
// box, whose Retry delivers the event again. What `deliver` returned, or
// false after an error.
bool DeliverGuarded(const std::function<bool()>& deliver);

}  // namespace korvi::app

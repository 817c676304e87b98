#pragma once

#include <functional>

// Runs `action` inside the application's event loop and reports whether
// the application was asked to quit while it ran. The loop is exec() of the
// application itself: a quit outside it would stay pending and end every
// later event loop of the test process at once.
bool quitRequestedBy(const std::function<void()> &action);

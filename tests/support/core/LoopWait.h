#pragma once

#include <functional>

// Waits until done() holds, or timeoutMs have passed, running the event
// loop all the while: what a test waits on with a service in its own
// thread. QTest::qWaitFor and the QTRY macros sleep 10 ms after each pass
// of the loop, which holds such a service to a hundred passes a second:
// an 80 MB file then takes seconds to cross loopback, an upload a pass
// per piece.
//
//   QVERIFY(waitUntil([&] { return client.takeReply(status, body); }, 10000));
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 5000);

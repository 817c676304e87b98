#pragma once

#include <QString>

#include <functional>

class User;

// Stores a trainee with the password "123456", remembered and last to log
// in, so that the login window logs it in; `more` sets what a program's
// pictures need before the row is written. Returns the new id, below 1 when
// the row could not be stored.
int storeRememberedTrainee(const QString &account, int level, const std::function<void(User &)> &more = {});

// Stores the trainee "lisi" (level 12) with every number code set to the
// first reference word, as the memory drills need them. For
// ScreenshotSession::startTrainer.
bool storeCodeTrainee();

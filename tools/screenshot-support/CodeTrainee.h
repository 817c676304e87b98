#pragma once

// Stores the trainee "lisi" (password "123456", level 12, logged in
// automatically) with every number code set to the first reference word,
// as the memory drills need them. For ScreenshotSession::startTrainer.
bool storeCodeTrainee();

#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QProcess;

// A second process that asks one question over and over while the test does
// something beside it, until the test makes a file: for what must hold
// however the two meet.
namespace RepeatedLook {

// In the child: says it looks, asks look() until the file stop is there,
// then says how often the answer was yes.
int run(const QString &stop, const std::function<bool()> &look);

// In the test: starts this program with arguments; true once it looks.
bool start(QProcess &child, const QStringList &arguments);

// Makes the file stop and waits for the child: how often it saw a yes, -1
// when it said nothing readable.
int finish(QProcess &child, const QString &stop);

} // namespace RepeatedLook

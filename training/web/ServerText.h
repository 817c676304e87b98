#pragma once

#include <QString>

// A text from the server (a reply's tip, a fault) as a message box may show
// it. A box lays out the whole of its text before it shows: a megabyte of
// tip kept the GUI thread busy for many minutes. Longer texts are cut, and
// end in "…".
class ServerText
{
public:
    // Several times the longest tip or fault the service sends.
    static constexpr int maximumLength = 500;
    static constexpr int maximumLines = 20;

    static QString forBox(const QString &text);
};

#pragma once

#include <QString>

// Our own running Chinese text for reading drills in tests, benchmarks and
// screenshots: short paragraphs about a day by a river, one per line,
// repeated up to `length` characters.
QString riverText(int length);

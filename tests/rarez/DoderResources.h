#pragma once

#include <QtGlobal>

// Registers Doder's resources in a test, as the program's main does.
inline void initDoderResources()
{
    Q_INIT_RESOURCE(doder_pictures);
    Q_INIT_RESOURCE(doder_sounds);
    Q_INIT_RESOURCE(doder_qm);
}

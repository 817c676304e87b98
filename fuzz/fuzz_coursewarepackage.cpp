// The courseware package's reader on arbitrary XML: records of any kind,
// order and number end as articles, questions and texts, and the user
// fields land in a user, never a crash or a hang.

#include "CoursewarePackage.h"
#include "TextScrambler.h"
#include "User.h"

#include <QDomDocument>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QDomDocument document;
    document.setContent(QString::fromUtf8(reinterpret_cast<const char *>(data), int(size)));
    CoursewarePackage package;
    package.read(document.documentElement().firstChild(), TextScrambler());
    User user;
    package.applyTo(&user, QStringLiteral("课件"));
    return package.hasPassword && user.password().isEmpty() ? 1 : 0;
}

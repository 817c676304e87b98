// The result document on arbitrary text: whatever the deciphered reply
// holds, parsing ends with a document (success false and a tip when it is
// no "resultXml"), never a crash or a hang; and its text form reads it as
// its tree does.

#include "SoapXmlDocument.h"

#include <cstddef>
#include <cstdlib>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    SoapXmlDocument document(text);
    // Walk what a reply handler walks.
    int rows = 0;
    for (QDomNode node = document.dataSet.firstChild(); !node.isNull(); node = node.nextSibling())
        rows += node.toElement().text().size() > 0 ? 1 : 0;
    const SoapXmlDocument textForm(text, SoapXmlDocument::Text);
    if (textForm.success != document.success || textForm.tip != document.tip
        || textForm.hasDataSetContent() != document.hasDataSetContent())
        abort();
    return document.success && rows < 0 ? 1 : 0;
}

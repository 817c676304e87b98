// The result document on arbitrary text, in both forms the client makes:
// whatever the deciphered reply holds, parsing ends with a document
// (success false and a tip when it is no "resultXml"), never a crash or a
// hang; and the text form, which the courseware download reads as it goes,
// reads every text as the tree form does.

#include "FuzzCheck.h"
#include "SoapXmlDocument.h"
#include "XmlScan.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const SoapXmlDocument tree(text, SoapXmlDocument::Tree);
    // Walk what a reply handler walks.
    for (QDomNode node = tree.dataSet.firstChild(); !node.isNull(); node = node.nextSibling())
        node.toElement().text();
    FUZZ_CHECK(tree.resultText.isEmpty(), "the tree form keeps no text");

    const SoapXmlDocument textForm(text, SoapXmlDocument::Text);
    FUZZ_CHECK(textForm.success == tree.success, "both forms read the same success");
    FUZZ_CHECK(textForm.tip == tree.tip, "both forms read the same tip");
    FUZZ_CHECK(textForm.hasDataSetContent() == tree.hasDataSetContent(), "both forms see the same data set");
    FUZZ_CHECK(textForm.dataSet.isNull(), "the text form builds no tree");
    // The text is kept exactly when it reads as a result document. (The
    // tree's document may hold what it read before an error.)
    QDomDocument parsed;
    const bool readWell = XmlScan::check(text).accepted && parsed.setContent(text, false)
                          && parsed.documentElement().tagName() == QLatin1String("resultXml");
    FUZZ_CHECK(textForm.resultText.isEmpty() == (!readWell || text.isEmpty()), "the text form keeps a result it read");
    FUZZ_CHECK(!readWell || textForm.resultText == text, "the text form keeps the result as it came");
    FUZZ_CHECK(!tree.success || readWell, "only a result document succeeds");
    return 0;
}

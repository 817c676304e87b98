// The result document on arbitrary text, in the forms the client asks for:
// whatever the deciphered reply holds, reading ends with a document
// (success false and a tip when it is no "resultXml" or what it keeps is
// refused), never a crash or a hang; and every form reads the text as a
// tree of it reads: the same success, tip and data set, exactly the rows
// the form keeps, and a refusal exactly where a kept row passes a limit.

#include "FuzzCheck.h"
#include "ReplyFieldLimits.h"
#include "SoapXmlDocument.h"
#include "TreeOracle.h"

#include <cstddef>
#include <cstdint>

namespace {

// A form that keeps rows: they are the tree's, or the reply is refused
// with the tree's reason.
void checkRows(const QString &text, const TreeOracle &tree, const SoapXmlDocument::DataSetForm &form)
{
    const SoapXmlDocument document(text, form);
    FUZZ_CHECK(document.resultText.isEmpty(), "a form of rows keeps no text");
    if (!tree.readWell) {
        // The reading may meet a row past a limit before the fault.
        FUZZ_CHECK(!document.success && document.rows.isEmpty(), "a text that does not read keeps nothing");
        FUZZ_CHECK(document.tip == tree.tip || document.tip.startsWith(QStringLiteral("服务器回复中的“")),
                   "a text that does not read says why");
        return;
    }
    const QString refusal = tree.refusal({form.rows}, ReplyFieldLimits::records, form.fieldLimits);
    if (!refusal.isEmpty()) {
        FUZZ_CHECK(!document.success && TreeOracle::sameRefusal(document.tip, refusal),
                   "a reply past a limit is refused, saying which");
        FUZZ_CHECK(document.rows.isEmpty(), "a refused reply keeps no row");
        return;
    }
    FUZZ_CHECK(document.success == tree.success, "the form reads the tree's success");
    FUZZ_CHECK(document.tip == tree.tip, "the form reads the tree's tip");
    FUZZ_CHECK(document.hasDataSetContent() == tree.hasDataSetContent(), "the form sees the tree's data set");
    FUZZ_CHECK(document.rows == tree.rows(form.rows),
               "the form keeps the rows of the tree's last data set, with the fields picked");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const TreeOracle tree(text);

    const SoapXmlDocument plain(text);
    FUZZ_CHECK(plain.success == tree.success, "the document reads the tree's success");
    FUZZ_CHECK(plain.tip == tree.tip, "the document reads the tree's tip");
    FUZZ_CHECK(plain.hasDataSetContent() == tree.hasDataSetContent(), "the document sees the tree's data set");
    FUZZ_CHECK(plain.rows.isEmpty() && plain.resultText.isEmpty(), "by default nothing of the data set is kept");
    FUZZ_CHECK(!plain.success || tree.readWell, "only a result document succeeds");

    const SoapXmlDocument textForm(text, SoapXmlDocument::DataSetForm::wholeText());
    FUZZ_CHECK(textForm.success == tree.success && textForm.tip == tree.tip, "the text form reads as the tree");
    FUZZ_CHECK(textForm.rows.isEmpty(), "the text form keeps no rows");
    // The text is kept exactly when it reads as a result document.
    FUZZ_CHECK(textForm.resultText.isEmpty() == (!tree.readWell || text.isEmpty()), "the text form keeps a result it read");
    FUZZ_CHECK(!tree.readWell || textForm.resultText == text, "the text form keeps the result as it came");

    // Rows of named fields, held to their limits or not, and whole records.
    checkRows(text, tree,
              SoapXmlDocument::DataSetForm::storedRecords(
                  QStringLiteral("Table"), {QStringLiteral("UserNameCN"), QStringLiteral("SpeedLevel"), QStringLiteral("a")}));
    checkRows(text, tree,
              SoapXmlDocument::DataSetForm::records(QStringLiteral("Table"),
                                                    {QStringLiteral("UserNameCN"), QStringLiteral("b")}));
    checkRows(text, tree, SoapXmlDocument::DataSetForm::records(QStringLiteral("imageList")));
    return 0;
}

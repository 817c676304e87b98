#pragma once

#include <QString>

// A reply the trainer refused, as a box of its Chinese interface says it.
// The reasons the client gives (a reply that does not parse, a document
// type declaration or a flood of markup the scan turned away, a root that
// is not "resultXml", a limit of the call that was met, a compressed body
// nobody asked for) are English, like Qt's own network errors, and that is
// how tests and the log know them. A box says them in Chinese; the English
// detail goes to the program's log. Any other text (the server's own tip,
// a fault string, Qt's description of a failed connection) is returned as
// it stands.
namespace ReplyNotice {

QString forBox(const QString &text);

} // namespace ReplyNotice

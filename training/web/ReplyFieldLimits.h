#pragma once

#include "PasswordRule.h"

#include <QString>

// The longest text, in characters (one beyond the basic plane counts once,
// as a trainee sees it), that each field
// the trainer reads from the courseware list, the account check or a
// courseware package may hold. Real values are far shorter; a longer one can only come from a
// broken or hostile server, and since these fields are stored, every later
// login and window would pay for it. A reply with a field over its limit is
// refused whole, like a reply that does not parse. A field of another name
// has no limit: the trainer skips it.
namespace ReplyFieldLimits {

// Account, Chinese name and courseware name: a few dozen characters.
constexpr int identity = 256;
// A password in the keyed codec: about 4/3 of its UTF-8 bytes and the
// key's. Taken from the bound on a chosen password, with room for a long
// key, so that no password the trainee may choose is refused here.
constexpr int password = PasswordRule::maxKeyedLength;
// A number: a flag, an id, a question type; or a level in the keyed codec,
// about 24 characters.
constexpr int number = 64;
// An article's category.
constexpr int category = 256;
// A question or one of its options: a sentence or two.
constexpr int question = 4096;
// The settings text: four code texts in the keyed codec and three short
// items. All 110 number codes, the home codes and the card face codes
// written out in Chinese and every course's best score come to about
// 20,000 characters.
constexpr int settings = 65536;
// The notice shown after a download (a message box shows 500 characters)
// and a courseware's description.
constexpr int notice = 16384;
// The feedback page's address: browsers and servers take 2,000 or so.
constexpr int address = 2048;
// A list of used article ids, a few characters an id: room for 30,000 ids,
// several times any courseware.
constexpr int idList = 262144;
// An article's text. The longest courseware articles run to some ten
// thousand characters; a book chapter to 100,000.
constexpr int article = 1048576;

// The most records of one kind a reply may bring a window (the courseware
// list's rows, the account check's, a courseware package's articles and
// questions): the service sends one account row, a few dozen coursewares
// and a package of some thousands of records, and 100,000 rows of a window's few short fields
// still take only some megabytes. A tree of every element a reply might
// hold took the trainer to gigabytes; counting what is kept bounds it.
constexpr int records = 100000;

// The limit of a field by its name, or -1 for a field without one.
int forField(const QString &name);

// Why a field's text is refused, as a box says it ("服务器回复中的“X”一项有
// N 个字符，超过了允许的 L 个…"), or an empty text when it is within its
// limit.
QString refusal(const QString &name, const QString &text);
// The same for a text of that many characters.
QString refusal(const QString &name, qint64 characters);

// Why a reply with more records of a kind than the limit is refused, as a
// box says it ("服务器回复中的“X”记录超过了允许的 L 条…").
QString recordRefusal(const QString &kind, int limit);

} // namespace ReplyFieldLimits

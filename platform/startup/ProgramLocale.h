#pragma once

// The programs speak Chinese whatever the machine's locale: the default
// locale becomes Chinese (China), so that what Qt formats itself (the dates
// and sizes of its file dialogs, numbers in spin boxes) matches the Chinese
// texts and the Chinese Qt translation installed beside it.
namespace ProgramLocale {

void useChinese();

} // namespace ProgramLocale

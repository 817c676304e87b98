/*
 * Makes Chinese (China) the locale of default-constructed QLocale objects.
 */
#include "ProgramLocale.h"

#include <QLocale>

void ProgramLocale::useChinese()
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
}

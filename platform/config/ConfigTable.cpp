#include "ConfigTable.h"

#include <iterator>

namespace {

// 256 characters of A-Z, a-z, 0-9; the initial database is made with it.
constexpr char defaultDatabasePassword[] =
    "IPgK7qsWeOUgsPhrFiLs71JdjWK5kPYkvz47zLdoyV07TBLBEvC8gU1YitCXi6dIeR0fXKWQzUeaakP2Sd0ek7Jb"
    "XZ1l0hIcYOU9LBJeyeYheHrQp9P2D6WKFV65hfccwPvxa8gDxaoJfQpPdCh9Q4K5pTJf0KfNMWAPSiJJqJMI08Fg"
    "uFLpq2LSSuw2pBnUQiOcMJ2BoLfgcXXYeT1yjsPd3C2D5mswFRuEAEfCKDXbJuWFSW1ED438aghbY0Jd";

// Constant-initialised, so it can be read while other files' statics start.
constexpr ConfigRow table[] = {
    {Config::DatabasePassword, "DATABASE/Password", ConfigRow::NonEmptyText, defaultDatabasePassword, true, true},
    {Config::ScramblerKey, "SCRAMBLER/Key", ConfigRow::RequiredText, "TgMe19970318", true, true},
    // Above 0x7F the text codec no longer gives back what it was given, and
    // 0 would scramble nothing.
    {Config::ScramblerByte, "SCRAMBLER/Byte", ConfigRow::Integer, "14", true, true, 1, 0x7F},
    // Typed as the account at the login, it turns on administrator mode.
    {Config::AdminCode, "LOGIN/AdminCode", ConfigRow::Text, "-qado-20110905-", true, false},
    // Reserved names: an unconfigured trainer sends nothing (the statistics
    // address carries the password) to a server someone may own.
    {Config::WebHost, "WEB/Host", ConfigRow::Host, "www.example.com", false, false},
    {Config::ForumHost, "WEB/ForumHost", ConfigRow::Host, "bbs.example.com", false, false},
    // Shared with the updater, as the programs have always stored them.
    {Config::ProxyEnable, "PROXY/Enable", ConfigRow::Integer, "0", false, false},
    {Config::ProxyHost, "PROXY/Host", ConfigRow::Text, "", false, false},
    {Config::ProxyPort, "PROXY/Port", ConfigRow::Integer, "0", false, false},
    {Config::ProxyUser, "PROXY/User", ConfigRow::Text, "", false, false},
    {Config::ProxyPassword, "PROXY/Pwd", ConfigRow::Text, "", true, false},
    {Config::ServiceScheme, "WEBSERVICE/Scheme", ConfigRow::RequiredText, "http", false, false},
    {Config::ServiceHost, "WEBSERVICE/Host", ConfigRow::Host, "webservice.example.com", false, false},
    {Config::ServicePort, "WEBSERVICE/Port", ConfigRow::Integer, "80", false, false},
    {Config::ServiceNamespaceHost, "WEBSERVICE/NamespaceHost", ConfigRow::Host, "webservice.example.com", false,
     false},
    // The developer entry of the main menu shows for the account that,
    // upper-cased, equals the code; empty shows it to nobody.
    {Config::DeveloperCode, "DEVELOPER/Code", ConfigRow::Text, "GBF", true, false},
    // The account whose level the developer dialog may change, and with
    // which it checks the web service.
    {Config::DeveloperAccount, "DEVELOPER/Account", ConfigRow::Text, "gbf", false, false},
    {Config::DeveloperPassword, "DEVELOPER/Password", ConfigRow::Text, "rw836nbt", true, false},
    // Folders of the developer dialog's picture tools; empty: none.
    {Config::DeveloperRenameDir, "DEVELOPER/RenameDir", ConfigRow::Text, "", false, false},
    {Config::DeveloperImageSourceDir, "DEVELOPER/ImageSourceDir", ConfigRow::Text, "", false, false},
    {Config::DeveloperImageTargetDir, "DEVELOPER/ImageTargetDir", ConfigRow::Text, "", false, false},
};

constexpr bool inOrder()
{
    for (std::size_t i = 0; i < std::size(table); ++i) {
        if (static_cast<std::size_t>(table[i].id) != i)
            return false;
    }
    return std::size(table) == static_cast<std::size_t>(Config::Count);
}
static_assert(inOrder(), "one row per Config value, in the order of the enum");

} // namespace

QString ConfigRow::name() const
{
    return QString::fromLatin1(key);
}

QVariant ConfigRow::defaultVariant() const
{
    if (type == Integer)
        return QString::fromLatin1(defaultValue).toInt(nullptr, 0);
    return QString::fromLatin1(defaultValue);
}

int ConfigRow::maxLength() const
{
    return type == Host ? 253 + 6 : 4096;
}

const ConfigRow &ConfigTable::row(Config id)
{
    return table[static_cast<int>(id)];
}

QList<const ConfigRow *> ConfigTable::rows()
{
    QList<const ConfigRow *> all;
    for (const ConfigRow &row : table)
        all << &row;
    return all;
}

const ConfigRow *ConfigTable::find(const QString &key)
{
    for (const ConfigRow &row : table) {
        if (key == QLatin1String(row.key))
            return &row;
    }
    return nullptr;
}

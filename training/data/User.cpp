/*
 * Implements the user record as a default constructor and getters and setters that each store or
 * return one member unchanged. It also provides fieldConfigs, which builds the property-to-column
 * map that UserDao returns as its own. That map ties "id" to itself and the other properties to
 * opaque columns "f1" to "f19", then "f23" and "f24".
 */
#include "User.h"

#include <QPair>

// Defaults come from the member initialisers in User.h, for example fontSize 15 and tipSound true.
User::User() = default;

QMap<QString, FieldConfig *> User::fieldConfigs()
{
    QMap<QString, FieldConfig *> map;
    // id alone is built with the flags false, true; every other entry gets true, false.
    map.insert(QStringLiteral("id"), new FieldConfig(QStringLiteral("id"), false, true));
    // Each pair is a property name, then its column, in Q_PROPERTY order. "f20" to "f22" do not
    // occur, so skinIndex maps to "f23" and lastLogin to "f24". Names must match declared
    // properties exactly, currentSelfAricleId included, since UserDao looks columns up by these
    // same strings.
    const QPair<const char *, const char *> columns[] = {
        {"account", "f1"},
        {"password", "f2"},
        {"rememberPwd", "f3"},
        {"autoLogin", "f4"},
        {"level", "f5"},
        {"numberCodes", "f6"},
        {"homeCodes", "f7"},
        {"humanPokeCodes", "f8"},
        {"dictName", "f9"},
        {"nameCN", "f10"},
        {"bestScore", "f11"},
        {"fontSize", "f12"},
        {"tipSound", "f13"},
        {"rhythmSound", "f14"},
        {"selfArticle", "f15"},
        {"currentSelfAricleId", "f16"},
        {"musicDisabled", "f17"},
        {"myMusics", "f18"},
        {"musicIndex", "f19"},
        {"skinIndex", "f23"},
        {"lastLogin", "f24"},
    };
    // Each descriptor is allocated anew, so two calls give two separate sets of objects.
    for (const auto &column : columns)
        map.insert(QLatin1String(column.first), new FieldConfig(QLatin1String(column.second), true, false));
    // 22 entries; the caller owns every FieldConfig pointer.
    return map;
}

int User::id() const
{
    return m_id;
}

void User::setId(int id)
{
    m_id = id;
}

// Returned as held, untrimmed; findByAccount trims and lowercases both sides before comparing.
QString User::account() const
{
    return m_account;
}

void User::setAccount(const QString &account)
{
    m_account = account;
}

// Returned as held; UserDao counts its length in UTF-16 units against 32767, the most a line edit
// takes.
QString User::password() const
{
    return m_password;
}

void User::setPassword(const QString &password)
{
    m_password = password;
}

bool User::rememberPwd() const
{
    return m_rememberPwd;
}

void User::setRememberPwd(bool rememberPwd)
{
    m_rememberPwd = rememberPwd;
}

// UserDao's storedAutoLogin takes the stored text as true only when it is exactly "true".
bool User::autoLogin() const
{
    return m_autoLogin;
}

void User::setAutoLogin(bool autoLogin)
{
    m_autoLogin = autoLogin;
}

int User::level() const
{
    return m_level;
}

void User::setLevel(int level)
{
    m_level = level;
}

QString User::numberCodes() const
{
    return m_numberCodes;
}

void User::setNumberCodes(const QString &numberCodes)
{
    m_numberCodes = numberCodes;
}

QString User::homeCodes() const
{
    return m_homeCodes;
}

void User::setHomeCodes(const QString &homeCodes)
{
    m_homeCodes = homeCodes;
}

QString User::humanPokeCodes() const
{
    return m_humanPokeCodes;
}

void User::setHumanPokeCodes(const QString &humanPokeCodes)
{
    m_humanPokeCodes = humanPokeCodes;
}

QString User::dictName() const
{
    return m_dictName;
}

void User::setDictName(const QString &dictName)
{
    m_dictName = dictName;
}

QString User::nameCN() const
{
    return m_nameCN;
}

void User::setNameCN(const QString &nameCN)
{
    m_nameCN = nameCN;
}

// Held as one text and not parsed here; UserDao refuses a row whose value exceeds 65,536
// characters.
QString User::bestScore() const
{
    return m_bestScore;
}

void User::setBestScore(const QString &bestScore)
{
    m_bestScore = bestScore;
}

int User::fontSize() const
{
    return m_fontSize;
}

void User::setFontSize(int fontSize)
{
    m_fontSize = fontSize;
}

bool User::tipSound() const
{
    return m_tipSound;
}

void User::setTipSound(bool tipSound)
{
    m_tipSound = tipSound;
}

bool User::rhythmSound() const
{
    return m_rhythmSound;
}

void User::setRhythmSound(bool rhythmSound)
{
    m_rhythmSound = rhythmSound;
}

bool User::selfArticle() const
{
    return m_selfArticle;
}

void User::setSelfArticle(bool selfArticle)
{
    m_selfArticle = selfArticle;
}

int User::currentSelfAricleId() const
{
    return m_currentSelfAricleId;
}

void User::setCurrentSelfAricleId(int currentSelfAricleId)
{
    m_currentSelfAricleId = currentSelfAricleId;
}

bool User::musicDisabled() const
{
    return m_musicDisabled;
}

void User::setMusicDisabled(bool musicDisabled)
{
    m_musicDisabled = musicDisabled;
}

QString User::myMusics() const
{
    return m_myMusics;
}

void User::setMyMusics(const QString &myMusics)
{
    m_myMusics = myMusics;
}

int User::musicIndex() const
{
    return m_musicIndex;
}

void User::setMusicIndex(int musicIndex)
{
    m_musicIndex = musicIndex;
}

int User::skinIndex() const
{
    return m_skinIndex;
}

void User::setSkinIndex(int skinIndex)
{
    m_skinIndex = skinIndex;
}

// A flag, bounded like the other flags to 64 characters of stored text.
bool User::lastLogin() const
{
    return m_lastLogin;
}

void User::setLastLogin(bool lastLogin)
{
    m_lastLogin = lastLogin;
}

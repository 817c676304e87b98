/*
 * Declares the user record as a QObject with 22 Q_PROPERTY entries, which the data layer uses to
 * reach its values. UserDao names User::staticMetaObject as its entity type and sets values by
 * property name. User::fieldConfigs maps each of those names to a column of "table8". The
 * accessors apply no check or conversion, so every length rule on a value lives in UserDao.
 */
#pragma once

#include "FieldConfig.h"

#include <QMap>
#include <QObject>
#include <QString>

// A training account known on this machine: one row of "table8". The data
// layer reads and writes it only through its declared properties.
class User : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int id READ id WRITE setId)
    Q_PROPERTY(QString account READ account WRITE setAccount)
    Q_PROPERTY(QString password READ password WRITE setPassword)
    Q_PROPERTY(bool rememberPwd READ rememberPwd WRITE setRememberPwd)
    Q_PROPERTY(bool autoLogin READ autoLogin WRITE setAutoLogin)
    Q_PROPERTY(int level READ level WRITE setLevel)
    Q_PROPERTY(QString numberCodes READ numberCodes WRITE setNumberCodes)
    Q_PROPERTY(QString homeCodes READ homeCodes WRITE setHomeCodes)
    Q_PROPERTY(QString humanPokeCodes READ humanPokeCodes WRITE setHumanPokeCodes)
    Q_PROPERTY(QString dictName READ dictName WRITE setDictName)
    Q_PROPERTY(QString nameCN READ nameCN WRITE setNameCN)
    Q_PROPERTY(QString bestScore READ bestScore WRITE setBestScore)
    Q_PROPERTY(int fontSize READ fontSize WRITE setFontSize)
    Q_PROPERTY(bool tipSound READ tipSound WRITE setTipSound)
    Q_PROPERTY(bool rhythmSound READ rhythmSound WRITE setRhythmSound)
    Q_PROPERTY(bool selfArticle READ selfArticle WRITE setSelfArticle)
    Q_PROPERTY(int currentSelfAricleId READ currentSelfAricleId WRITE setCurrentSelfAricleId)
    Q_PROPERTY(bool musicDisabled READ musicDisabled WRITE setMusicDisabled)
    Q_PROPERTY(QString myMusics READ myMusics WRITE setMyMusics)
    Q_PROPERTY(int musicIndex READ musicIndex WRITE setMusicIndex)
    Q_PROPERTY(int skinIndex READ skinIndex WRITE setSkinIndex)
    Q_PROPERTY(bool lastLogin READ lastLogin WRITE setLastLogin)

public:
    // Invokable because QMetaObject::newInstance needs an invokable constructor to build one from
    // the meta-object.
    Q_INVOKABLE User();

    // A fresh column map on every call; the caller owns the descriptors.
    static QMap<QString, FieldConfig *> fieldConfigs();

    // The key; unlike the other properties it keeps its own column name and its own flags in
    // fieldConfigs.
    int id() const;
    void setId(int id);
    // UserDao matches accounts trimmed and lowercased, so two rows differing only in case or
    // spaces name the same trainee.
    QString account() const;
    void setAccount(const QString &account);
    // Counted in UTF-16 units against 32767 by UserDao, because the login's line edit counts that
    // way.
    QString password() const;
    void setPassword(const QString &password);
    bool rememberPwd() const;
    void setRememberPwd(bool rememberPwd);
    bool autoLogin() const;
    void setAutoLogin(bool autoLogin);
    int level() const;
    void setLevel(int level);
    QString numberCodes() const;
    void setNumberCodes(const QString &numberCodes);
    QString homeCodes() const;
    void setHomeCodes(const QString &homeCodes);
    QString humanPokeCodes() const;
    void setHumanPokeCodes(const QString &humanPokeCodes);
    QString dictName() const;
    void setDictName(const QString &dictName);
    QString nameCN() const;
    void setNameCN(const QString &nameCN);
    // Kept as one text; parsing it into scores is left to callers.
    QString bestScore() const;
    void setBestScore(const QString &bestScore);
    int fontSize() const;
    void setFontSize(int fontSize);
    bool tipSound() const;
    void setTipSound(bool tipSound);
    bool rhythmSound() const;
    void setRhythmSound(bool rhythmSound);
    bool selfArticle() const;
    void setSelfArticle(bool selfArticle);
    int currentSelfAricleId() const;
    void setCurrentSelfAricleId(int currentSelfAricleId);
    bool musicDisabled() const;
    void setMusicDisabled(bool musicDisabled);
    QString myMusics() const;
    void setMyMusics(const QString &myMusics);
    int musicIndex() const;
    void setMusicIndex(int musicIndex);
    int skinIndex() const;
    void setSkinIndex(int skinIndex);
    bool lastLogin() const;
    void setLastLogin(bool lastLogin);

private:
    // readWithinBounds gives every column it leaves out, or finds past its bound, the value of a
    // newly made User. These initialisers are therefore what such a column reads as.
    int m_id = 0;
    QString m_account;
    QString m_password;
    bool m_rememberPwd = false;
    bool m_autoLogin = false;
    int m_level = 0;
    QString m_numberCodes;
    QString m_homeCodes;
    QString m_humanPokeCodes;
    QString m_dictName;
    QString m_nameCN;
    QString m_bestScore;
    // A newly made User, and so any refused font size, reads as 15.
    int m_fontSize = 15;
    // Likewise, a newly made User has the tip sound on, so a refused value turns it on.
    bool m_tipSound = true;
    bool m_rhythmSound = false;
    bool m_selfArticle = false;
    int m_currentSelfAricleId = 0;
    bool m_musicDisabled = false;
    QString m_myMusics;
    int m_musicIndex = 0;
    int m_skinIndex = 0;
    // A refused lastLogin reads as false.
    bool m_lastLogin = false;
};

#pragma once

#include "ServiceStore.h"
#include "TextScrambler.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

// The operations of the web service, on plain (deciphered) arguments. Each
// answers the plain "resultXml" text; the HTTP side enciphers it.
//
// Test hooks: with setRecording(true), every call is kept with its
// deciphered arguments (in memory only, never logged; off by default, so
// the program keeps nothing); refuseNext() makes the next call of an
// operation answer success FALSE with a tip; answerEmptyNext() makes it
// answer success TRUE with an empty "NewDataSet"; setDuplicateUploadScore() sets
// what the account check reports for an account.
class ServiceOperations
{
public:
    struct Call
    {
        QString operation;
        QMap<QString, QString> arguments;
    };

    ServiceOperations(ServiceStore &store, const QString &origin);

    static const QStringList &operations();
    // False for an operation the service does not know.
    bool handle(const QString &operation, QMap<QString, QString> arguments, QString &resultXml);
    // The same for arguments as a call brings them, enciphered. A wrong
    // account or password is answered once those two are deciphered: the
    // rest (an upload's megabyte of training data) is not, for nothing.
    bool handleEnciphered(const QString &operation, QMap<QString, QString> enciphered, QString &resultXml);

    void setRecording(bool on);
    QList<Call> calls() const;
    void clearCalls();
    void refuseNext(const QString &operation, const QString &tip);
    void answerEmptyNext(const QString &operation);
    void setDuplicateUploadScore(const QString &userid, int value);

    // Articles of each category an account holds at most, unless its
    // "packageSize" says otherwise.
    static constexpr int packageSize = 3;
    static constexpr int maxLevel = 63;

private:
    QString checkAndGetDictInfo(const QMap<QString, QString> &args);
    QString checkUserAccount(const QMap<QString, QString> &args);
    QString downLoadArticle(const QMap<QString, QString> &args);
    QString receiveUpLoadData(QMap<QString, QString> args);
    QString changePassword(const QMap<QString, QString> &args);
    QString submitPasswordProtection(const QMap<QString, QString> &args);
    QString submitAccountOtherInfo(const QMap<QString, QString> &args);
    QString getWsktImagesList(const QMap<QString, QString> &args);

    QJsonObject *account(const QMap<QString, QString> &args, const QString &passwordKey = QStringLiteral("userpwd"));
    QString package(QJsonObject &account, const QMap<QString, QString> &used, const QString &upgradeInfo);
    QString stored(const QString &resultXml, const QJsonObject &newUpload = QJsonObject());

    ServiceStore &m_store;
    QString m_origin;
    TextScrambler m_scrambler;
    bool m_recording = false;
    QList<Call> m_calls;
    QHash<QString, QString> m_refusals;
    QSet<QString> m_empties;
    QHash<QString, int> m_duplicates;
    // The accounts as they were before the call in progress: what a failed
    // save puts back.
    QMap<QString, QJsonObject> m_accountsBefore;
};

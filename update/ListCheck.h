#pragma once

#include "UpdateList.h"
#include "UpdateRequest.h"

#include <QObject>
#include <QString>

#include <memory>

class QNetworkAccessManager;
class QTextDecoder;
class QUrl;

// The updater's check: fetches the server's update list (through the proxy
// "config.ini" names, if any) and compares it with the local record
// "update.xml". Ends with failed() when the list did not come whole, else
// with found().
class ListCheck : public QObject
{
    Q_OBJECT

public:
    // listFile: the local record; scriptName: the hand-over script, which
    // every update fetches last.
    ListCheck(QNetworkAccessManager *manager, const QString &listFile, const QString &scriptName,
              QObject *parent = nullptr);
    ~ListCheck() override;

    void start(const QUrl &listUrl);
    // From start() until failed() or found() is told, or abort(): the list's
    // request is out exactly then.
    bool isRunning() const;
    // Drops a check in progress: nothing of it is reported.
    void abort();

    // Whether the update last found is still missing from the local record:
    // another updater (or the script of an earlier one) may have installed
    // it since.
    bool offerStands() const;

signals:
    void failed();
    void found(const UpdateCheck &check);

private:
    void readList();
    void finish();
    // The local record as text; empty when there is none.
    QString readLocalList() const;

    QNetworkAccessManager *m_manager;
    UpdateRequest m_request;
    QString m_listFile;
    QString m_scriptName;
    QString m_listText;
    // A GBK character may arrive split over two reads.
    std::unique_ptr<QTextDecoder> m_decoder;
};

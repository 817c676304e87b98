#pragma once

#include "BaseSimpleWindow.h"
#include "DictList.h"
#include "TextScrambler.h"

#include <QPointer>
#include <QString>

#include <memory>

class ArticleService;
class SoapHttp;
class SoapXmlDocument;
class TextLabel;
class TrainHistoryService;
class UserService;
class WaitingWindow;

// The account check with the web service: the trainee picks a courseware,
// the server checks the account, and then the courseware is downloaded
// (account-check mode) or the training results are uploaded (upload mode),
// the package stored in one transaction.
//
// Openers make it and call start(), nothing more: the window is shown only
// once the courseware list came, runs modally, and deletes itself when it
// closes; a window that never showed (settings cancelled, refusal or fault
// of the list) deletes itself as well. The calls are chained by
// requestState: 0 courseware list, 1 account check, 2 download, 3 upload.
//
// Everything the server sends shows as plain text.
class CheckUpdateWindow : public BaseSimpleWindow
{
    Q_OBJECT

public:
    CheckUpdateWindow(const QString &userid, const QString &userpwd, QWidget *parent = nullptr,
                      bool uploadMode = false);
    ~CheckUpdateWindow() override;

    void start();
    void handleDownloadResult(SoapXmlDocument *xmlDoc);

    static QString accountCheckText();
    static QString uploadText(const QString &dictName);
    static QString successText(const QString &elapsed);

    QWidget *ownerWidget;
    std::unique_ptr<UserService> userService;
    std::unique_ptr<ArticleService> articleService;
    std::unique_ptr<TrainHistoryService> trainHistoryService;
    QString userid;
    QString userpwd;
    bool uploadMode;
    TextScrambler scrambler;
    SoapHttp *soapHttp;
    TextLabel *explanationLabel;
    QPointer<WaitingWindow> waitingWindow;
    // The coursewares of the last courseware list, in reply order, and the
    // column that shows them.
    DictListModel *dictModel;
    DictListView *dictList;
    TextLabel *memoLabel;
    // The chosen courseware's row; -1 until one is chosen.
    int selectedDict = -1;
    int requestState = 0;
    // When the download or upload began, on the clock's monotonic time: the
    // time taken is told from it, whatever held the event loop meanwhile.
    qint64 transferStart = 0;

signals:
    // A first download stored this account while nobody was logged in: the
    // login window logs it in and lists it.
    void newAccountStored(const QString &account);

public slots:
    void getSoapResponse(SoapXmlDocument *xmlDoc);
    void getSoapFault(const QString &fault);
    void requestDictInfo();
    void requestAccountInfo();
    void requestUploadData();
    void requestDownloadArticle();
    void clickDictRow(int row);
    void clickBtnOk();

private:
    void showDictList(SoapXmlDocument *xmlDoc);
    void handleAccountReply(const SoapXmlDocument *xmlDoc);
    // The chosen courseware; one of id 0 and no name while none is.
    Dict chosenDict() const;
    void startDownload();
    void startUpload();
    // Replaces the note of the call in progress and shows the new one.
    void showWaiting(const QString &title, const QString &text, QWidget *parent, int extraWidth = 0);
    void closeWaiting();
    void message(int icon, const QString &title, const QString &text, bool plainText);
};

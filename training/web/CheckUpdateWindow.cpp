#include "CheckUpdateWindow.h"

#include "AccountReply.h"
#include "AppConst.h"
#include "ArticleService.h"
#include "Clock.h"
#include "CoursewarePackage.h"
#include "DictList.h"
#include "FeedbackPageWindow.h"
#include "HandlerWait.h"
#include "NetConfig.h"
#include "NetErrorBox.h"
#include "Prompter.h"
#include "ProgramMemory.h"
#include "PushButton3.h"
#include "ReplyNotice.h"
#include "SoapHttp.h"
#include "SoapXmlDocument.h"
#include "TextLabel.h"
#include "ThreadConnection.h"
#include "TrainHistoryService.h"
#include "User.h"
#include "UserService.h"
#include "WaitingWindow.h"
#include "Workers.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QFutureWatcher>
#include <QMap>
#include <QMetaProperty>
#include <QMutex>
#include <QMutexLocker>
#include <QScrollArea>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QtDebug>

#include <memory>
#include <utility>

namespace {

const QString tipTitle = QStringLiteral("温馨提示");

// Nobody is logged in while the current user is missing or is the default
// record that stands in before the first login.
bool loggedIn()
{
    return AppConst::currentUser && AppConst::currentUser->id() > 0;
}

// Every stored field of one user written into another.
void copyFields(const User &from, User *to)
{
    const QMetaObject *meta = from.metaObject();
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        property.write(to, property.read(&from));
    }
}

// A user of its own for a worker, with every stored field of the one given.
std::shared_ptr<User> copyOf(const User &user)
{
    auto copy = std::make_shared<User>();
    copyFields(user, copy.get());
    return copy;
}

// Waits for work on a worker thread while the window's events go on, so
// that a large package holds the window still for no step of its reading
// or storing. False when the window closed meanwhile: the work then ends on
// its own, with nothing of the window.
template<typename T>
bool awaitAside(QObject *window, const QFuture<T> &future)
{
    QFutureWatcher<T> watcher;
    watcher.setFuture(future);
    return HandlerWait::waitUntil(window, &watcher, &QFutureWatcherBase::finished,
                                  [&future] { return future.isFinished(); });
}

struct StoreOutcome
{
    bool stored = false;
    QString message;
};

// Once a package has come, it is read and stored whether or not the window
// still waits for it: a quit then waits for the workers (Workers::finishAll)
// and ends with the courseware kept. Whoever comes to a read package while
// the window no longer waits stores it: the reading job, when the window
// closed while it read, or the window's handler, when the reading had ended.
struct PackageHandOver
{
    QMutex mutex;
    bool readEnded = false;
    bool read = false;
    bool windowGone = false;
};

// Stores the package with the user it makes, mends or updates, on a
// worker. The user is the worker's own: a new one, or a copy of the
// logged-in one, whose package fields are applied here as the window
// applies them to its own.
StoreOutcome storePackage(const CoursewarePackage &package, User *user, const QString &dictName, bool newUser,
                          const QString &userid, const QString &userpwd)
{
    StoreOutcome outcome;
    const ThreadConnection connection;
    if (!connection.isOpen()) {
        outcome.message = QStringLiteral("保存课件失败！") + connection.lastError().text();
        return outcome;
    }
    if (newUser) {
        // The account's own row, left out at every read for a value past its
        // bound, is this account's record: stored as the row it is, with its
        // id, its history and its codes, and with what the service sends in
        // place of what it held. A second row would hide them from every page
        // and leave the refusal to come back at each start. The store below
        // writes it in its one transaction, or leaves it as it was.
        UserService users;
        const std::unique_ptr<User> refused(users.getRefusedUserByAccount(userid));
        if (refused) {
            copyFields(*refused, user);
            // The password the service has just taken, unless the package
            // brings its own.
            user->setPassword(userpwd);
        }
    }
    package.applyTo(user, dictName);
    if (newUser) {
        // A user stored without account or password could never log in.
        if (user->account().trimmed().isEmpty())
            user->setAccount(userid);
        if (user->password().isEmpty())
            user->setPassword(userpwd);
    }
    ArticleService service;
    outcome.stored = service.saveDownloadedArticles(user, package.testArticles, package.readArticles,
                                                    package.shortArticles, package.questions, package.usedTestIds,
                                                    package.usedReadIds, package.usedShortIds);
    outcome.message = service.message();
    return outcome;
}

QScrollArea *scrollAreaFor(QWidget *inner)
{
    auto *area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setWidget(inner);
    return area;
}

} // namespace

CheckUpdateWindow::CheckUpdateWindow(const QString &userid, const QString &userpwd, QWidget *parent,
                                     bool uploadMode)
    : BaseSimpleWindow(parent, true)
    , ownerWidget(parent)
    , userService(std::make_unique<UserService>())
    , articleService(std::make_unique<ArticleService>())
    , trainHistoryService(std::make_unique<TrainHistoryService>())
    , userid(userid)
    , userpwd(userpwd)
    , uploadMode(uploadMode)
    , transferStart(Clock::current()->monotonicMsecs())
{
    setObjectName(QStringLiteral("CheckUpdateWindow"));
    closeMode = 0;
    maximizeAllowed = false;
    setTitleText(QStringLiteral("核对更新帐号"));
    if (uploadMode)
        setTitleText(QStringLiteral("上传更新——选择课件"));
    showCloseButtonOnly();
    setFixedSize(500, 500);

    auto *body = new QWidget;
    QPalette palette = body->palette();
    palette.setColor(QPalette::Window, QColor(QStringLiteral("#FFFFFF")));
    body->setPalette(palette);
    body->setAutoFillBackground(true);
    auto *bodyLayout = new QHBoxLayout(body);

    explanationLabel = new TextLabel(accountCheckText(), 11, QStringLiteral("#000000"), 50);
    explanationLabel->setObjectName(QStringLiteral("explanationLabel"));
    // The upload text carries the courseware name the server gave.
    explanationLabel->setTextFormat(Qt::PlainText);
    explanationLabel->setWordWrap(true);
    explanationLabel->setContentsMargins(10, 10, 10, 10);
    if (uploadMode)
        explanationLabel->setText(uploadText(AppConst::currentUser ? AppConst::currentUser->dictName() : QString()));
    explanationLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QScrollArea *leftArea = scrollAreaFor(explanationLabel);

    auto *rightColumn = new QVBoxLayout;
    dictModel = new DictListModel(this);
    dictList = new DictListView;
    dictList->setObjectName(QStringLiteral("dictArea"));
    dictList->setModel(dictModel);
    dictList->setFixedWidth(200);
    connect(dictList, &DictListView::chosen, this, &CheckUpdateWindow::clickDictRow);
    rightColumn->addWidget(dictList, 1);
    memoLabel = new TextLabel(QString(), 11, QStringLiteral("#0000FF"), 50);
    memoLabel->setObjectName(QStringLiteral("memoLabel"));
    memoLabel->setTextFormat(Qt::PlainText);
    memoLabel->setWordWrap(true);
    memoLabel->setContentsMargins(5, 5, 5, 5);
    memoLabel->setFixedWidth(200);
    rightColumn->addWidget(memoLabel, 1, Qt::AlignTop);

    bodyLayout->addWidget(leftArea, 1);
    bodyLayout->addLayout(rightColumn, 0);
    contentLayout->addWidget(body, 1);

    auto *okButton = new PushButton3(QSize(80, 30), QStringLiteral("确 定"), 10, QStringLiteral("black"));
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &CheckUpdateWindow::clickBtnOk);
    auto *cancelButton = new PushButton3(QSize(80, 30), QStringLiteral("取 消"), 10, QStringLiteral("black"));
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    connect(cancelButton, &QPushButton::clicked, this, &QWidget::close);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(okButton, 0, Qt::AlignCenter);
    buttonRow->addWidget(cancelButton, 0, Qt::AlignCenter);
    buttonRow->setContentsMargins(0, 10, 0, 10);
    contentLayout->addLayout(buttonRow);
    contentLayout->setSpacing(0);
    contentLayout->setContentsMargins(2, 0, 2, 2);

    soapHttp = new SoapHttp;
    connect(soapHttp, &SoapHttp::signalSoapResponse, this, &CheckUpdateWindow::getSoapResponse);
    connect(soapHttp, &SoapHttp::signalFault, this, &CheckUpdateWindow::getSoapFault);
}

CheckUpdateWindow::~CheckUpdateWindow()
{
    // The window may go inside one of the client's signals.
    soapHttp->deleteLater();
    // The list's rows and the reply were freed in many small blocks, whose
    // pages the heaps keep: they go back once the client, which holds the
    // last of the reply, is gone with all it owns.
    connect(soapHttp, &QObject::destroyed, QCoreApplication::instance(),
            [] { QTimer::singleShot(0, QCoreApplication::instance(), &ProgramMemory::giveBackFreed); });
    closeWaiting();
}

QString CheckUpdateWindow::accountCheckText()
{
    return QStringLiteral("    如果您是首次进行核对更新帐号，请选择您要使用的“训练课件”，系统将核对更新您的帐号信息，并下载选定课件；\n\n"
                          "    如果您已经选定过课件，则不能在此更改，系统仅核对更新您的帐号信息。\n\n"
                          "    何时可以更改训练课件？\n\n"
                          "    课件选定后，在本次训练过程中不能更改课件；\n\n"
                          "    当您完成本次训练后，在“上传更新”时可以更改训练课件，这样您在下一次训练中就可以使用选定课件进行训练。");
}

QString CheckUpdateWindow::uploadText(const QString &dictName)
{
    return QStringLiteral("    您已经完成本次训练的课程要求，可以上传训练数据并更新下一次训练课程了！\n\n"
                          "    您当前使用的课件是：")
        + dictName
        + QStringLiteral("\n\n    您可以继续使用本次训练的课件，也可以更换其它课件。一旦更换，则下一次训练课程中途将不能再次更换，请慎重！\n\n"
                         "    何时可以更改训练课件？\n\n"
                         "    当您完成本次训练后，在“上传更新”时可以更改训练课件，这样您在下一次训练中就可以使用选定课件进行训练。");
}

QString CheckUpdateWindow::successText(const QString &elapsed)
{
    return QStringLiteral("课件下载完成！相关训练数据已下载到本地（耗时：") + elapsed
        + QStringLiteral("），您可以开始训练了！");
}

void CheckUpdateWindow::start()
{
    if (!NetConfig::confirm(ownerWidget)) {
        deleteLater();
        return;
    }
    showWaiting(QStringLiteral("联网提示"), QStringLiteral("正在连接服务器，请稍候……"), ownerWidget);
    Clock::current()->singleShot(100, this, [this] { requestDictInfo(); });
}

void CheckUpdateWindow::requestDictInfo()
{
    QMap<QString, QString> arguments;
    arguments.insert(QStringLiteral("userid"), userid);
    arguments.insert(QStringLiteral("userpwd"), userpwd);
    arguments.insert(QStringLiteral("showAll"), uploadMode ? QStringLiteral("true") : QStringLiteral("false"));
    requestState = 0;
    soapHttp->setDataSetForm(DictListModel::form());
    soapHttp->sendRequest(QStringLiteral("CheckAndGetDictInfoToXml"), arguments);
}

void CheckUpdateWindow::getSoapResponse(SoapXmlDocument *xmlDoc)
{
    closeWaiting();
    if (!xmlDoc) {
        NetErrorBox::showNoReply(this);
        return;
    }
    if (!xmlDoc->success) {
        message(requestState == 1 ? Prompter::Warning : Prompter::Critical, tipTitle, xmlDoc->tip, true);
        if (requestState == 0)
            deleteLater();
        return;
    }
    if (!xmlDoc->hasDataSetContent()) {
        if (requestState == 0) {
            message(Prompter::Warning, tipTitle, QStringLiteral("未获取到供您使用的训练课件！"), false);
            deleteLater();
        }
        return;
    }
    switch (requestState) {
    case 0:
        showDictList(xmlDoc);
        break;
    case 1:
        handleAccountReply(xmlDoc);
        break;
    case 2:
        handleDownloadResult(xmlDoc);
        break;
    case 3:
        // The records are on the server once it answered with success: they
        // go before anything is stored or shown, so that a trainer ending
        // meanwhile cannot send them a second time.
        trainHistoryService->deleteUserHistories();
        handleDownloadResult(xmlDoc);
        AppConst::refreshAccountInfo();
        AppConst::refreshStatistics();
        break;
    default:
        break;
    }
}

void CheckUpdateWindow::getSoapFault(const QString &fault)
{
    closeWaiting();
    NetErrorBox::showFault(this, fault);
    if (requestState == 0)
        deleteLater();
}

void CheckUpdateWindow::showDictList(SoapXmlDocument *xmlDoc)
{
    // A list with a field over its limit (the chosen courseware's name is
    // stored with the user) or past the rows allowed was refused as a reply
    // that does not read. The rows are the list's from here.
    dictModel->setRows(std::exchange(xmlDoc->rows, {}));
    selectedDict = -1;

    // Chosen after the connection, so that the memo shows.
    int preselected = -1;
    if (loggedIn())
        preselected = dictModel->rowOf(AppConst::currentUser->dictName());
    else if (dictModel->rowCount() > 0)
        preselected = 0;
    if (preselected >= 0)
        dictList->choose(preselected);

    // A real exec() deletes this window on return; a scripted one may leave
    // it, and then it goes here. Nothing else touches it afterwards.
    QPointer<CheckUpdateWindow> self(this);
    Prompter::exec(this);
    if (self)
        self->deleteLater();
}

void CheckUpdateWindow::clickDictRow(int row)
{
    selectedDict = row;
    memoLabel->setText(dictModel->at(row).memo);
}

Dict CheckUpdateWindow::chosenDict() const
{
    return selectedDict >= 0 && selectedDict < dictModel->rowCount() ? dictModel->at(selectedDict) : Dict();
}

void CheckUpdateWindow::clickBtnOk()
{
    const Dict chosen = chosenDict();
    if (memoLabel->text().trimmed().isEmpty() || selectedDict < 0) {
        message(Prompter::Critical, QStringLiteral("错误提示"), QStringLiteral("请选择训练课件！"), false);
        return;
    }
    if (dictModel->rowCount() >= 2) {
        Prompter::Message question;
        question.parent = this;
        question.icon = Prompter::Question;
        question.title = tipTitle;
        question.text = QStringLiteral("您选择的课件是：") + chosen.name + QStringLiteral("。\n\n课件说明：\n")
                      + chosen.memo + QStringLiteral("\n\n确定选择该课件吗？");
        question.buttons = QStringList{Prompter::yesText, Prompter::noText};
        question.defaultButton = 1;
        question.plainText = true;
        if (Prompter::current()->showMessage(question) != 0)
            return;
    }
    showWaiting(QStringLiteral("核对更新"), QStringLiteral("正在进行核对更新，请稍候……"), this);
    Clock::current()->singleShot(100, this, [this] { requestAccountInfo(); });
}

void CheckUpdateWindow::requestAccountInfo()
{
    QMap<QString, QString> arguments;
    arguments.insert(QStringLiteral("userid"), userid);
    arguments.insert(QStringLiteral("userpwd"), userpwd);
    if (!AppConst::superAdminMode && trainHistoryService->levelTestCount() > 0)
        arguments.insert(QStringLiteral("trainDataString"), trainHistoryService->trainDataString());
    requestState = 1;
    soapHttp->setDataSetForm(AccountReply::form());
    soapHttp->sendRequest(QStringLiteral("CheckUserAccountIsExistedToXml"), arguments);
}

void CheckUpdateWindow::handleAccountReply(const SoapXmlDocument *xmlDoc)
{
    // A reply with a field over its limit was refused as one that does not
    // read, and nothing of it is stored.
    const AccountReply reply = AccountReply::read(xmlDoc->rows, scrambler);
    int duplicate = reply.duplicateUploadScore;
    if (loggedIn()) {
        User *user = AppConst::currentUser;
        // A reply without a level says nothing about the local one, so it
        // neither differs nor costs the history.
        if (duplicate == 1 || (reply.hasSpeedLevel && user->level() != reply.speedLevel)) {
            trainHistoryService->deleteUserHistories();
            duplicate = 1;
        }
        if (reply.hasPassword)
            user->setPassword(reply.password);
        user->setNameCN(reply.nameCN);
        if (reply.hasSpeedLevel)
            user->setLevel(reply.speedLevel);
        user->setDictName(chosenDict().name);
        userService->updateUser(user);
        if (!uploadMode)
            userService->settingsStringToUser(user, reply.localData);
        AppConst::refreshAccountInfo();
    }

    if (uploadMode) {
        if (duplicate == 1) {
            message(Prompter::Warning, tipTitle,
                    QStringLiteral("上传的训练数据出现异常，可能是网络故障所导致！\n已为您校正训练数据，可以开始新的训练！"),
                    false);
            close();
        } else {
            startUpload();
        }
    } else if (!loggedIn() || reply.needDownArticle == 1) {
        startDownload();
    } else {
        message(Prompter::Information, tipTitle, QStringLiteral("您本地的帐号信息已经更新！"), false);
        close();
    }
}

void CheckUpdateWindow::startDownload()
{
    transferStart = Clock::current()->monotonicMsecs();
    showWaiting(QStringLiteral("核对更新"),
                QStringLiteral("正在下载训练课件，请稍候……\n视当前网络情况，可能需要几十秒或几分钟……"), this, 120);
    Clock::current()->singleShot(100, this, [this] { requestDownloadArticle(); });
}

void CheckUpdateWindow::startUpload()
{
    transferStart = Clock::current()->monotonicMsecs();
    showWaiting(QStringLiteral("上传更新"), QStringLiteral("正在上传训练数据和更新课件，请稍候……"), this);
    Clock::current()->singleShot(100, this, [this] { requestUploadData(); });
}

void CheckUpdateWindow::requestDownloadArticle()
{
    QMap<QString, QString> arguments;
    arguments.insert(QStringLiteral("userid"), userid);
    arguments.insert(QStringLiteral("userpwd"), userpwd);
    arguments.insert(QStringLiteral("usedtestid"), QString());
    arguments.insert(QStringLiteral("usedreadid"), QString());
    arguments.insert(QStringLiteral("usedshortid"), QString());
    arguments.insert(QStringLiteral("dictid"), QString::number(chosenDict().id));
    requestState = 2;
    // The package is read as it goes, never as a tree.
    soapHttp->setDataSetForm(SoapXmlDocument::DataSetForm::wholeText());
    soapHttp->sendRequest(QStringLiteral("DownLoadArticleToXml"), arguments);
}

void CheckUpdateWindow::requestUploadData()
{
    User *user = AppConst::currentUser;
    QMap<QString, QString> arguments;
    arguments.insert(QStringLiteral("userid"), userid);
    arguments.insert(QStringLiteral("userpwd"), userpwd);
    arguments.insert(QStringLiteral("trainDataString"), trainHistoryService->trainDataString());
    arguments.insert(QStringLiteral("usedshortid"), articleService->usedArticleIds(user, QStringLiteral("短篇类")));
    arguments.insert(QStringLiteral("usedreadid"), articleService->usedArticleIds(user, QStringLiteral("阅读类")));
    arguments.insert(QStringLiteral("usedtestid"), articleService->usedArticleIds(user, QStringLiteral("测试类")));
    arguments.insert(QStringLiteral("speedlevel"), QString::number(user ? user->level() : 0));
    arguments.insert(QStringLiteral("dictid"), QString::number(chosenDict().id));
    arguments.insert(QStringLiteral("localData"), userService->userToSettingsString(user));
    requestState = 3;
    // The package is read as it goes, never as a tree.
    soapHttp->setDataSetForm(SoapXmlDocument::DataSetForm::wholeText());
    soapHttp->sendRequest(QStringLiteral("ReceiveUpLoadDataToXml"), arguments);
}

void CheckUpdateWindow::handleDownloadResult(SoapXmlDocument *xmlDoc)
{
    // While nobody is logged in the package makes a new user, stored by the
    // import; the login then loads its stored copy.
    User *const loggedInUser = loggedIn() ? AppConst::currentUser : nullptr;
    // The worker stores a copy of a logged-in user, which the window may
    // read meanwhile; a new user is the worker's alone. Made before the
    // reading: the store may begin without the window.
    const std::shared_ptr<User> storedUser = loggedInUser ? copyOf(*loggedInUser) : std::make_shared<User>();
    const QString dictName = chosenDict().name;
    // Both requests that bring a package ask for its text form. The package
    // is read and stored on a worker, which owns all it touches: a package
    // of thousands of articles takes it seconds.
    auto package = std::make_shared<CoursewarePackage>();
    const auto store = [package, storedUser, dictName, isNew = !loggedInUser, id = userid, pwd = userpwd] {
        return storePackage(*package, storedUser.get(), dictName, isNew, id, pwd);
    };
    QString text = xmlDoc->resultText;
    // The package holds all of it once read; the result of a large one would
    // be the biggest thing in memory while the package is stored.
    xmlDoc->resultText = QString();
    const TextScrambler decoder = scrambler;
    auto source = std::make_shared<QString>(std::move(text));
    auto handOver = std::make_shared<PackageHandOver>();
    const QFuture<bool> reading = Workers::run([package, source, decoder, handOver, store] {
        const bool read = package->readText(*source, decoder);
        *source = QString();
        {
            QMutexLocker lock(&handOver->mutex);
            handOver->readEnded = true;
            handOver->read = read;
            if (!handOver->windowGone || !read)
                return read;
        }
        store();
        return read;
    });
    QPointer<CheckUpdateWindow> self(this);
    if (!awaitAside(this, reading)) {
        // The window may be gone: nothing of it from here.
        bool storeNow = false;
        {
            QMutexLocker lock(&handOver->mutex);
            handOver->windowGone = true;
            storeNow = handOver->readEnded && handOver->read;
        }
        if (storeNow)
            Workers::run(store);
        return;
    }
    if (!reading.result()) {
        // Told as a reply that does not read, and nothing of it stored.
        message(Prompter::Critical, tipTitle, package->refusal, true);
        return;
    }
    if (loggedInUser)
        package->applyTo(loggedInUser, dictName);

    showWaiting(QStringLiteral("联网提示"), QStringLiteral("正在处理课件资料，请稍候……"), this);
    // Let the note paint first.
    if (!HandlerWait::wait(this, 100)) {
        Workers::run(store);
        if (self)
            closeWaiting();
        return;
    }

    const QFuture<StoreOutcome> storing = Workers::run(store);
    if (!awaitAside(this, storing))
        return;
    closeWaiting();
    const StoreOutcome outcome = storing.result();
    if (!outcome.stored) {
        message(Prompter::Critical, tipTitle, outcome.message, true);
        return;
    }

    // The note's own count goes by the ticks of its timer, which stop while
    // the reply is read or the package stored.
    const qint64 taken = qMax<qint64>(0, Clock::current()->monotonicMsecs() - transferStart);
    message(Prompter::Information, tipTitle, successText(WaitingWindow::formatElapsed(int(taken / 1000))), false);
    close();

    if (!AppConst::currentUser)
        emit newAccountStored(userid);
    if (!self)
        return;
    if (!package->localData.trimmed().isEmpty() && loggedIn())
        userService->settingsStringToUser(AppConst::currentUser, package->localData);
    if (!package->sysMessage.trimmed().isEmpty())
        message(Prompter::Information, QStringLiteral("慧眸达系统公告"), package->sysMessage, true);

    const QString address = package->feedbackUrl.trimmed();
    if (address.isEmpty())
        return;
    if (!FeedbackPageWindow::canOpen(QUrl(address, QUrl::TolerantMode))) {
        qWarning("The feedback page was not opened: its address is no http or https address.");
        return;
    }
    QPointer<FeedbackPageWindow> page = new FeedbackPageWindow(address);
    Prompter::exec(page);
    if (page)
        page->deleteLater();
}

void CheckUpdateWindow::showWaiting(const QString &title, const QString &text, QWidget *parent, int extraWidth)
{
    waitingWindow = new WaitingWindow(title, text, parent, true);
    if (extraWidth)
        waitingWindow->setFixedWidth(waitingWindow->width() + extraWidth);
    waitingWindow->show();
}

void CheckUpdateWindow::closeWaiting()
{
    if (waitingWindow)
        waitingWindow->close();
}

void CheckUpdateWindow::message(int icon, const QString &title, const QString &text, bool plainText)
{
    Prompter::Message box;
    box.parent = this;
    box.icon = static_cast<Prompter::Icon>(icon);
    box.title = title;
    box.text = ReplyNotice::forBox(text);
    box.buttons = QStringList{Prompter::okText};
    box.defaultButton = 0;
    box.plainText = plainText;
    Prompter::current()->showMessage(box);
}

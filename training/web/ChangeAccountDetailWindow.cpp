/*
 * A dialog that reads one account's password-protection question or profile from the server, lets
 * the user edit it, and sends it back. requestState tracks the step: 0 and 1 read the question and
 * profile pages, and 2 and 3 submit them. getSoapResponse and getSoapFault branch on it.
 * startPasswordProtection or startAccountOtherInfo must be called first. Either one shows a
 * waiting window and sends the read 100 ms later; a successful read runs the dialog with exec(),
 * and a failed read deletes the window. The packed city and other-info texts are written and
 * parsed by the static helpers.
 */
#include "ChangeAccountDetailWindow.h"

#include "AppConst.h"
#include "NetConfig.h"
#include "NetErrorBox.h"
#include "Prompter.h"
#include "PushButton3.h"
#include "ReplyNotice.h"
#include "SoapHttp.h"
#include "SoapXmlDocument.h"
#include "TextLabel.h"
#include "User.h"
#include "WaitingWindow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString black = QStringLiteral("#000000");
// U+FF1A, the fullwidth colon that ends each otherInfoLabels entry. readOtherInfo splits each line
// on it.
const QChar colon(0xFF1A);
// This order matches the values in otherInfoText and the array indices returned by readOtherInfo.
const QString otherInfoLabels[5] = {QStringLiteral("QQ："), QStringLiteral("通讯地址："), QStringLiteral("联系电话："),
                                    QStringLiteral("文化背景："), QStringLiteral("职业：")};

TextLabel *caption(const QString &text, const QString &colour = black)
{
    return new TextLabel(text, 11, colour, 50);
}

TextLabel *note(const QString &text)
{
    auto *label = new TextLabel(text, 9, QStringLiteral("gray"), 50);
    label->setWordWrap(true);
    return label;
}

QComboBox *choiceList(const QString &name, const QStringList &entries)
{
    auto *combo = new QComboBox;
    combo->setObjectName(name);
    combo->setEditable(false);
    // Each item's data is its own text. select() looks items up by that text.
    for (const QString &entry : entries)
        combo->addItem(entry, entry);
    return combo;
}

template <typename T>
T *named(T *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

// The width at which a line edit shows the whole of a text (its
// placeholder), at least the given one: the text, QLineEdit's 2 px each side
// of it, its text margins and the frame its style draws.
int widthShowing(QLineEdit *edit, const QString &text, int least)
{
    edit->ensurePolished();
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const QMargins margins = edit->textMargins();
    const int inner = edit->fontMetrics().horizontalAdvance(text) + 2 * 2 + margins.left() + margins.right() + 1;
    const QSize outer =
        edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(inner, edit->sizeHint().height()), edit);
    return qMax(least, outer.width());
}

QHBoxLayout *row(QWidget *label, QWidget *field, int fieldStretch = 0)
{
    auto *layout = new QHBoxLayout;
    layout->addWidget(label);
    layout->addWidget(field, fieldStretch);
    return layout;
}

void select(QComboBox *combo, const QString &text)
{
    // The match is exact and case-sensitive. Text that matches no entry leaves the current choice,
    // which is the first entry after construction.
    const int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        combo->setCurrentIndex(index);
}

} // namespace

const QStringList ChangeAccountDetailWindow::provinces{
    QStringLiteral("安徽"), QStringLiteral("北京"), QStringLiteral("重庆"), QStringLiteral("福建"), QStringLiteral("甘肃"),
    QStringLiteral("广东"), QStringLiteral("广西"), QStringLiteral("贵州"), QStringLiteral("河北"), QStringLiteral("河南"),
    QStringLiteral("黑龙江"), QStringLiteral("湖北"), QStringLiteral("湖南"), QStringLiteral("海南"), QStringLiteral("吉林"),
    QStringLiteral("江苏"), QStringLiteral("江西"), QStringLiteral("辽宁"), QStringLiteral("内蒙古"), QStringLiteral("宁夏"),
    QStringLiteral("青海"), QStringLiteral("山东"), QStringLiteral("山西"), QStringLiteral("陕西"), QStringLiteral("上海"),
    QStringLiteral("四川"), QStringLiteral("天津"), QStringLiteral("新疆"), QStringLiteral("西藏"), QStringLiteral("云南"),
    QStringLiteral("浙江"), QStringLiteral("港澳台"), QStringLiteral("国外")};
const QStringList ChangeAccountDetailWindow::speeds{QStringLiteral("1000字"), QStringLiteral("3000字"),
                                                     QStringLiteral("5000字"), QStringLiteral("1万字"),
                                                     QStringLiteral("万字以上")};
const QStringList ChangeAccountDetailWindow::educations{
    QStringLiteral("小学"),     QStringLiteral("初中"),     QStringLiteral("高中"),         QStringLiteral("大中专"),
    QStringLiteral("本科"),     QStringLiteral("硕士"),     QStringLiteral("博士"),         QStringLiteral("MBA"),
    QStringLiteral("备考硕士"), QStringLiteral("备考MBA"),  QStringLiteral("备考博士"),     QStringLiteral("备考司法考试"),
    QStringLiteral("备考公务员"), QStringLiteral("备考经济金融类"), QStringLiteral("备考英语类"), QStringLiteral("其它")};
const QStringList ChangeAccountDetailWindow::jobs{
    QStringLiteral("学生"),   QStringLiteral("科研与教育"), QStringLiteral("政府机关"), QStringLiteral("金融保险"),
    QStringLiteral("IT行业"), QStringLiteral("制造业"),     QStringLiteral("商业"),     QStringLiteral("服务业"),
    QStringLiteral("医疗卫生"), QStringLiteral("个体"),     QStringLiteral("社会福利业"), QStringLiteral("其它")};

ChangeAccountDetailWindow::ChangeAccountDetailWindow(QWidget *parent)
    : BaseSimpleWindow(parent, true)
    , ownerWidget(parent)
{
    closeMode = 0;
    maximizeAllowed = false;
    showCloseButtonOnly();

    // resolve(0) marks no role as set, so a widget given this palette overrides only the roles set
    // below and inherits the rest.
    QPalette fieldPalette;
    fieldPalette.resolve(0);
    fieldPalette.setBrush(QPalette::Text, QBrush(Qt::blue));

    loginPasswordEdit = named(new QLineEdit, QStringLiteral("loginPasswordEdit"));
    loginPasswordEdit->setStyleSheet(QStringLiteral("color:black;"));
    loginPasswordEdit->setPlaceholderText(QStringLiteral("请输入登录密码，以验证操作"));
    // The placeholder tells what to type: it must show whole in the font of
    // this machine, not only in the one the form was drawn with.
    loginPasswordEdit->setFixedWidth(widthShowing(loginPasswordEdit, loginPasswordEdit->placeholderText(), 180));
    // The edit echoes as a password. clickBtnOk compares its text with the current user's stored
    // password.
    loginPasswordEdit->setEchoMode(QLineEdit::Password);
    loginPasswordRow = new QHBoxLayout;
    loginPasswordRow->addWidget(caption(QStringLiteral("登录密码："), QStringLiteral("#FF0000")));
    loginPasswordRow->addWidget(loginPasswordEdit, 1, Qt::AlignLeft);

    soapHttp = std::make_unique<SoapHttp>();
    connect(soapHttp.get(), &SoapHttp::signalSoapResponse, this, &ChangeAccountDetailWindow::getSoapResponse);
    connect(soapHttp.get(), &SoapHttp::signalFault, this, &ChangeAccountDetailWindow::getSoapFault);

    // Question page. The old question and answer come from the server: shown
    // as plain text, never as markup.
    oldQuestionLabel = named(caption(QStringLiteral("原密保问题：")), QStringLiteral("oldQuestionLabel"));
    oldAnswerLabel = named(caption(QStringLiteral("原密保答案：")), QStringLiteral("oldAnswerLabel"));
    // The question page's captions are replaced with server text in fillQuestionPage.
    oldQuestionLabel->setTextFormat(Qt::PlainText);
    oldAnswerLabel->setTextFormat(Qt::PlainText);
    newQuestionEdit = named(new QLineEdit, QStringLiteral("newQuestionEdit"));
    newAnswerEdit = named(new QLineEdit, QStringLiteral("newAnswerEdit"));
    newQuestionEdit->setPalette(fieldPalette);
    newAnswerEdit->setPalette(fieldPalette);
    questionPageLayout = new QVBoxLayout;
    questionPageLayout->addStretch();
    auto *oldQuestionRow = new QHBoxLayout;
    oldQuestionRow->addWidget(oldQuestionLabel, 1, Qt::AlignLeft);
    auto *oldAnswerRow = new QHBoxLayout;
    oldAnswerRow->addWidget(oldAnswerLabel, 1, Qt::AlignLeft);
    questionPageLayout->addLayout(oldQuestionRow);
    questionPageLayout->addLayout(oldAnswerRow);
    questionPageLayout->addLayout(row(caption(QStringLiteral("新密保问题：")), newQuestionEdit));
    questionPageLayout->addLayout(row(caption(QStringLiteral("新密保答案：")), newAnswerEdit));
    questionPageLayout->addStretch();
    questionPageLayout->addWidget(
        note(QStringLiteral("当您忘记登录密码，可通过回答密保问题自行找回。请设置好密保问题和答案，并牢记！")));
    questionPageLayout->addStretch();
    // The Window brush is added only after the two question edits took their copy of the palette.
    // Those edits keep only the blue text; the pages and profile fields also get the white
    // background.
    fieldPalette.setBrush(QPalette::Window, QBrush(QColor(QStringLiteral("#FFFFFF"))));
    questionPage = named(new QWidget, QStringLiteral("questionPage"));
    questionPage->setPalette(fieldPalette);
    questionPage->setAutoFillBackground(true);
    questionPage->setLayout(questionPageLayout);

    // Profile page.
    nameEdit = named(new QLineEdit, QStringLiteral("nameEdit"));
    emailEdit = named(new QLineEdit, QStringLiteral("emailEdit"));
    provinceCombo = choiceList(QStringLiteral("provinceCombo"), provinces);
    cityEdit = named(new QLineEdit, QStringLiteral("cityEdit"));
    speedCombo = choiceList(QStringLiteral("speedCombo"), speeds);
    objectiveEdit = named(new QPlainTextEdit, QStringLiteral("objectiveEdit"));
    qqEdit = named(new QLineEdit, QStringLiteral("qqEdit"));
    addressEdit = named(new QPlainTextEdit, QStringLiteral("addressEdit"));
    phoneEdit = named(new QLineEdit, QStringLiteral("phoneEdit"));
    educationCombo = choiceList(QStringLiteral("educationCombo"), educations);
    jobCombo = choiceList(QStringLiteral("jobCombo"), jobs);
    provinceCombo->setFixedWidth(80);
    // The objective and address boxes are both twice the height of a one-line edit.
    objectiveEdit->setFixedHeight(2 * cityEdit->sizeHint().height());
    addressEdit->setFixedHeight(objectiveEdit->height());
    for (QWidget *field : std::initializer_list<QWidget *>{nameEdit, emailEdit, provinceCombo, cityEdit, speedCombo,
                                                           objectiveEdit, qqEdit, addressEdit, phoneEdit,
                                                           educationCombo, jobCombo})
        field->setPalette(fieldPalette);

    auto *cityRow = new QHBoxLayout;
    cityRow->addWidget(caption(QStringLiteral("所在省市：")));
    cityRow->addWidget(provinceCombo, 1);
    cityRow->addWidget(caption(QStringLiteral("(省)")));
    cityRow->addWidget(cityEdit);
    cityRow->addWidget(caption(QStringLiteral("(市)")));
    profilePageLayout = new QVBoxLayout;
    profilePageLayout->addStretch();
    profilePageLayout->addLayout(row(caption(QStringLiteral("姓       名：")), nameEdit));
    profilePageLayout->addLayout(row(caption(QStringLiteral("电子邮件：")), emailEdit));
    profilePageLayout->addLayout(cityRow);
    profilePageLayout->addLayout(row(caption(QStringLiteral("期望速度：")), speedCombo, 1));
    profilePageLayout->addLayout(row(caption(QStringLiteral("我的目标：")), objectiveEdit));
    profilePageLayout->addLayout(row(caption(QStringLiteral("联系Q Q：")), qqEdit));
    profilePageLayout->addLayout(row(caption(QStringLiteral("地       址：")), addressEdit));
    profilePageLayout->addLayout(row(caption(QStringLiteral("联系电话：")), phoneEdit));
    profilePageLayout->addLayout(row(caption(QStringLiteral("文化背景：")), educationCombo, 1));
    profilePageLayout->addLayout(row(caption(QStringLiteral("职       业：")), jobCombo, 1));
    profilePageLayout->addStretch();
    profilePageLayout->addWidget(note(
        QStringLiteral("请如实完善您的帐号资料，这将有助于为您准备合适的课件资料。我们承诺对以上信息严格保密！")));
    profilePage = named(new QWidget, QStringLiteral("profilePage"));
    profilePage->setPalette(fieldPalette);
    profilePage->setAutoFillBackground(true);
    profilePage->setLayout(profilePageLayout);

    auto *okButton = named(new PushButton3(QSize(80, 30), QStringLiteral("确 定"), 10, QStringLiteral("black")),
                           QStringLiteral("okButton"));
    auto *cancelButton = named(new PushButton3(QSize(80, 30), QStringLiteral("取 消"), 10, QStringLiteral("black")),
                               QStringLiteral("cancelButton"));
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &ChangeAccountDetailWindow::clickBtnOk);
    // Cancel only closes the window. No request is sent.
    connect(cancelButton, &QPushButton::clicked, this, &QWidget::close);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(okButton, 0, Qt::AlignCenter);
    buttons->addWidget(cancelButton, 0, Qt::AlignCenter);
    buttons->setContentsMargins(0, 5, 0, 5);

    contentLayout->addWidget(questionPage);
    contentLayout->addWidget(profilePage);
    contentLayout->addLayout(buttons);
    contentLayout->setContentsMargins(2, 0, 2, 2);
}

ChangeAccountDetailWindow::~ChangeAccountDetailWindow()
{
    // The window may go while its client is still emitting the reply.
    soapHttp.release()->deleteLater();
    // Never placed on a page: the row and its two widgets belong to nobody.
    if (!loginPasswordRow->parent()) {
        // Each widget the row holds is deleted along with its layout item.
        while (QLayoutItem *item = loginPasswordRow->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        delete loginPasswordRow;
    }
}

QString ChangeAccountDetailWindow::maskSecret(const QString &text)
{
    // The first character is followed by seven stars, and the last character is added only for
    // texts longer than 2. "abc" gives a*******c, "ab" gives a*******, and an empty text gives
    // just the stars.
    QString masked = text.left(1) + QStringLiteral("*******");
    if (text.size() > 2)
        masked += text.right(1);
    return masked;
}

QString ChangeAccountDetailWindow::cityText(const QString &province, const QString &city)
{
    // Province P and city C are packed as "P*C". readCity splits them apart again.
    return province + QLatin1Char('*') + city;
}

std::pair<QString, std::optional<QString>> ChangeAccountDetailWindow::readCity(const QString &text)
{
    // Text without '*' is all province, with no city. In "P*C*x" only C is taken as the city. An
    // empty text still gives one empty part, so first() always has something to return.
    const QStringList parts = text.split(QLatin1Char('*'));
    std::optional<QString> city;
    if (parts.size() >= 2)
        city = parts.at(1);
    return {parts.first(), city};
}

QString ChangeAccountDetailWindow::otherInfoText(const QString &qq, const QString &address, const QString &phone,
                                                 const QString &education, const QString &job)
{
    const QString values[5] = {qq, address, phone, education, job};
    QStringList lines;
    for (int i = 0; i < 5; ++i)
        lines << otherInfoLabels[i] + values[i];
    // Each line is a label followed by its value, and the lines are joined with CRLF, the
    // separator readOtherInfo splits on.
    return lines.join(QStringLiteral("\r\n"));
}

std::array<std::optional<QString>, 5> ChangeAccountDetailWindow::readOtherInfo(const QString &text)
{
    std::array<std::optional<QString>, 5> values;
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    // A missing line, or one without the colon, leaves that value empty. Only the text between the
    // first and second colon is taken, so a value that contains a fullwidth colon is cut there.
    for (int i = 0; i < 5 && i < lines.size(); ++i) {
        const QStringList parts = lines.at(i).split(colon);
        if (parts.size() >= 2)
            values[size_t(i)] = parts.at(1);
    }
    return values;
}

void ChangeAccountDetailWindow::startPasswordProtection()
{
    startPage(true);
}

void ChangeAccountDetailWindow::startAccountOtherInfo()
{
    startPage(false);
}

void ChangeAccountDetailWindow::startPage(bool question)
{
    // If NetConfig::confirm returns false, the window deletes itself and nothing is shown.
    if (!NetConfig::confirm(ownerWidget)) {
        deleteLater();
        return;
    }
    setTitleText(question ? QStringLiteral("修改密保问题") : QStringLiteral("完善帐号资料"));
    profilePage->setVisible(!question);
    // The login row is then added to the shown page's layout. That gives it a parent, so the
    // destructor leaves its deletion to the page.
    questionPage->setVisible(question);
    (question ? questionPageLayout : profilePageLayout)->addLayout(loginPasswordRow, 0);
    // Wider than the form's 300 pixels only where the login row needs it.
    setFixedSize(qMax(300, minimumSizeHint().width()), question ? 280 : 530);
    // The waiting window appears first, and the read is sent 100 ms later from a single-shot timer
    // tied to this window.
    showWaiting();
    if (question)
        QTimer::singleShot(100, this, &ChangeAccountDetailWindow::requestPasswordProtection);
    else
        QTimer::singleShot(100, this, &ChangeAccountDetailWindow::requestAccountOtherInfo);
}

void ChangeAccountDetailWindow::showWaiting()
{
    // Each call creates a new WaitingWindow. The reply handlers close the one held in
    // waitingWindow.
    waitingWindow = new WaitingWindow(QStringLiteral("联网提示"), QStringLiteral("正在连接服务器，请稍候……"),
                                      ownerWidget, true);
    waitingWindow->show();
}

void ChangeAccountDetailWindow::sendAccountRead(int state)
{
    User *user = AppConst::currentUser;
    QMap<QString, QString> arguments;
    // With no current user, an empty account and password are sent.
    arguments.insert(QStringLiteral("userid"), user ? user->account() : QString());
    arguments.insert(QStringLiteral("userpwd"), user ? user->password() : QString());
    // requestState is set before sending, so the reply handlers know which page the answer belongs
    // to.
    requestState = state;
    // Only what the page shows is kept of the account's row.
    soapHttp->setDataSetForm(SoapXmlDocument::DataSetForm::records(
        QStringLiteral("Table"), state == 0 ? QStringList{QStringLiteral("Question"), QStringLiteral("Anwser")}
                                            : QStringList{QStringLiteral("UserNameCN"), QStringLiteral("UserEmail"),
                                                          QStringLiteral("MyObject"), QStringLiteral("WantSpeed"),
                                                          QStringLiteral("City"), QStringLiteral("OtherInfo")}));
    soapHttp->sendRequest(QStringLiteral("CheckUserAccountIsExistedToXml"), arguments);
}

void ChangeAccountDetailWindow::requestPasswordProtection()
{
    sendAccountRead(0);
}

void ChangeAccountDetailWindow::requestAccountOtherInfo()
{
    sendAccountRead(1);
}

void ChangeAccountDetailWindow::submitPasswordProtection()
{
    User *user = AppConst::currentUser;
    QMap<QString, QString> arguments;
    arguments.insert(QStringLiteral("userid"), user ? user->account() : QString());
    arguments.insert(QStringLiteral("userpwd"), user ? user->password() : QString());
    // The new question and answer are sent with surrounding whitespace removed.
    arguments.insert(QStringLiteral("question"), newQuestionEdit->text().trimmed());
    arguments.insert(QStringLiteral("anwser"), newAnswerEdit->text().trimmed());
    requestState = 2;
    soapHttp->sendRequest(QStringLiteral("SubmitPasswordProtectionToXml"), arguments);
}

void ChangeAccountDetailWindow::submitAccountOtherInfo()
{
    User *user = AppConst::currentUser;
    QMap<QString, QString> arguments;
    arguments.insert(QStringLiteral("userid"), user ? user->account() : QString());
    arguments.insert(QStringLiteral("userpwd"), user ? user->password() : QString());
    arguments.insert(QStringLiteral("nameCN"), nameEdit->text().trimmed());
    arguments.insert(QStringLiteral("email"), emailEdit->text().trimmed());
    arguments.insert(QStringLiteral("city"), cityText(provinceCombo->currentText(), cityEdit->text().trimmed()));
    arguments.insert(QStringLiteral("wantSpeed"), speedCombo->currentText());
    arguments.insert(QStringLiteral("myObject"), objectiveEdit->toPlainText().trimmed());
    arguments.insert(QStringLiteral("otherInfo"),
                     otherInfoText(qqEdit->text().trimmed(), addressEdit->toPlainText().trimmed(),
                                   phoneEdit->text().trimmed(), educationCombo->currentText(), jobCombo->currentText()));
    // State 3 marks a profile submission for getSoapResponse and for the next clickBtnOk.
    requestState = 3;
    soapHttp->sendRequest(QStringLiteral("SubmitAccountOtherInfoToXml"), arguments);
}

void ChangeAccountDetailWindow::showBox(int icon, const QString &text, bool plain)
{
    Prompter::Message message;
    message.parent = this;
    // The int is cast to Prompter::Icon. plain is true only for text from the server, so that text
    // is never shown as markup.
    message.icon = static_cast<Prompter::Icon>(icon);
    message.title = QStringLiteral("温馨提示");
    message.text = text;
    message.buttons = QStringList{Prompter::okText};
    message.defaultButton = 0;
    message.plainText = plain;
    Prompter::current()->showMessage(message);
}

void ChangeAccountDetailWindow::clickBtnOk()
{
    User *user = AppConst::currentUser;
    const QString typed = loginPasswordEdit->text();
    // A password of only whitespace is rejected before any comparison.
    if (typed.trimmed().isEmpty()) {
        showBox(Prompter::Critical, QStringLiteral("请输入登录密码，以验证您的操作！"), false);
        return;
    }
    // The typed text is compared untrimmed with the user's stored password.
    if (!user || typed != user->password()) {
        showBox(Prompter::Critical, QStringLiteral("您输入的登录密码不正确，请重新输入！"), false);
        return;
    }
    // After a failed submission (2 or 3) the page shown is checked and
    // submitted again.
    if (requestState == 0 || requestState == 2) {
        // The question must contain more than whitespace.
        if (newQuestionEdit->text().trimmed().isEmpty() || newAnswerEdit->text().isEmpty()) {
            showBox(Prompter::Critical, QStringLiteral("请设置密保问题和答案！"), false);
            return;
        }
        QTimer::singleShot(100, this, &ChangeAccountDetailWindow::submitPasswordProtection);
    } else if (requestState == 1 || requestState == 3) {
        // All seven text fields must contain more than whitespace. The combo boxes always hold a
        // choice.
        for (const QString &text : {nameEdit->text(), emailEdit->text(), cityEdit->text(), objectiveEdit->toPlainText(),
                                    qqEdit->text(), addressEdit->toPlainText(), phoneEdit->text()}) {
            if (text.trimmed().isEmpty()) {
                showBox(Prompter::Critical, QStringLiteral("您有未填写的帐号信息项，请检查！"), false);
                return;
            }
        }
        QTimer::singleShot(100, this, &ChangeAccountDetailWindow::submitAccountOtherInfo);
    } else {
        // In any other state nothing is submitted and no waiting window is shown.
        return;
    }
    // The waiting window shows only when a submission has been scheduled.
    showWaiting();
}

void ChangeAccountDetailWindow::fillQuestionPage(const SoapXmlDocument::Fields &table)
{
    for (const auto &field : table) {
        if (field.first == QLatin1String("Question"))
            oldQuestionLabel->setText(QStringLiteral("原密保问题：") + maskSecret(scrambler.decodeWithKey(field.second)));
        else if (field.first == QLatin1String("Anwser"))
            oldAnswerLabel->setText(QStringLiteral("原密保答案：") + maskSecret(scrambler.decodeWithKey(field.second)));
    }
}

void ChangeAccountDetailWindow::fillProfilePage(const SoapXmlDocument::Fields &table)
{
    for (const auto &field : table) {
        const QString &tag = field.first;
        const QString &text = field.second;
        if (tag == QLatin1String("UserNameCN")) {
            nameEdit->setText(text);
        } else if (tag == QLatin1String("UserEmail")) {
            emailEdit->setText(text);
        } else if (tag == QLatin1String("MyObject")) {
            objectiveEdit->setPlainText(text);
        } else if (tag == QLatin1String("WantSpeed")) {
            // An unknown speed text leaves the combo box unchanged.
            select(speedCombo, text);
        } else if (tag == QLatin1String("City")) {
            const auto city = readCity(text);
            select(provinceCombo, city.first);
            // The city edit is filled only when the text carried a '*'.
            if (city.second)
                cityEdit->setText(*city.second);
        } else if (tag == QLatin1String("OtherInfo")) {
            const auto values = readOtherInfo(text);
            // Each other-info line that parsed fills its field. Any other field keeps its current
            // content.
            if (values[0])
                qqEdit->setText(*values[0]);
            if (values[1])
                addressEdit->setPlainText(*values[1]);
            if (values[2])
                phoneEdit->setText(*values[2]);
            if (values[3])
                select(educationCombo, *values[3]);
            if (values[4])
                select(jobCombo, *values[4]);
        }
    }
}

void ChangeAccountDetailWindow::getSoapResponse(SoapXmlDocument *xmlDoc)
{
    // The waiting window closes on any reply, whether it failed or succeeded.
    if (waitingWindow)
        waitingWindow->close();
    const bool reading = requestState == 0 || requestState == 1;
    // A missing document shows the no-reply box. A failed one shows the server's tip as plain
    // text.
    if (!xmlDoc || !xmlDoc->success) {
        if (!xmlDoc)
            NetErrorBox::showNoReply(this);
        else
            showBox(Prompter::Critical, ReplyNotice::forBox(xmlDoc->tip), true);
        if (reading)
            deleteLater(); // never shown, never used again
        return;
    }
    switch (requestState) {
    case 0:
    case 1:
        // Every kept row fills the page, so a later row overwrites the fields an earlier one set.
        for (const SoapXmlDocument::Fields &table : qAsConst(xmlDoc->rows)) {
            if (requestState == 0)
                fillQuestionPage(table);
            else
                fillProfilePage(table);
        }
        // Runs until a submission or the user closes it; the window then
        // deletes itself, so nothing of it is used after.
        exec();
        return;
    case 2:
        showBox(Prompter::Information, QStringLiteral("新的密保问题和答案已经成功设置，请牢记！"), false);
        // After a successful submission the message is shown and the dialog closes.
        close();
        return;
    case 3:
        showBox(Prompter::Information,
                QStringLiteral("您的帐号资料已经成功修改，感谢您的配合！我们将尽可能地为您提供合适的课件资料！"), false);
        close();
        return;
    default:
        return;
    }
}

void ChangeAccountDetailWindow::getSoapFault(const QString &fault)
{
    if (waitingWindow)
        waitingWindow->close();
    NetErrorBox::showFault(this, fault);
    // A failed submission leaves the dialog open so the user can try again. A failed read deletes
    // it.
    if (requestState == 0 || requestState == 1)
        deleteLater();
}

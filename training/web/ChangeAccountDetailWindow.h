#pragma once

#include "BaseSimpleWindow.h"
#include "SoapXmlDocument.h"
#include "TextScrambler.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>

class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;
class SoapHttp;
class TextLabel;
class WaitingWindow;

// Changes the account's security question, or completes its profile, on
// the server. Made hidden; one start function reads the account, and the
// window shows itself modally with its page filled once the read is in.
// A window whose read never succeeded releases itself unshown.
class ChangeAccountDetailWindow : public BaseSimpleWindow
{
    Q_OBJECT

public:
    explicit ChangeAccountDetailWindow(QWidget *parent = nullptr);
    ~ChangeAccountDetailWindow() override;

    void startPasswordProtection();
    void startAccountOtherInfo();

    static const QStringList provinces;
    static const QStringList speeds;
    static const QStringList educations;
    static const QStringList jobs;

    // The stored question or answer as shown: first character, seven
    // asterisks, and the last character when there are more than two.
    static QString maskSecret(const QString &text);
    // "City": province + "*" + city.
    static QString cityText(const QString &province, const QString &city);
    // The province (first part) and city (second part, when there is one)
    // of a "City" text; further parts are ignored.
    static std::pair<QString, std::optional<QString>> readCity(const QString &text);
    // "OtherInfo": the five labelled lines joined by "\r\n".
    static QString otherInfoText(const QString &qq, const QString &address, const QString &phone,
                                 const QString &education, const QString &job);
    // The values of the first five lines, in their order: the text after the
    // first "：" up to the next one; none for a missing line or one without
    // "：".
    static std::array<std::optional<QString>, 5> readOtherInfo(const QString &text);

private slots:
    void getSoapResponse(SoapXmlDocument *xmlDoc);
    void getSoapFault(const QString &fault);
    void clickBtnOk();
    void requestPasswordProtection();
    void requestAccountOtherInfo();
    void submitPasswordProtection();
    void submitAccountOtherInfo();

private:
    void startPage(bool question);
    void showWaiting();
    void sendAccountRead(int state);
    void showBox(int icon, const QString &text, bool plain);
    void fillQuestionPage(const SoapXmlDocument::Fields &table);
    void fillProfilePage(const SoapXmlDocument::Fields &table);

    QWidget *ownerWidget;
    TextScrambler scrambler;
    std::unique_ptr<SoapHttp> soapHttp;
    QPointer<WaitingWindow> waitingWindow;
    QLineEdit *loginPasswordEdit;
    QHBoxLayout *loginPasswordRow;
    QVBoxLayout *questionPageLayout;
    QWidget *questionPage;
    TextLabel *oldQuestionLabel;
    TextLabel *oldAnswerLabel;
    QLineEdit *newQuestionEdit;
    QLineEdit *newAnswerEdit;
    QVBoxLayout *profilePageLayout;
    QWidget *profilePage;
    QLineEdit *nameEdit;
    QLineEdit *emailEdit;
    QComboBox *provinceCombo;
    QLineEdit *cityEdit;
    QComboBox *speedCombo;
    QPlainTextEdit *objectiveEdit;
    QLineEdit *qqEdit;
    QPlainTextEdit *addressEdit;
    QLineEdit *phoneEdit;
    QComboBox *educationCombo;
    QComboBox *jobCombo;
    int requestState = -1;
};

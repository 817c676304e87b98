#pragma once

#include "BaseSimpleWindow.h"
#include "TextScrambler.h"
#include "UserService.h"

class QPlainTextEdit;
class QSpinBox;
class TextLabel;

// The developers' hidden test dialog: the speed level of the developer
// test account, the text scrambler on typed text and on a folder of
// pictures, and the account check with the test account. Only the
// developer account sees its menu entry.
class ZorTestWindow : public BaseSimpleWindow
{
    Q_OBJECT

public:
    explicit ZorTestWindow(QWidget *parent = nullptr);

    // "A" + ten random digits + ".jpg", differing from every name in `taken`.
    static QString randomImageName(const QStringList &taken);
    // The plain files of a folder (no links, no sub-folders), by name,
    // letter case ignored.
    static QStringList plainFiles(const QString &folder);

public slots:
    void refreshLevelInfo(int level);
    void saveLevelInfo();
    void encryptTest();
    void decryptTest();
    void soapRequest();
    void getSoapResponse(const QString &content);
    void getSoapFault(const QString &fault);
    void encryptArticle();
    void testFn();
    void renameImageFile();
    void encryptImages();

private:
    TextScrambler scrambler;
    UserService userService;
    QSpinBox *levelBox;
    TextLabel *eyeStopLabel;
    TextLabel *eyeJumpLabel;
    TextLabel *linesLabel;
    TextLabel *charsLabel;
    TextLabel *speedLabel;
    QPlainTextEdit *sourceText;
    QPlainTextEdit *encodedText;
    QPlainTextEdit *decodedText;
    QPlainTextEdit *outputText;
};

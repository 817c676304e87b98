/*
 * A developer test dialog in three tabs: the speed level table shown and saved for the developer
 * account, the text scrambler run on typed text and on a folder of pictures, and a SOAP check
 * whose reply or fault comes back through getSoapResponse and getSoapFault. Settings for the
 * developer account, password and folders all come from AppConst::configValue. Buttons are wired
 * in the constructor to the slots below, and the level labels are filled once by hand and then by
 * the spin box's valueChanged signal.
 */
#include "ZorTestWindow.h"

#include "AppConst.h"
#include "CheckUpdateWindow.h"
#include "Prompter.h"
#include "RandomSource.h"
#include "SoapXmlDocument.h"
#include "SpeedLevelTable.h"
#include "SpeedLevels.h"
#include "TextLabel.h"
#include "User.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

TextLabel *label(const QString &text, const QString &name = QString())
{
    auto *result = new TextLabel(text, 11, QStringLiteral("#000000"), 50);
    result->setObjectName(name);
    return result;
}

QPlainTextEdit *textBox(const QString &name)
{
    auto *box = new QPlainTextEdit;
    box->setObjectName(name);
    return box;
}

// A row of buttons pushed to the right.
QHBoxLayout *buttonRow(const QList<QPushButton *> &buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton *button : buttons)
        row->addWidget(button);
    return row;
}

QString developerAccount()
{
    return AppConst::configValue(Config::DeveloperAccount).toString();
}

// Shows a box over the main window with the title "kk" and a single OK button (index 0 as
// default); the answer is ignored.
void tellKk(Prompter::Icon icon, const QString &text)
{
    Prompter::ask(AppConst::mainWindow, icon, QStringLiteral("kk"), text, {Prompter::okText}, 0);
}

} // namespace

ZorTestWindow::ZorTestWindow(QWidget *parent)
    : BaseSimpleWindow(parent, true)
{
    setObjectName(QStringLiteral("ZorTestWindow"));
    // The window is fixed at 400 by 400 pixels and cannot be maximised; only the close button
    // shows in the title bar.
    closeMode = 0;
    maximizeAllowed = false;
    setTitleText(QStringLiteral("程序功能测试"));
    showCloseButtonOnly();
    setFixedSize(400, 400);

    // Makes a named push button whose clicked signal runs the given member slot, with this window
    // as the connection's context.
    auto button = [this](const QString &text, const QString &name, auto slot) {
        auto *result = new QPushButton(text);
        result->setObjectName(name);
        connect(result, &QPushButton::clicked, this, slot);
        return result;
    };

    // Level page.
    levelBox = new QSpinBox;
    levelBox->setObjectName(QStringLiteral("levelBox"));
    // QSpinBox clamps the value set on the next line into 1..speedLevelCount.
    levelBox->setRange(1, speedLevelCount);
    // A level of 0 (none from the server yet) shows as 1.
    levelBox->setValue(AppConst::currentUser ? AppConst::currentUser->level() : 1);
    auto *levelRow = new QHBoxLayout;
    levelRow->addWidget(label(QStringLiteral("级别：")));
    levelRow->addWidget(levelBox);
    levelRow->addStretch();
    eyeJumpLabel = label(QString(), QStringLiteral("eyeJumpLabel"));
    eyeStopLabel = label(QString(), QStringLiteral("eyeStopLabel"));
    linesLabel = label(QString(), QStringLiteral("linesLabel"));
    charsLabel = label(QString(), QStringLiteral("charsLabel"));
    speedLabel = label(QString(), QStringLiteral("speedLabel"));
    auto *levelLayout = new QVBoxLayout;
    levelLayout->setContentsMargins(10, 10, 10, 10);
    levelLayout->addStretch();
    levelLayout->addLayout(levelRow);
    for (TextLabel *value : {eyeJumpLabel, eyeStopLabel, linesLabel, charsLabel, speedLabel})
        levelLayout->addWidget(value);
    levelLayout->addStretch();
    // Cancel only closes; nothing is stored unless Save is pressed.
    levelLayout->addLayout(buttonRow({button(QStringLiteral("确定"), QStringLiteral("saveButton"), &ZorTestWindow::saveLevelInfo),
                                      button(QStringLiteral("取消"), QStringLiteral("cancelButton"), &ZorTestWindow::close),
                                      button(QStringLiteral("测试"), QStringLiteral("testButton"), &ZorTestWindow::testFn),
                                      button(QStringLiteral("重命名图片"), QStringLiteral("renameButton"),
                                             &ZorTestWindow::renameImageFile)}));
    auto *levelPage = new QWidget;
    levelPage->setLayout(levelLayout);

    // Scrambler page.
    sourceText = textBox(QStringLiteral("sourceText"));
    encodedText = textBox(QStringLiteral("encodedText"));
    decodedText = textBox(QStringLiteral("decodedText"));
    auto *scramblerLayout = new QVBoxLayout;
    scramblerLayout->addWidget(label(QStringLiteral("原文：")));
    scramblerLayout->addWidget(sourceText);
    scramblerLayout->addWidget(label(QStringLiteral("密文：")));
    scramblerLayout->addWidget(encodedText);
    scramblerLayout->addWidget(label(QStringLiteral("解密：")));
    scramblerLayout->addWidget(decodedText);
    scramblerLayout->addLayout(
        buttonRow({button(QStringLiteral("加密"), QStringLiteral("encodeButton"), &ZorTestWindow::encryptTest),
                   button(QStringLiteral("解密"), QStringLiteral("decodeButton"), &ZorTestWindow::decryptTest),
                   button(QStringLiteral("首次加密文章库"), QStringLiteral("articleButton"),
                          &ZorTestWindow::encryptArticle),
                   button(QStringLiteral("加密图片"), QStringLiteral("imagesButton"), &ZorTestWindow::encryptImages)}));
    auto *scramblerPage = new QWidget;
    scramblerPage->setLayout(scramblerLayout);

    // Service page.
    outputText = textBox(QStringLiteral("outputText"));
    auto *soapLayout = new QVBoxLayout;
    soapLayout->addWidget(outputText);
    soapLayout->addWidget(button(QStringLiteral("调用Webservice"), QStringLiteral("soapButton"),
                                 &ZorTestWindow::soapRequest));
    auto *soapPage = new QWidget;
    soapPage->setLayout(soapLayout);

    auto *tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("testTabs"));
    tabs->addTab(levelPage, QStringLiteral("级别信息调整"));
    tabs->addTab(scramblerPage, QStringLiteral("加密解密测试"));
    tabs->addTab(soapPage, QStringLiteral("SOAP测试"));
    // contentLayout comes from BaseSimpleWindow; the tabs fill its content area.
    contentLayout->addWidget(tabs);

    // Connected only after the value is set and all five labels exist, so the setValue above
    // cannot reach refreshLevelInfo while the label pointers are still unset.
    connect(levelBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &ZorTestWindow::refreshLevelInfo);
    // Fills the labels for the starting level, since no valueChanged signal has fired yet.
    refreshLevelInfo(levelBox->value());
}

void ZorTestWindow::refreshLevelInfo(int level)
{
    const SpeedLevelTable *record = speedLevelRecord(level);
    // A level without a record leaves every label with its previous text.
    if (!record)
        return;
    eyeStopLabel->setText(QStringLiteral("眼停：") + QString::number(record->eyeStopTime()));
    eyeJumpLabel->setText(QStringLiteral("眼跳：") + QString::number(record->eyeJumpTime()));
    linesLabel->setText(QStringLiteral("行数：") + QString::number(record->lineCount()));
    charsLabel->setText(QStringLiteral("每行字数：") + QString::number(record->charsPerLine()));
    speedLabel->setText(QStringLiteral("速度：") + QString::number(record->speed()));
}

void ZorTestWindow::saveLevelInfo()
{
    const SpeedLevelTable *record = speedLevelRecord(levelBox->value());
    User *user = AppConst::currentUser;
    const QString account = developerAccount();
    // Stores only for the logged-in developer account: an unset developer account setting never
    // matches, and any other user is left unchanged.
    if (record && user && !account.isEmpty() && user->account() == account) {
        user->setLevel(record->level());
        // The user is written through the service first and then shown anew wherever the shell
        // shows account details.
        userService.updateUser(user);
        AppConst::refreshAccountInfo();
    }
    // The window closes whether or not anything was stored.
    close();
}

void ZorTestWindow::encryptTest()
{
    encodedText->setPlainText(scrambler.encode(sourceText->toPlainText()));
}

void ZorTestWindow::decryptTest()
{
    // Decodes whatever the cipher box holds, so its text can be edited by hand to test decoding.
    decodedText->setPlainText(scrambler.decode(encodedText->toPlainText()));
}

void ZorTestWindow::soapRequest()
{
    // The window reports through itself and deletes itself.
    auto *window = new CheckUpdateWindow(developerAccount(),
                                         AppConst::configValue(Config::DeveloperPassword).toString(), this, false);
    window->start();
}

void ZorTestWindow::getSoapResponse(const QString &content)
{
    // Pops the override cursor that was set while the request ran, before any output is shown.
    QApplication::restoreOverrideCursor();
    outputText->clear();
    // The text of the data set's rows, as each window reads its "Table" rows.
    const SoapXmlDocument result(content, SoapXmlDocument::DataSetForm::records(QStringLiteral("Table")));
    QString data;
    // Joins the first field's value of every "Table" row with no separator between them.
    for (const SoapXmlDocument::Fields &row : result.rows)
        data += row.value(0).second;
    // The raw reply comes first, then its parsed success flag, tip and row data.
    outputText->appendPlainText(content);
    outputText->appendPlainText(QStringLiteral("success:") + (result.success ? QStringLiteral("true") : QStringLiteral("false")));
    outputText->appendPlainText(QStringLiteral("tip:") + result.tip);
    outputText->appendPlainText(QStringLiteral("dataXml:") + data);
}

void ZorTestWindow::getSoapFault(const QString &fault)
{
    QApplication::restoreOverrideCursor();
    // A fault replaces all earlier output.
    outputText->setPlainText(fault);
}

void ZorTestWindow::encryptArticle()
{
}

void ZorTestWindow::testFn()
{
    tellKk(Prompter::Information, QString::number(RandomSource::next()));
}

QStringList ZorTestWindow::plainFiles(const QString &folder)
{
    // Hidden files are included as well; symbolic links, folders and the "." and ".." entries are
    // left out.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot,
                                  QDir::Name | QDir::IgnoreCase);
}

QString ZorTestWindow::randomImageName(const QStringList &taken)
{
    QString name;
    // Draws whole names again until one is not in the list, for example "A0384712956.jpg".
    do {
        name = QStringLiteral("A");
        for (int i = 0; i < 10; ++i)
            name += QChar(QLatin1Char('0' + RandomSource::next() % 10));
        name += QStringLiteral(".jpg");
    } while (taken.contains(name));
    return name;
}

void ZorTestWindow::renameImageFile()
{
    const QString folder = AppConst::configValue(Config::DeveloperRenameDir).toString();
    if (folder.isEmpty() || !QDir(folder).exists()) {
        tellKk(Prompter::Critical, QStringLiteral("目录不存在！"));
        return;
    }
    const QDir dir(folder);
    QStringList names = plainFiles(folder);
    // Each pass checks against the list with earlier files already renamed, so a new name clashes
    // neither with files still to do nor with names just given.
    for (int i = 0; i < names.size(); ++i) {
        const QString newName = randomImageName(names);
        // Never onto an existing file: QFile::rename refuses one.
        QFile::rename(dir.filePath(names.at(i)), dir.filePath(newName));
        // The list keeps the new name so later draws avoid it.
        names[i] = newName;
    }
    // The number shown is the size of the file list.
    tellKk(Prompter::Information, QStringLiteral("重命名了") + QString::number(names.size()) + QStringLiteral("个文件！"));
}

void ZorTestWindow::encryptImages()
{
    const QString source = AppConst::configValue(Config::DeveloperImageSourceDir).toString();
    const QString target = AppConst::configValue(Config::DeveloperImageTargetDir).toString();
    if (source.isEmpty() || !QDir(source).exists()) {
        tellKk(Prompter::Critical, QStringLiteral(" 源目录不存在！"));
        return;
    }
    const QDir sourceDir(source);
    const QDir targetDir(target);
    // An empty setting would name the working folder; like a missing
    // folder, it takes no pictures.
    const bool targetUsable = !target.isEmpty() && targetDir.exists();
    int count = 0;
    for (const QString &name : plainFiles(source)) {
        // With no usable target folder the loop stops at once and the count stays at 0.
        if (!targetUsable)
            break;
        QFile in(sourceDir.filePath(name));
        // A picture that cannot be read leaves its earlier copy alone.
        if (!in.open(QIODevice::ReadOnly))
            continue;
        // The whole file is read into memory and passed through the scrambler's byte transform;
        // the result keeps the source file's name in the target folder.
        const QByteArray scrambled = scrambler.xorBytes(in.readAll());
        const QString outPath = targetDir.filePath(name);
        // Any earlier copy in the target folder is removed before the new one is written.
        QFile::remove(outPath);
        QFile out(outPath);
        // A picture counts only when the file opened and every byte of the result was written.
        if (out.open(QIODevice::WriteOnly) && out.write(scrambled) == scrambled.size())
            ++count;
    }
    tellKk(Prompter::Critical,
           QStringLiteral(" 成功加密 ") + QString::number(count) + QStringLiteral(" 个图片文件！"));
}

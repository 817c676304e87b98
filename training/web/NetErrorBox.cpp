/*
 * Builds the texts of the two network error boxes from one shared advice text, and shows them
 * through the current Prompter as plain text with a single "确定" button.
 */
#include "NetErrorBox.h"

#include "Prompter.h"
#include "ReplyNotice.h"

namespace {

const QString advice = QStringLiteral("联网失败！请确认您的电脑已经连接互联网！\n"
                                      "如果已经联网，请再次重试，若问题仍然存在，请您检查以下情况：\n"
                                      "可能是防火墙、防病毒、防木马等软件阻止联网，请暂时关闭它们。\n"
                                      "如果使用代理服务器，请检查代理服务器设置。");

void show(QWidget *parent, const QString &text)
{
    Prompter::Message message;
    message.parent = parent;
    message.icon = Prompter::Critical;
    message.title = QStringLiteral("联网错误");
    message.text = text;
    message.buttons = QStringList{QStringLiteral("确定")};
    message.defaultButton = 0;
    message.plainText = true;
    Prompter::current()->showMessage(message);
}

} // namespace

QString NetErrorBox::noReplyText()
{
    return advice + QStringLiteral("#1");
}

QString NetErrorBox::faultText(const QString &fault)
{
    // The fault goes through ReplyNotice::forBox() and then sits on its own line, between
    // full-width parentheses, after the advice.
    return advice + QStringLiteral("\n（") + ReplyNotice::forBox(fault) + QStringLiteral("）");
}

void NetErrorBox::showNoReply(QWidget *parent)
{
    show(parent, noReplyText());
}

void NetErrorBox::showFault(QWidget *parent, const QString &fault)
{
    show(parent, faultText(fault));
}

#pragma once

#include "Prompter.h"

#include <QList>
#include <QQueue>
#include <QStringList>

#include <functional>

// A Prompter that tests answer in advance. It installs itself for its
// lifetime and records every message, file request and dialog it was asked
// for. A prompt without a queued answer takes the default button (or
// cancels) and is counted as unexpected.
class ScriptedPrompter : public Prompter
{
public:
    ScriptedPrompter();
    ~ScriptedPrompter() override;

    ScriptedPrompter(const ScriptedPrompter &) = delete;
    ScriptedPrompter &operator=(const ScriptedPrompter &) = delete;

    // The next message box is answered with that button.
    void answer(int buttonIndex);
    void answer(const QString &buttonText);
    // The next file dialog returns these paths (empty: cancelled).
    void answerFiles(const QStringList &paths);
    // The next exec() returns this result without showing the dialog, or
    // hands the dialog to the handler, which may fill it in first.
    void answerExec(int result);
    void answerExec(std::function<int(QDialog *)> handler);

    QList<Message> messages() const;
    QStringList titles() const;
    QStringList texts() const;
    QList<FileRequest> fileRequests() const;
    int execCount() const;
    int unexpectedCount() const;
    // Answers queued but never asked for.
    int pendingAnswers() const;

    int showMessage(const Message &message) override;
    QStringList chooseFiles(const FileRequest &request) override;
    int execDialog(QDialog *dialog) override;

private:
    struct Answer
    {
        int index = -1;
        QString text;
    };

    QQueue<Answer> m_answers;
    QQueue<QStringList> m_files;
    QQueue<std::function<int(QDialog *)>> m_execs;
    QList<Message> m_messages;
    QList<FileRequest> m_fileRequests;
    int m_execCount = 0;
    int m_unexpected = 0;
};

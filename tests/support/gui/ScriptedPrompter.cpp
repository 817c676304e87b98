/*
 * Implements a Prompter whose answers come from three first-in-first-out queues that a test fills
 * beforehand: button answers, file lists and exec handlers. Each prompt first records what was
 * asked, then takes the next entry from its own queue. An empty queue, or an answer that fits no
 * button, raises the unexpected count and gives a fallback result. Tests queue answers before the
 * code under test prompts, then read back the records, unexpectedCount() and pendingAnswers().
 */
#include "ScriptedPrompter.h"

#include <QDialog>
#include <QPointer>

ScriptedPrompter::ScriptedPrompter()
{
    Prompter::install(this);
}

ScriptedPrompter::~ScriptedPrompter()
{
    // Another prompter installed after this one stays in place; the slot is cleared only while it
    // still holds this object.
    if (Prompter::current() == this)
        Prompter::install(nullptr);
}

void ScriptedPrompter::answer(int buttonIndex)
{
    m_answers.enqueue({buttonIndex, QString()});
}

void ScriptedPrompter::answer(const QString &buttonText)
{
    // An index of -1 marks an answer by text, which is looked up in the box's own button list when
    // the box is shown.
    m_answers.enqueue({-1, buttonText});
}

void ScriptedPrompter::answerFiles(const QStringList &paths)
{
    m_files.enqueue(paths);
}

void ScriptedPrompter::answerExec(int result)
{
    // The constant is wrapped in a handler that ignores the dialog, so both overloads share one
    // queue and keep their relative order.
    m_execs.enqueue([result](QDialog *) { return result; });
}

void ScriptedPrompter::answerExec(std::function<int(QDialog *)> handler)
{
    m_execs.enqueue(std::move(handler));
}

QList<Prompter::Message> ScriptedPrompter::messages() const
{
    return m_messages;
}

QStringList ScriptedPrompter::titles() const
{
    QStringList result;
    for (const Message &m : m_messages)
        result << m.title;
    return result;
}

QStringList ScriptedPrompter::texts() const
{
    QStringList result;
    for (const Message &m : m_messages)
        result << m.text;
    return result;
}

QList<Prompter::FileRequest> ScriptedPrompter::fileRequests() const
{
    return m_fileRequests;
}

int ScriptedPrompter::execCount() const
{
    return m_execCount;
}

int ScriptedPrompter::unexpectedCount() const
{
    return m_unexpected;
}

int ScriptedPrompter::pendingAnswers() const
{
    return m_answers.size() + m_files.size() + m_execs.size();
}

int ScriptedPrompter::showMessage(const Message &message)
{
    m_messages.append(message);
    // A box with no buttons still counts as having one, index 0, so answer(0) fits a plain box.
    const int buttonCount = qMax(1, message.buttons.size());
    if (m_answers.isEmpty()) {
        ++m_unexpected;
        return message.defaultButton;
    }
    const Answer next = m_answers.dequeue();
    // With buttons {"Yes", "No"}, answer("No") resolves to 1; an unknown text gives -1 and is
    // rejected below.
    const int index = next.index >= 0 ? next.index : message.buttons.indexOf(next.text);
    if (index < 0 || index >= buttonCount) {
        // An answer that fits no button of this box is a script error.
        ++m_unexpected;
        return message.defaultButton;
    }
    return index;
}

QStringList ScriptedPrompter::chooseFiles(const FileRequest &request)
{
    m_fileRequests.append(request);
    if (m_files.isEmpty()) {
        ++m_unexpected;
        return {};
    }
    // An empty list that was queued means a cancelled dialog on purpose and is not counted as
    // unexpected.
    return m_files.dequeue();
}

int ScriptedPrompter::execDialog(QDialog *dialog)
{
    // Counted before the queue check, so execCount() includes dialogs nobody answered.
    ++m_execCount;
    if (m_execs.isEmpty()) {
        ++m_unexpected;
        return QDialog::Rejected;
    }
    // The handler may close a delete-on-close dialog and let it go.
    const QPointer<QDialog> guard(dialog);
    const int result = m_execs.dequeue()(dialog);
    // The result is written back only if the dialog still exists, so result() on it matches what
    // this returns.
    if (guard)
        guard->setResult(result);
    return result;
}

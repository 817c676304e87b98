#include "ProgramLog.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <cstdio>
#include <memory>

namespace {

struct State
{
    QMutex mutex;
    // Opened at the first line, so that a run that says nothing leaves no
    // file behind in the program folder.
    QString logPath;
    bool opened = false;
    std::unique_ptr<QFile> file;
    bool progressOnTerminal = false;
    QSet<QString> shownWarnings;
    QtMessageHandler previous = nullptr;
};

State *s_state = nullptr;

const char *typeName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    }
    return "message";
}

// A log file we may append to: a regular file or nothing yet, never a link
// (which could point anywhere) nor a FIFO, whose open would block.
bool usableLogPath(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink())
        return false;
    return !info.exists() || info.isFile();
}

std::unique_ptr<QFile> openLog(const QString &path)
{
    if (!usableLogPath(path))
        return nullptr;
    if (QFileInfo(path).size() > ProgramLog::maxLogBytes) {
        const QString previous = path + QStringLiteral(".1");
        if (usableLogPath(previous)) {
            QFile::remove(previous);
            QFile::rename(path, previous);
        }
    }
    const bool created = !QFileInfo::exists(path);
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text | QIODevice::Unbuffered))
        return nullptr;
    // The log may name accounts and files: the owner's alone, like config.ini.
    if (created)
        file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return file;
}

void writeTerminal(const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (!s_state)
        return;
    // A message raised while one is written (by the file, say) would wait
    // for the lock it holds: it goes to the terminal as it is.
    static thread_local bool writing = false;
    if (writing) {
        writeTerminal(text);
        return;
    }
    writing = true;
    struct Done
    {
        ~Done() { writing = false; }
    } done;
    QMutexLocker lock(&s_state->mutex);
    const bool progress = type == QtDebugMsg || type == QtInfoMsg;
    if (!s_state->opened && !s_state->logPath.isEmpty()) {
        s_state->opened = true;
        s_state->file = openLog(s_state->logPath);
    }
    if (s_state->file) {
        QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz "));
        line += QLatin1String(typeName(type));
        if (context.category && qstrcmp(context.category, "default") != 0)
            line += QLatin1Char(' ') + QLatin1String(context.category);
        line += QStringLiteral(": ") + text + QLatin1Char('\n');
        s_state->file->write(line.toUtf8());
    }
    if (progress) {
        if (s_state->progressOnTerminal || s_state->logPath.isEmpty())
            writeTerminal(text);
    } else if (type == QtFatalMsg || !s_state->shownWarnings.contains(text)) {
        // Bounded: past it, new texts are shown without being remembered.
        if (s_state->shownWarnings.size() < 4096)
            s_state->shownWarnings.insert(text);
        writeTerminal(text);
    }
}

} // namespace

void ProgramLog::install(const QString &logFile)
{
    uninstall();
    auto *state = new State;
    state->logPath = logFile;
    state->progressOnTerminal = qEnvironmentVariableIntValue(terminalVariable) != 0;
    s_state = state;
    state->previous = qInstallMessageHandler(handle);
}

void ProgramLog::uninstall()
{
    if (!s_state)
        return;
    qInstallMessageHandler(s_state->previous);
    State *state = s_state;
    s_state = nullptr;
    delete state;
}

#include "ProgramLog.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

void writeTerminal(const QString &text);

// The log is appended to only when it is a regular file of one link, or
// nothing yet: never through a symbolic link, nor a hard link (both could
// lead to a file anywhere, which the program would then write), nor a FIFO,
// whose open would block. Checked on the open file itself, so that nothing
// swapped in between the check and the open is written.
std::unique_ptr<QFile> openLog(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat before;
    bool startEmpty = false;
    if (::lstat(name.constData(), &before) == 0 && S_ISREG(before.st_mode) && before.st_nlink == 1
        && before.st_size > ProgramLog::maxLogBytes) {
        // Moved aside to "<name>.1". Renaming replaces a link in that place,
        // never what it points to. Where nothing can be renamed (a folder
        // stands there), the log starts empty instead: it never grows past
        // its bound.
        const QByteArray previous = name + ".1";
        if (::rename(name.constData(), previous.constData()) != 0
            && !(::rmdir(previous.constData()) == 0 && ::rename(name.constData(), previous.constData()) == 0))
            startEmpty = true;
    }
    const int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd < 0) {
        if (errno == ELOOP)
            writeTerminal(QStringLiteral("The log %1 is a symbolic link: not written.").arg(path));
        return nullptr;
    }
    struct stat opened;
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_nlink != 1) {
        if (S_ISREG(opened.st_mode))
            writeTerminal(QStringLiteral("The log %1 has %2 links: not written.").arg(path).arg(opened.st_nlink));
        ::close(fd);
        return nullptr;
    }
    if (startEmpty && ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return nullptr;
    }
    // The log may name accounts and files: the owner's alone, like
    // config.ini, whether made here or found readable by others.
    if ((opened.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        ::fchmod(fd, S_IRUSR | S_IWUSR);
    auto file = std::make_unique<QFile>(path);
    if (!file->open(fd, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text | QIODevice::Unbuffered,
                    QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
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
    // A warning is said once a run, in the log as on the terminal: without
    // a sound device Qt Multimedia repeats one for every sound it is asked
    // to play, and the log would fill with it.
    const bool repeated = !progress && type != QtFatalMsg && s_state->shownWarnings.contains(text);
    // Bounded: past it, new texts are said without being remembered.
    if (!progress && !repeated && s_state->shownWarnings.size() < 4096)
        s_state->shownWarnings.insert(text);
    if (repeated)
        return;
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
    if (!progress || s_state->progressOnTerminal || s_state->logPath.isEmpty())
        writeTerminal(text);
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

// Writes keys of a program folder's "config.ini" through the programs' own
// settings code, so a new file gets every default and stays owner-only:
//   setconfig DIR KEY=VALUE...
// e.g. setconfig build/program WEBSERVICE/Host=127.0.0.1 WEBSERVICE/Port=8765

#include "ConfigTable.h"
#include "ProgramConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <QVariant>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() < 2) {
        err << "usage: setconfig DIR KEY=VALUE...\n";
        return 2;
    }
    const QString dir = args.first();
    if (!QFileInfo(dir).isDir()) {
        err << "setconfig: " << dir << " is not a folder\n";
        return 2;
    }

    QList<QPair<QString, QString>> pairs;
    for (const QString &arg : args.mid(1)) {
        const int equals = arg.indexOf(QLatin1Char('='));
        const QString key = arg.left(equals).trimmed();
        // "SECTION/Name": a key without its section would land in [General],
        // where no program looks.
        if (equals <= 0 || key.count(QLatin1Char('/')) != 1 || key.startsWith(QLatin1Char('/'))
            || key.endsWith(QLatin1Char('/'))) {
            err << "setconfig: not a SECTION/Name=VALUE pair: " << arg << '\n';
            return 2;
        }
        pairs.append({key, arg.mid(equals + 1)});
    }

    if (!ProgramConfig::load(dir)) {
        err << "setconfig: cannot write " << QDir(dir).filePath(QString::fromLatin1(ProgramConfig::fileName)) << '\n';
        return 1;
    }
    // One write for all of them, each line of the file not set left as it is.
    QList<QPair<QString, QVariant>> values;
    for (const auto &pair : pairs)
        values.append({pair.first, pair.second});
    // What was stored is told by the write itself: reading the file back
    // would not find a key outside the programs' own past its first
    // megabyte, which the programs never read there.
    QList<bool> stored;
    if (!ProgramConfig::setValues(values, &stored)) {
        err << "setconfig: cannot write " << ProgramConfig::filePath() << '\n';
        return 1;
    }
    // Values are never shown: some keys hold secrets.
    int status = 0;
    for (int i = 0; i < pairs.size(); ++i) {
        const QString &key = pairs.at(i).first;
        if (!stored.value(i)) {
            int later = i + 1;
            while (later < pairs.size() && pairs.at(later).first != key)
                ++later;
            err << "setconfig: " << key << " of pair " << i + 1 << " was not stored";
            if (later < pairs.size())
                err << ": pair " << later + 1 << " sets it";
            err << '\n';
            status = 1;
            continue;
        }
        const ConfigRow *row = ConfigTable::find(key);
        if (row && pairs.at(i).second.size() > row->maxLength()) {
            err << "setconfig: " << key << " was stored, but its " << pairs.at(i).second.size()
                << " characters are more than the programs take (" << row->maxLength() << "); they use its default\n";
            status = 1;
        }
    }
    return status;
}

// makedb SCHEMA OUT: creates the encrypted initial database OUT from the SQL
// statements in SCHEMA, with the default database password.
#include "ProgramConfig.h"
#include "SecretSqlDriver.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Exactly two arguments, schema path and output path; exit code 2 marks a usage error, 1 any
    // other failure.
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: makedb SCHEMA OUT\n");
        return 2;
    }
    QFile schema(args.at(1));
    if (!schema.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "makedb: cannot read %s\n", qPrintable(args.at(1)));
        return 1;
    }
    // Any existing output is deleted first, so the schema is applied to a fresh file rather than
    // an old database.
    QFile::remove(args.at(2));

    // The driver must be registered before addDatabase can name it.
    SecretSqlDriver::registerDriver();
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QString::fromLatin1(SecretSqlDriver::name));
        db.setDatabaseName(args.at(2));
        db.setPassword(ProgramConfig::databasePassword());
        db.setConnectOptions(QStringLiteral("QSQLITESECRET_CREATE"));
        if (!db.open()) {
            std::fprintf(stderr, "makedb: %s\n", qPrintable(db.lastError().text()));
            return 1;
        }
        QString text;
        // Lines whose first non-blank text is "--" are dropped whole; a "--" comment after SQL on
        // the same line is kept.
        for (const QString &line : QString::fromUtf8(schema.readAll()).split(QLatin1Char('\n'))) {
            if (!line.trimmed().startsWith(QLatin1String("--")))
                text += line + QLatin1Char('\n');
        }
        QSqlQuery query(db);
        // Statements are split at every ';', so the schema must not put one inside a string
        // literal or a trigger body.
        for (const QString &statement : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            if (statement.trimmed().isEmpty())
                continue;
            // The first failing statement ends the run; ok then being false deletes the half-built
            // file.
            if (!query.exec(statement)) {
                std::fprintf(stderr, "makedb: %s\n", qPrintable(query.lastError().text()));
                ok = false;
                break;
            }
        }
        // The shipped file is a single self-contained file, not a WAL pair.
        query.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
        query.finish();
        db.close();
    }
    // db and query went out of scope with the block above, so the connection can be removed
    // without being in use.
    QSqlDatabase::removeDatabase(QString::fromLatin1(QSqlDatabase::defaultConnection));
    if (!ok)
        QFile::remove(args.at(2));
    return ok ? 0 : 1;
}

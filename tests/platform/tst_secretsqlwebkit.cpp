/*
 * Loads a page in a QWebView first, so WebKit is running in the process. It then writes a
 * password-protected database and checks that the raw file has neither the standard SQLite header
 * nor the inserted text.
 */
#include "SecretSqlDriver.h"

#include <QApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QWebView>
#include <QtTest>

class TestSecretSqlWebKit : public QObject
{
    Q_OBJECT

private slots:
    void encryptedBesideWebView();
};

void TestSecretSqlWebKit::encryptedBesideWebView()
{
    // Load a page first, so WebKit and everything it pulls in is live.
    QWebView view;
    QSignalSpy loaded(&view, &QWebView::loadFinished);
    view.setHtml(QStringLiteral("<html><body><p>网页</p></body></html>"));
    QTRY_VERIFY_WITH_TIMEOUT(loaded.count() > 0, 10000);

    SecretSqlDriver::registerDriver();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITESECRET"), QStringLiteral("w"));
        db.setDatabaseName(path);
        db.setPassword(QStringLiteral("Password0123456789"));
        db.setConnectOptions(QStringLiteral("QSQLITESECRET_CREATE"));
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("create table t (f1 TEXT)")));
        QVERIFY(q.exec(QStringLiteral("insert into t values('visible-if-plain')")));
        db.close();
    }
    // Removed only after the handle's scope has ended, so no copy of the connection is still in
    // use.
    QSqlDatabase::removeDatabase(QStringLiteral("w"));

    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray all = f.readAll();
    QVERIFY(!all.startsWith("SQLite format 3"));
    QVERIFY(!all.contains("visible-if-plain"));
}

// QWebView needs a full QApplication, so this uses the GUI main.
QTEST_MAIN(TestSecretSqlWebKit)
#include "tst_secretsqlwebkit.moc"

#include "ProgramLocale.h"

#include <QDateTime>
#include <QFile>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QtTest>

// What Qt's file dialogs show beside the Chinese texts: their list of files
// is a QFileSystemModel, which formats the dates itself.
class TestProgramLocale : public QObject
{
    Q_OBJECT

private slots:
    void fileListDatesAreChinese();
};

void TestProgramLocale::fileListDatesAreChinese()
{
    ProgramLocale::useChinese();

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("练习.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1536, 'a'));
    const QDateTime stamp(QDate(2026, 12, 14), QTime(15, 30));
    QVERIFY(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    file.close();

    QFileSystemModel model;
    const QModelIndex root = model.setRootPath(dir.path());
    QTRY_COMPARE(model.rowCount(root), 1);
    const QModelIndex name = model.index(0, 0, root);
    QTRY_VERIFY(!model.index(0, 3, root).data().toString().isEmpty());
    const QString shown = model.index(0, 3, root).data().toString();
    QVERIFY2(name.data().toString() == QStringLiteral("练习.txt"), qPrintable(name.data().toString()));
    // Year first, as a Chinese reader writes it, never the C locale's "14 Dec".
    QVERIFY2(shown.startsWith(QStringLiteral("2026/12/14")), qPrintable(shown));
    QVERIFY2(!shown.contains(QStringLiteral("Dec")), qPrintable(shown));
}

QTEST_MAIN(TestProgramLocale)
#include "tst_programlocale.moc"

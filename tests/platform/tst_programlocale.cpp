#include "ProgramLocale.h"
#include "WidgetPrompter.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

// The file dialogs the programs open, as the trainee sees their list of
// files: sizes and dates beside Chinese texts must read as Chinese ones.
class TestProgramLocale : public QObject
{
    Q_OBJECT

private slots:
    void fileDialogListsInChinese();
};

void TestProgramLocale::fileDialogListsInChinese()
{
    ProgramLocale::useChinese();

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("练习.txt"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1536, 'a'));
    }
    {
        // Set on a file no longer written to, so that no write moves it on.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.setFileTime(QDateTime(QDate(2026, 12, 14), QTime(15, 30)), QFileDevice::FileModificationTime));
    }

    QString date;
    QString size;
    QTimer look;
    connect(&look, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
        QAbstractItemModel *model = view ? view->model() : nullptr;
        if (!model)
            return;
        const QModelIndex root = view->rootIndex();
        for (int row = 0; row < model->rowCount(root); ++row) {
            if (model->index(row, 0, root).data().toString() != QStringLiteral("练习.txt"))
                continue;
            date = model->index(row, 3, root).data().toString();
            size = model->index(row, 1, root).data().toString();
        }
        if (!date.isEmpty()) {
            look.stop();
            dialog->reject();
        }
    });
    look.start(20);
    QTimer::singleShot(10000, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    WidgetPrompter prompter;
    prompter.chooseFiles({nullptr, Prompter::OpenFile, QStringLiteral("选择文章"), dir.path(), QString()});

    // Year first, as a Chinese reader writes it, never the C locale's "14 Dec".
    QVERIFY2(date.startsWith(QStringLiteral("2026/12/14")), qPrintable(date));
    QVERIFY2(date.contains(QStringLiteral("下午")), qPrintable(date));
    QVERIFY2(size.startsWith(QStringLiteral("1.50 ")), qPrintable(size));
}

QTEST_MAIN(TestProgramLocale)
#include "tst_programlocale.moc"

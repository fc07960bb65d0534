// A settings file that cannot be written: options are still not asked about
// at each change, but the status line says once that they are not saved,
// and where.
#include "ShownWindowTest.h"

#include <QCheckBox>
#include <QDir>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class UnsavedOptions : public ShownWindowTest {};

TEST_F(UnsavedOptions, theFirstFailedWriteIsSaidOnceWithTheFilesPlace)
{
    ASSERT_TRUE(QFile::exists(settings.path)) << "the first start saved its options";
    const QString expected = QStringLiteral("提示: 选项无法保存，设置文件 %1 不能写入。")
                                 .arg(QDir::toNativeSeparators(settings.path));
    std::vector<std::pair<const char *, std::function<void()>>> ways = {
        {"a folder where the file belongs", [this] {
             ASSERT_TRUE(QFile::remove(settings.path));
             ASSERT_TRUE(QDir().mkdir(settings.path));
         }}};
    // Root writes a read-only file all the same.
    if (::geteuid() != 0)
        ways.insert(ways.begin(),
                    {"a read-only file", [this] {
                         ASSERT_EQ(::chmod(QFile::encodeName(settings.path).constData(), 0444), 0);
                     }});
    for (const auto &[label, makeUnwritable] : ways) {
        SCOPED_TRACE(label);
        // Each window starts on a file it can write.
        ::chmod(QFile::encodeName(settings.path).constData(), 0644);
        window = std::make_unique<TfrmMain>(settings.store(), seams());
        window->show();
        auto *box = window->findChild<QCheckBox *>(QStringLiteral("chkAddFileName"));
        lblMsg = window->findChild<QLabel *>(QStringLiteral("lblMsg"));
        pm1 = window->findChild<QMenu *>(QStringLiteral("pm1"));
        sg = window->findChild<StringGrid *>(QStringLiteral("sg"));
        EXPECT_EQ(lblMsg->text(), QStringLiteral("提示:"));
        makeUnwritable();

        box->click();
        EXPECT_EQ(lblMsg->text(), expected);
        lblMsg->setText(QStringLiteral("提示:"));
        box->click();
        EXPECT_EQ(lblMsg->text(), QStringLiteral("提示:"));
    }
    QDir(settings.path).removeRecursively();
}

} // namespace

/*
 * Exercises the file helpers on real files in a temporary folder: picking the newest file that
 * matches a mask, taking a file's extension in upper case, copying a file over another by renaming
 * a complete copy into place, and the mode a replacement file gets under different umasks. The
 * touch helper writes each file and sets its modification time, so ordering by time is under the
 * test's control.
 */
#include "platform/files/file_helpers.h"
#include "platform/files/file_replace.h"
#include "../common/files_on_disk.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velmora;
using velmora::testing::UmaskFor;
using velmora::testing::modeOf;

namespace {

void touch(const QString& path, const QByteArray& content, const QDateTime& modified)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    // The flush comes before setFileTime so that buffered bytes are not written after the time is
    // set, which would move the modification time again.
    f.flush();
    f.setFileTime(modified, QFileDevice::FileModificationTime);
}

} // namespace

TEST(FileHelpers, NewestFileInFolder)
{
    QTemporaryDir dir;
    const QDateTime t0 = QDateTime::currentDateTime().addSecs(-100);
    touch(dir.filePath("a.xls"), "a", t0);
    touch(dir.filePath("b.xls"), "b", t0.addSecs(50));
    touch(dir.filePath("c.xls"), "c", t0.addSecs(10));
    touch(dir.filePath("d.csv"), "d", t0.addSecs(90));
    touch(dir.filePath("e.XLS"), "e", t0.addSecs(50));
    // The .csv file is newer but is left out by the mask. b.xls and e.XLS tie at t0 + 50 s, and
    // the test expects the tie to go to b by name.
    EXPECT_EQ(NewestFileInFolder(dir.path(), QStringLiteral("*.xls")), dir.path() + QStringLiteral("/b.xls"))
        << "equal times are decided by name, and the mask ignores case";
    // A trailing slash on the folder does not give a doubled separator in the result.
    EXPECT_EQ(NewestFileInFolder(dir.path() + QStringLiteral("/"), QStringLiteral("*.XLS")), dir.path() + QStringLiteral("/b.xls"));
    // When nothing matches, the result is the folder joined with the mask itself, not an empty
    // string.
    EXPECT_EQ(NewestFileInFolder(dir.path(), QStringLiteral("*.zip")), dir.path() + QStringLiteral("/*.zip"));
}

TEST(FileHelpers, UpperFileExt)
{
    EXPECT_EQ(UpperFileExt(QStringLiteral("a.b.zip")), QStringLiteral("ZIP"));
    EXPECT_EQ(UpperFileExt(QStringLiteral("noext")), QString());
    EXPECT_EQ(UpperFileExt(QStringLiteral("прайс.xlsx")), QStringLiteral("XLSX"));
}

TEST(FileHelpers, CopyFileShellOverwritesWholeOrNotAtAll)
{
    QTemporaryDir dir;
    touch(dir.filePath("src"), "new content", QDateTime::currentDateTime());
    touch(dir.filePath("dst"), "old", QDateTime::currentDateTime());
    EXPECT_TRUE(CopyFileShell(dir.filePath("src"), dir.filePath("dst")));
    QFile dst(dir.filePath("dst"));
    ASSERT_TRUE(dst.open(QIODevice::ReadOnly));
    EXPECT_EQ(dst.readAll(), QByteArray("new content"));
    EXPECT_FALSE(CopyFileShell(dir.filePath("missing"), dir.filePath("dst2")));
    EXPECT_FALSE(QFile::exists(dir.filePath("dst2")));
}

TEST(FileHelpers, CopyFileShellRenamesACompleteCopyOverTheOldFile)
{
    QTemporaryDir dir;
    touch(dir.filePath("src"), QByteArray(3 << 20, 'n'), QDateTime::currentDateTime());
    QFile::setPermissions(dir.filePath("src"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                   | QFileDevice::ReadOther);
    touch(dir.filePath("dst"), "old content", QDateTime::currentDateTime());
    // The reader opened beforehand keeps the old file, so it still reads "old content" after the
    // copy. This shows that the target was replaced by a rename and not overwritten in place.
    QFile reader(dir.filePath("dst"));
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));

    ASSERT_TRUE(CopyFileShell(dir.filePath("src"), dir.filePath("dst")));

    EXPECT_EQ(reader.readAll(), QByteArray("old content")) << "the old file is replaced, not rewritten";
    QFile dst(dir.filePath("dst"));
    ASSERT_TRUE(dst.open(QIODevice::ReadOnly));
    EXPECT_EQ(dst.readAll(), QByteArray(3 << 20, 'n'));
    EXPECT_EQ(dst.permissions() & 0x0FFF, QFile(dir.filePath("src")).permissions() & 0x0FFF) << "the source's permissions";
    // Only dst and src remain, so no temporary copy is left behind, hidden or not.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"dst", "src"}));
}

// A file the program writes through a temporary gets the mode a new file
// of the user gets under their umask: others read an output under 022 (it
// was 0600 whatever the umask, so no other user, no accounting program's
// user and no web server could read it).
TEST(ReplacementFile, TheNewFileHasTheModeTheUmaskGives)
{
    QTemporaryDir dir;
    // Each expected mode is 0666 with the umask's bits cleared: 022 gives 0644, 002 gives 0664 and
    // 077 gives 0600.
    const std::pair<mode_t, mode_t> cases[] = {{022, 0644}, {002, 0664}, {077, 0600}};
    for (const auto& [mask, expected] : cases) {
        const QString target = dir.filePath(QStringLiteral("price.dbf"));
        {
            // The umask is held only for this block, where the replacement file is created and
            // renamed onto the target.
            const UmaskFor underMask(mask);
            ReplacementFile file(target);
            ASSERT_TRUE(file.isValid());
            QFile out(file.path());
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write("new");
            out.close();
            ASSERT_TRUE(file.replaceTarget());
        }
        EXPECT_EQ(modeOf(target), expected) << "umask " << std::oct << mask;
    }
}

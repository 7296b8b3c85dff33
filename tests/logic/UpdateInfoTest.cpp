/*
 * Feeds literal answers, byte counts and times to the update functions and compares the fields or
 * texts they return.
 */
#include <gtest/gtest.h>

#include "UpdateInfo.h"

namespace {

// An answer, the version it is compared with and the fields expected from parse; `failed` defaults
// to false, so only answers without a version spell it out.
struct VersionCase {
    const char* text;
    const char* now;
    bool need;
    const char* last;
    bool failed = false;
};

} // namespace

// Versions are read part by part as numbers; the first line alone is the version.
TEST(UpdateInfo, ComparesVersionsByNumericParts) {
    // Missing parts count as zero, which makes "1.3.0" equal to "1.3". A first line such as "1.4
    // beta" is kept as the last version but asks for no update.
    const VersionCase cases[] = {
        {"1.3", "1.3", false, "1.3"},
        {"1.3.0", "1.3", false, "1.3.0"},
        {"1.3", "1.3.0.0", false, "1.3"},
        {"1.4", "1.3", true, "1.4"},
        {"1.10", "1.9", true, "1.10"},
        {"1.9", "1.10", false, "1.9"},
        {"1.3.1", "1.3", true, "1.3.1"},
        {"2", "1.3", true, "2"},
        {"1.2.9", "1.3", false, "1.2.9"},
        {"  1.4  \r\nИсправлены ошибки\r\n", "1.3", true, "1.4"},
        {"1.4 beta", "1.3", false, "1.4 beta"},
        {"1.4&x=1", "1.3", false, "1.4&x=1"},
        {"недоступно", "1.3", false, "0", true},
        {"", "1.3", false, "0", true},
        {"\r\n\r\n", "1.3", false, "0", true},
    };
    for (const VersionCase& c : cases) {
        const UpdateInfo info = UpdateInfo::parse(QString::fromUtf8(c.text), QString::fromUtf8(c.now));
        EXPECT_EQ(info.needUpdate, c.need) << c.text << " against " << c.now;
        EXPECT_EQ(info.lastVersion, QString::fromUtf8(c.last)) << c.text;
        EXPECT_EQ(info.failed, c.failed) << c.text;
    }
}

TEST(UpdateInfo, MemoKeepsTheNotesUnderTheVersion) {
    // The blank line before the version is skipped, a lone \r ends a line just as \r\n does, and
    // the blank lines at the end are dropped.
    const UpdateInfo info =
        UpdateInfo::parse(QString::fromUtf8("\r\n1.4\r\nИсправлены ошибки.\rНовая форма книги.\n\n"), "1.3");
    EXPECT_EQ(info.memo, "Актуальная версия: 1.4\nИсправлены ошибки.\nНовая форма книги.");
    // No answer is no version: the memo says the check failed, not what the latest version is.
    EXPECT_TRUE(UpdateInfo::parse("недоступно", "1.3").memo.startsWith(checkFailedText()));
}

TEST(UpdateInfo, ProgressShowsAmountsOrSpeed) {
    // Whole kilobytes are shown: 103400 bytes are 100.97 KB and give 100.
    EXPECT_EQ(progressText(300 * 1024, 100 * 1024 + 1000, 50), "Загружено: 100 KB из 300 KB");
    EXPECT_EQ(progressText(-1, 200 * 1024, 1000), "Скорость загрузки: 200 KB/s");
    // A total of 5 below the 4096 bytes already received cannot be right, so the speed is shown
    // instead: 4096 bytes in 2000 ms are 2 KB/s.
    EXPECT_EQ(progressText(5, 4096, 2000), "Скорость загрузки: 2 KB/s");
    // No time has passed yet: taken over one millisecond rather than divided by zero.
    EXPECT_EQ(progressText(-1, 2048, 0), "Скорость загрузки: 2000 KB/s");
}

TEST(UpdateInfo, InstallerAddressCarriesVersionAndInn) {
    // The INN travels as the base64 form of "INN=" and the number, not as plain query text.
    EXPECT_EQ(installerUrl("https://h", "1.4", "7701234567"),
              "https://h/jdownloads/soft-update/DownloadLastUpdate.php?app=Bukhton&ver=1.4&params=" +
                  QString::fromLatin1(QByteArray("INN=7701234567").toBase64()));
    EXPECT_EQ(installerUrl("https://h", "1.4", ""),
              "https://h/jdownloads/soft-update/DownloadLastUpdate.php?app=Bukhton&ver=1.4&params=SU5OPQ==");
}

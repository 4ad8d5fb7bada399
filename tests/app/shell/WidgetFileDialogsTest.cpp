#include "app/shell/WidgetFileDialogs.h"

#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace lumavert {
namespace {

mode_t modeOf(const QString& path)
{
    struct stat info
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : 0;
}

// What the dialogs leave in Qt's settings file, whether it was there before or not.
TEST(WidgetFileDialogsTest, TheDialogHistoryIsTheUsersAlone)
{
    const QString path = QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
    for (const bool existed : { false, true }) {
        SCOPED_TRACE(existed ? "there, readable by all" : "not there");
        QFile::remove(path);
        if (existed) {
            QSettings(QSettings::UserScope, QStringLiteral("QtProject"))
                .setValue(QStringLiteral("FileDialog/earlier"), 1);
            ASSERT_TRUE(QFile::setPermissions(path,
                QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                    | QFileDevice::ReadOther));
        }
        WidgetFileDialogs::keepHistoryPrivate();
        {
            // As the dialog writes its history when it closes.
            QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
            settings.setValue(QStringLiteral("FileDialog/history"),
                QStringList { QStringLiteral("file:///home/someone/Calls") });
            settings.sync();
            ASSERT_EQ(settings.status(), QSettings::NoError);
        }
        EXPECT_EQ(modeOf(path), mode_t(0600));
        EXPECT_EQ(QSettings(QSettings::UserScope, QStringLiteral("QtProject"))
                      .value(QStringLiteral("FileDialog/history"))
                      .toStringList(),
            QStringList { QStringLiteral("file:///home/someone/Calls") });
    }
    QFile::remove(path);
}

} // namespace
} // namespace lumavert

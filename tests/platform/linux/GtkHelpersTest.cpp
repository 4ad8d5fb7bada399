#include "tests/support/DesktopField.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

// The GTK windows the desktop tests drive open on a machine that also has GTK 4's
// introspection data: an unpinned import takes the newest version it finds. Unreadable
// stand-ins for GTK 4's data, found first, are never loaded by a helper that pins GTK 3.
TEST(GtkHelpers, OpenBesideGtk4IntrospectionData)
{
    if (!test::hasDesktopSession())
        GTEST_SKIP() << "no desktop session";
    QTemporaryDir typelibs;
    for (const char* name : { "Gdk-4.0.typelib", "Gtk-4.0.typelib", "GdkX11-4.0.typelib" }) {
        QFile file(typelibs.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a typelib");
    }
    const QByteArray before = qgetenv("GI_TYPELIB_PATH");
    qputenv("GI_TYPELIB_PATH", typelibs.path().toUtf8());
    for (const char* helper :
        { "tests/platform/linux/helpers/gtk_field.py", "tests/app/shell/helpers/mail_window.py",
            "tests/app/context/desktop/helpers/chat_window.py",
            "tests/app/writing/desktop/gtk_text_view.py" }) {
        test::DesktopField window(
            QStringLiteral(LUMAVERT_SOURCE_DIR "/") + QLatin1String(helper), {});
        EXPECT_TRUE(window.isReady()) << helper;
    }
    if (before.isNull())
        qunsetenv("GI_TYPELIB_PATH");
    else
        qputenv("GI_TYPELIB_PATH", before);
}

} // namespace
} // namespace lumavert

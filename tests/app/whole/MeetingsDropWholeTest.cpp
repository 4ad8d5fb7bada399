#include "tests/app/whole/AppAccessibleTree.h"
#include "tests/app/whole/WholeAppTest.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace lumavert::test {
namespace {

class MeetingsDropWholeTest : public AccessibleWholeAppTest
{
protected:
    void TearDown() override
    {
        if (m_source) {
            m_source->kill();
            m_source->waitForFinished(5000);
        }
        AccessibleWholeAppTest::TearDown();
    }
    // A GTK window whose button drags `uris` as text/uri-list.
    bool startSource(const QStringList& uris)
    {
        m_source = std::make_unique<QProcess>();
        m_source->start(QStringLiteral("/usr/bin/python3"),
            QStringList { QStringLiteral(
                LUMAVERT_SOURCE_DIR "/tests/platform/linux/helpers/gtk_drag_source.py") }
                + uris);
        return m_source->waitForStarted(10000) && m_source->waitForReadyRead(20000)
            && m_source->readLine().trimmed() == "ready";
    }
    static std::optional<QRect> windowNamed(const QString& name)
    {
        QProcess search;
        search.start(QStringLiteral("xdotool"),
            { QStringLiteral("search"), QStringLiteral("--name"), name,
                QStringLiteral("getwindowgeometry"), QStringLiteral("--shell") });
        if (!search.waitForFinished(5000) || search.exitCode() != 0)
            return std::nullopt;
        QRect rect;
        for (const QString& line : QString::fromUtf8(search.readAllStandardOutput()).split(u'\n')) {
            const auto [key, value]
                = std::pair { line.section(u'=', 0, 0), line.section(u'=', 1).toInt() };
            if (key == u"X")
                rect.moveLeft(value);
            else if (key == u"Y")
                rect.moveTop(value);
            else if (key == u"WIDTH")
                rect.setWidth(value);
            else if (key == u"HEIGHT")
                rect.setHeight(value);
        }
        return rect.isValid() ? std::optional(rect) : std::nullopt;
    }
    // Presses on `from`, moves in steps as a hand would and lets go over `to`.
    static bool drag(const QPoint& from, const QPoint& to)
    {
        const auto run = [](const QStringList& arguments) {
            return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
        };
        bool ok = run({ QStringLiteral("mousemove"), QString::number(from.x()),
                      QString::number(from.y()) })
            && run({ QStringLiteral("mousedown"), QStringLiteral("1") });
        for (int step = 1; ok && step <= 12; ++step) {
            const QPoint at = from + (to - from) * step / 12;
            ok = run(
                { QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()) });
            spinUntil([] { return false; }, 80);
        }
        spinUntil([] { return false; }, 400);
        return run({ QStringLiteral("mouseup"), QStringLiteral("1") }) && ok;
    }

    std::unique_ptr<QProcess> m_source;
};

// A file manager's drag of a recording on this computer and of a web address onto the Meetings
// page: the recording goes to the import, the address is named and refused.
TEST_F(MeetingsDropWholeTest, AGtkDragOfAUriListBringsLocalFilesAndNamesTheRest)
{
    auto app = launch();
    ASSERT_TRUE(app->isRunning());
    AppAccessibleTree tree(app->pid());
    ASSERT_TRUE(tree.waitForApplication()) << app->log().toStdString();
    {
        LumavertProcess second(*m_home, { QStringLiteral("lumavertmac://meetings") });
        ASSERT_TRUE(spinUntil([&] { return !second.isRunning(); }, 20000));
    }
    // A new user's page: the empty library's row with its import button.
    const QString search = QStringLiteral("Import");
    std::optional<AccessibleNode> field;
    ASSERT_TRUE(spinUntil(
        [&] {
            for (const AccessibleNode& node : tree.walk()) {
                if (node.name == search)
                    field = node;
            }
            return field.has_value();
        },
        20000))
        << app->log().toStdString();
    const auto target = tree.extents(*field);
    ASSERT_TRUE(target);

    const QString recording = m_home->root() + QStringLiteral("/call.wav");
    QFile file(recording);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16));
    file.close();
    ASSERT_TRUE(startSource({ QUrl::fromLocalFile(recording).toString(),
        QStringLiteral("https://example.com/media/talk.mp3") }));
    std::optional<QRect> source;
    ASSERT_TRUE(spinUntil(
        [&] {
            source = windowNamed(QStringLiteral("lumavert drag source"));
            return source.has_value();
        },
        10000));

    const qsizetype from = app->log().size();
    ASSERT_TRUE(drag(source->center(), target->center().toPoint()));
    EXPECT_TRUE(app->waitForLog(
        QStringLiteral("a drop of 1 files on this computer, 1 refused"), 15000, from))
        << app->log().mid(from).toStdString();
    const QString refused
        = QStringLiteral("“talk.mp3” isn't a file on this computer, so it wasn't imported.");
    EXPECT_TRUE(spinUntil(
        [&] {
            const auto nodes = tree.walk();
            return std::any_of(nodes.begin(), nodes.end(),
                [&](const AccessibleNode& node) { return node.name == refused; });
        },
        10000));
    EXPECT_TRUE(app->quit());
}

} // namespace
} // namespace lumavert::test

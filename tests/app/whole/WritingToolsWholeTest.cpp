#include "tests/app/whole/AppAccessibleTree.h"
#include "tests/app/whole/WholeAppTest.h"
#include "tests/core/cloud/GeminiTestSupport.h"

#include <gtest/gtest.h>

namespace lumavert::test {
namespace {

class WritingToolsWholeTest : public AccessibleWholeAppTest
{
protected:
    static std::string shown(AppAccessibleTree& tree)
    {
        std::string all;
        for (const AccessibleNode& node : tree.walk())
            all += node.describe().toStdString() + "\n";
        return all;
    }
};

// A misspelt word selected in a GTK entry, the writing tools opened on it with their shortcut,
// Check Grammar pressed and its answer put back with Replace, in both appearances: the entry
// holds the mended sentence and the model was sent the selection.
TEST_F(WritingToolsWholeTest, AToolsResultReplacesTheSelectionInAGtkEntry)
{
    m_server->setResponder(
        [](const FakeGeminiServer::Request& request) -> std::optional<FakeGeminiServer::Answer> {
            if (!request.path.endsWith(":generateContent"))
                return std::nullopt;
            return FakeGeminiServer::Answer::json(200, generateAnswer(QStringLiteral("hello")));
        });
    for (const QString& mode : { QStringLiteral("light"), QStringLiteral("dark") }) {
        SCOPED_TRACE(mode.toStdString());
        m_home->set(QStringLiteral("appearanceMode"), mode);
        ASSERT_EQ(m_field->ask(QStringLiteral("set Say helo to all 0")), QStringLiteral("ok"));
        ASSERT_EQ(m_field->ask(QStringLiteral("select 4 8")), QStringLiteral("ok"));
        const qsizetype asked = m_server->requests().size();
        auto app = launch();
        AppAccessibleTree tree(app->pid());
        ASSERT_TRUE(tree.waitForApplication()) << app->log().toStdString();
        ASSERT_TRUE(activate(*m_field));
        // The shortcut is bound once the controller has started.
        ASSERT_TRUE(spinUntil(
            [&] {
                // A second press would put away a panel that came up late.
                if (tree.windows().contains(QStringLiteral("Writing tools")))
                    return true;
                pressKeys(QStringLiteral("ctrl+alt+space"));
                return tree.waitForWindow(QStringLiteral("Writing tools"), 3000);
            },
            40000))
            << app->log().toStdString();
        const auto tool = tree.waitForShown(QStringLiteral("Check Grammar"), 10000);
        ASSERT_TRUE(tool) << app->log().toStdString();
        screenshot(QStringLiteral("writing-tools-") + mode);
        ASSERT_TRUE(tree.act(*tool)) << tool->describe().toStdString();

        const auto replace = tree.waitForShown(QStringLiteral("Replace"), 20000);
        ASSERT_TRUE(replace) << app->log().toStdString() << shown(tree) << [&] {
            std::string paths;
            for (const auto& request : m_server->requests())
                paths += request.path.toStdString() + "\n";
            return paths;
        }();
        screenshot(QStringLiteral("writing-tools-result-") + mode);
        const auto sent = m_server->requests();
        ASSERT_GT(sent.size(), asked);
        EXPECT_TRUE(sent.back().body.contains("helo"));
        EXPECT_EQ(sent.back().header("x-goog-api-key"), kCanaryKey.toUtf8());
        ASSERT_TRUE(tree.act(*replace)) << replace->describe().toStdString();
        EXPECT_TRUE(spinUntil([&] { return fieldText() == u"Say hello to all"; }, 15000))
            << fieldText().toStdString() << "\n"
            << app->log().toStdString();
        EXPECT_FALSE(tree.windows().contains(QStringLiteral("Writing tools")));
        EXPECT_TRUE(app->quit());
        EXPECT_TRUE(app->exitedCleanly()) << app->log().toStdString();
    }
}

} // namespace
} // namespace lumavert::test

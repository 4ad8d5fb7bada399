#include "app/ui/UiModule.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QWindow>

#include <optional>

namespace lumavert {
namespace {

// Qt reads the drawing wait once, at the first window asked to draw; what we set for it must not
// reach the programs we start, and what the user set stays theirs.
TEST(UiModuleTest, TheDrawingWaitWeSetLeavesTheEnvironmentOnceQtHasReadIt)
{
    struct Case
    {
        std::optional<QByteArray> users;
        QByteArray whileRead;
        std::optional<QByteArray> after;
    };
    const Case cases[] = {
        { std::nullopt, "0", std::nullopt },
        { QByteArray("7"), "7", QByteArray("7") },
    };
    const auto value = []() -> std::optional<QByteArray> {
        if (!qEnvironmentVariableIsSet("QT_QPA_UPDATE_IDLE_TIME"))
            return std::nullopt;
        return qgetenv("QT_QPA_UPDATE_IDLE_TIME");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.users.value_or("unset").toStdString());
        if (c.users)
            qputenv("QT_QPA_UPDATE_IDLE_TIME", *c.users);
        else
            qunsetenv("QT_QPA_UPDATE_IDLE_TIME");
        UiModule::useSoftwareRenderer();
        UiModule::forgetUpdateWaitOnceRead(*qApp);
        QCoreApplication::processEvents();
        EXPECT_EQ(value(), std::optional(c.whileRead));

        QWindow window;
        window.create();
        bool updated = false;
        struct Watch final : QObject
        {
            bool* updated;
            explicit Watch(bool* flag)
                : updated(flag)
            {
            }
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::UpdateRequest)
                    *updated = true;
                return false;
            }
        } watch(&updated);
        window.installEventFilter(&watch);
        window.requestUpdate();
        ASSERT_TRUE(test::spinUntil([&] { return updated; }, 2000));
        QCoreApplication::processEvents();
        EXPECT_EQ(value(), c.after);
    }
    qunsetenv("QT_QPA_UPDATE_IDLE_TIME");
}

} // namespace
} // namespace lumavert

#include "app/writing/SelectionCapture.h"

#include "platform/linux/QClipboardPasteboard.h"
#include "platform/linux/X11Workspace.h"
#include "platform/linux/XTestKeySynthesizer.h"
#include "tests/support/DesktopField.h"
#include "tests/support/TestSupport.h"

#include <QClipboard>
#include <QGuiApplication>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

std::optional<QString> plainText(Pasteboard& pasteboard)
{
    for (const auto& item : pasteboard.items()) {
        for (const auto& [type, data] : item) {
            if (type == Pasteboard::plainTextType || type == QLatin1String("text/plain"))
                return QString::fromUtf8(data);
        }
    }
    return std::nullopt;
}

// Ctrl+C through XTest into a GTK entry whose process also holds the user's clipboard: the
// copy is seen (the clipboard changed hands between two clients of another process) and the
// user's clipboard is put back.
TEST(SelectionCopyDesktopTest, copiesTheSelectionOfAGtkEntryAndPutsTheClipboardBack)
{
    if (!test::hasDesktopSession())
        GTEST_SKIP() << "needs the desktop session";
    test::DesktopField field(test::DesktopField::Kind::gtk);
    ASSERT_TRUE(field.isReady());
    ASSERT_TRUE(field.focus());
    auto pasteboard = std::make_shared<QClipboardPasteboard>();
    auto workspace = std::make_shared<X11Workspace>();
    const QString userText = QStringLiteral("what the user copied earlier");
    ASSERT_EQ(field.ask(QStringLiteral("copy ") + userText), QStringLiteral("ok"));
    ASSERT_TRUE(test::spinUntil([&] { return plainText(*pasteboard) == userText; }));
    ASSERT_EQ(field.ask(QStringLiteral("set a sentence to copy 0")), QStringLiteral("ok"));
    ASSERT_EQ(field.ask(QStringLiteral("select 2 10")), QStringLiteral("ok"));
    ASSERT_TRUE(test::spinUntil([&] {
        const auto front = workspace->frontmostApplication();
        return front && front->processIdentifier == qint32(field.pid());
    }));

    SelectionCapture reader(
        nullptr, workspace, nullptr, { pasteboard, std::make_shared<XTestKeySynthesizer>() });
    const auto copied
        = QCoro::waitFor(reader.copyThroughPasteboard(qint32(field.pid()), Clock::system()));
    EXPECT_EQ(copied, std::optional(QStringLiteral("sentence")));
    EXPECT_EQ(plainText(*pasteboard), userText);
    EXPECT_EQ(field.askServingEvents(QStringLiteral("clip")), userText);
}

} // namespace
} // namespace lumavert

#include "tests/scenario/DictationScenario.h"

namespace lumavert::test {
namespace {

class StyleSampleScenario : public DictationScenario
{
protected:
    void userWrote(const QStringList& messages)
    {
        styleSample = [messages](const DictationContext&) {
            return std::optional(SharedTask<QStringList>::ready(messages));
        };
    }
};

// How the user writes in the target sets the dictation's style, and the record says which.
TEST_F(StyleSampleScenario, TheUsersOwnMessagesChooseTheStyle)
{
    struct Case
    {
        const char* name;
        QStringList messages;
        std::optional<QString> matched;
    };
    const Case cases[] = {
        { "all lower case", { "ok see you there", "sounds good to me", "running a bit late sorry" },
            QStringLiteral("veryCasual") },
        { "too little to judge", { "ok", "sure" }, std::nullopt },
        { "no sample", {}, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        userWrote(c.messages);
        make();
        transcription->script.push_back(FakeTranscriptionService::success(
            QStringLiteral("see you at five"), QStringLiteral("See you at five.")));
        const QString folder = press();
        release();
        const auto meta = record(folder);
        ASSERT_TRUE(meta.has_value());
        EXPECT_EQ(meta->matchedStyle, c.matched);
        coordinator.reset();
    }
}

} // namespace
} // namespace lumavert::test

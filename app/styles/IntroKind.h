#pragma once

#include "core/foundation/FeatureChecklist.h"
#include "core/foundation/HotkeyKey.h"
#include "core/foundation/IntroExamples.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace lumavert {

// A try-it prompt: hold the keys and say one sentence into the practice field.
struct Practice
{
    QString title;
    QString say;
    std::optional<FeatureChecklist::Item> item;
    QStringList keys;
    std::optional<QString> hint;
    bool operator==(const Practice&) const = default;

    // The Ask prompt: the talk key with Ctrl (Shift when the talk key is itself a Ctrl).
    static Practice agent(HotkeyKey talkKey);
    static Practice agent();
};

// The feature intros, one per page that opens with a story. The raw value is the page id of the
// played and hidden lists, the try id of a start-try and the section name the checklist opens.
enum class IntroKind {
    dictation,
    style,
    dictionary,
    snippets,
    writingTools,
    meetings,
    transcribe,
    drafts
};

inline constexpr std::array<IntroKind, 8> kAllIntroKinds { IntroKind::dictation, IntroKind::style,
    IntroKind::dictionary, IntroKind::snippets, IntroKind::writingTools, IntroKind::meetings,
    IntroKind::transcribe, IntroKind::drafts };

namespace IntroKinds {

inline constexpr const char* startTryNotification = "ai.lumavert.startTry";

QString rawValue(IntroKind kind);
// Exact, case-sensitive.
std::optional<IntroKind> fromRaw(const QString& raw);
QString headline(IntroKind kind);
std::optional<QString> detail(IntroKind kind);
// Seconds the story runs.
double storyLength(IntroKind kind);
// Whether "Try it" is the page's own action rather than the practice sheet.
bool pageOwnsTry(IntroKind kind);

// The name a prompt shows for the talk key.
QString keyName(HotkeyKey key);
// The kind's prompt, from the stored dictionary and snippets as they are now.
Practice practice(IntroKind kind, const IntroExampleSet& examples, HotkeyKey talkKey);
Practice practice(IntroKind kind, const IntroExampleSet& examples);

} // namespace IntroKinds

namespace DictationStory {

// Seconds from the story's start to each of its steps, for n spoken segments.
QList<double> stepDelays(int segments);

} // namespace DictationStory

namespace DraftsStory {

inline const QList<double> stepDelays { 0.2, 0.9, 1.4, 4.6 };

} // namespace DraftsStory
} // namespace lumavert

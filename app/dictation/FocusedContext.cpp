#include "app/dictation/FocusedContext.h"

#include "app/context/AccessibilityWaker.h"
#include "app/context/ContextHintGatherer.h"
#include "app/context/HintSources.h"

#include "base/PrivateApps.h"
#include "core/finishing/ConversationScope.h"
#include "core/foundation/SettingsStore.h"
#include "core/foundation/StyleStore.h"
#include "core/input/AccessibleTextInserter.h"
#include "core/input/AppQuirks.h"
#include "core/input/FocusTarget.h"
#include "core/input/SecureInput.h"

#include <QCoreApplication>

namespace lumavert {
namespace {

QCoro::Task<QStringList> readStyleSample(
    FocusedContext::StyleReaders readers, qint32 pid, bool mail)
{
    std::optional<QString> afterCaret;
    if (mail && readers.textAfterCaret) {
        auto reading = readers.textAfterCaret(pid);
        afterCaret = co_await reading;
    }
    QString screen;
    if (readers.screenText) {
        auto reading = readers.screenText(pid);
        screen = co_await reading;
    }
    co_return ConversationScope::styleSamples(screen, afterCaret);
}

} // namespace

FocusedContext::FocusedContext(std::shared_ptr<Accessibility> accessibility,
    std::shared_ptr<Workspace> workspace, std::optional<qint32> ownPID)
    : m_accessibility(std::move(accessibility))
    , m_workspace(std::move(workspace))
    , m_ownPID(ownPID)
{
}

bool FocusedContext::secureInputActive()
{
    return SecureInput::isActive();
}

DictationContext FocusedContext::context()
{
    // Read as each dictation starts.
    if (const auto local = m_local.lock())
        local->noteStartSelection();
    DictationContext context;
    std::optional<Workspace::RunningApplication> target;
    if (m_accessibility && m_workspace)
        target = FocusTarget(*m_accessibility, *m_workspace, m_ownPID).current();
    const StyleStore styles;
    const auto category
        = styles.category(target ? std::optional(target->bundleIdentifier) : std::nullopt);
    if (target) {
        context.targetAppBundleID = target->bundleIdentifier;
        context.targetAppName = target->localizedName;
        context.targetPID = target->processIdentifier;
        context.terminal = AppQuirks::forcePaste().contains(target->bundleIdentifier)
            || AppQuirks::pastesWithShiftInsert().contains(target->bundleIdentifier);
    }
    context.category = category;
    const SettingsStore settings;
    if (settings.smartCleanupPass())
        context.style = styles.style(category);
    context.organizePrompts = settings.organizePrompts() && !settings.organizeTripsExceeded();
    context.writingMode = settings.writingMode();
    return context;
}

std::optional<QString> FocusedContext::selectedText()
{
    // An earlier dictation's selection is never this one's: its undo would write over whatever
    // has since taken its place.
    m_otherAppSelection.reset();
    if (!SettingsStore().voiceCommands() || !m_accessibility || !m_workspace)
        return std::nullopt;
    const qint32 own = m_ownPID.value_or(qint32(QCoreApplication::applicationPid()));
    const auto front = m_workspace->frontmostApplication();
    if (front && front->processIdentifier == own) {
        // Of this application's own text only a draft's selection may be changed by voice.
        const auto local = m_local.lock();
        return local ? local->takeDraftSelection() : std::nullopt;
    }
    // Read together: this runs at key-up, before the text is on its way.
    const auto read = m_accessibility->focusedText(selectionTimeout);
    if (!read)
        return front ? primarySelection(*front) : std::nullopt;
    // A password field is never read.
    if (AccessibleTextInserter::isSecure(read->role))
        return std::nullopt;
    const auto& value = read->value;
    if (!value)
        return front ? primarySelection(*front) : std::nullopt;
    const auto& range = read->selection;
    if (!range || range->length <= 0)
        return std::nullopt;
    const QString selected = value->mid(range->location, range->length);
    // A field that takes typing but no write through accessibility (Chromium's) keeps the text
    // selected, so the edit's paste replaces it.
    if (selected.isEmpty()
        || (!read->settable
            && m_accessibility->isEditable(read->element, selectionTimeout) != true))
        return std::nullopt;
    m_otherAppSelection = Selection { read->element, range, selected };
    return selected;
}

std::optional<QString> FocusedContext::primarySelection(const Workspace::RunningApplication& front)
{
    // A terminal's selection is only ever copied: a paste there is typed to its program.
    if (!m_selection || AppQuirks::forcePaste().contains(front.bundleIdentifier)
        || AppQuirks::pastesWithShiftInsert().contains(front.bundleIdentifier)
        || ContextHints::isPrivateApp(front.bundleIdentifier))
        return std::nullopt;
    const auto primary = m_selection->primary(selectionTimeout);
    if (!primary || primary->ownerPID != front.processIdentifier
        || primary->text.trimmed().isEmpty())
        return std::nullopt;
    m_otherAppSelection = Selection { {}, std::nullopt, primary->text };
    return primary->text;
}

std::optional<SharedTask<QStringList>> FocusedContext::workspaceHints(
    const DictationContext& context)
{
    if (!m_hints)
        return std::nullopt;
    // Many toolkits build their accessibility tree only once the desktop's switch is on.
    AccessibilityWaker::shared().wakeIfNeeded(context.targetAppBundleID, context.targetPID);
    return m_hints->gather(context);
}

QHash<QString, QString> FocusedContext::hintSources(const QStringList& words)
{
    return HintSources::shared().sources(words);
}

std::optional<SharedTask<ChatLanguage::Verdict>> FocusedContext::chatLanguage(
    const DictationContext& context)
{
    return m_chatLanguage ? m_chatLanguage->decide(context) : std::nullopt;
}

std::optional<SharedTask<QStringList>> FocusedContext::styleSample(const DictationContext& context)
{
    if (!SettingsStore().matchConversationStyle())
        return std::nullopt;
    // The same targets as the chat-language reading: a chat or mail, never a private one.
    if (!ChatLanguageDecider::applies(context))
        return std::nullopt;
    const bool mail = context.category == PromptV1::ToneCategory::email;
    return SharedTask<QStringList>(readStyleSample(m_styleReaders, *context.targetPID, mail));
}

} // namespace lumavert

#include "app/dictation/LandingMemory.h"

#include "app/context/CorrectionWatcher.h"
#include "app/dictation/DesktopUserActivity.h"
#include "app/dictation/DictationController.h"
#include "app/dictation/EditUndo.h"
#include "app/dictation/FocusedContext.h"
#include "base/HandOver.h"
#include "core/agent/FormFill.h"
#include "core/foundation/DictionaryStore.h"
#include "core/foundation/NotificationCenter.h"
#include "core/foundation/SettingsStore.h"
#include "core/input/AccessibleTextInserter.h"

#include <QPointer>

namespace lumavert {

LandingMemory::LandingMemory(DictationController& dictation, Services services)
    : QObject(&dictation)
    , m_dictation(dictation)
    , m_services(std::move(services))
    , m_clock(m_services.clock ? *m_services.clock : Clock::system())
    , m_editUndo(std::make_unique<EditUndo>(m_services.accessibility, m_services.workspace,
          m_services.keys, m_clock,
          m_services.activity
              ? m_services.activity
              : std::make_shared<DesktopUserActivity>(dictation.options().keyEvents)))
{
    Q_ASSERT_X(m_services.correctionWatcher, "LandingMemory", "the root gives the watcher");
    connect(&dictation, &DictationController::started, this, &LandingMemory::start);
    connect(&dictation, &DictationController::undoRequested, this, &LandingMemory::takeAction);
    connect(&dictation, &DictationController::wordsTakenBack, this,
        [watcher = m_services.correctionWatcher](const QStringList& words) {
            // Each word is also never learned again.
            for (const QString& word : words)
                watcher->unlearn(word);
        });
    DictationCoordinator* coordinator = &dictation.coordinator();
    connect(coordinator, &DictationCoordinator::stateChanged, this,
        [this, coordinator, warming = false]() mutable {
            const bool now = coordinator->state().kind() == DictationState::Kind::warming;
            // The last dictation's field is judged as it stands before this one types, once
            // this one's microphone started (or would not), so that its read never delays it.
            if (!now && warming)
                m_services.correctionWatcher->finishNow();
            warming = now;
        });
}

LandingMemory::~LandingMemory() = default;

void LandingMemory::start()
{
    CorrectionWatcher& watcher = *m_services.correctionWatcher;
    connect(&watcher, &CorrectionWatcher::learned, &m_dictation,
        &DictationController::showLearnedWords, Qt::UniqueConnection);
    const DictationController::Options& options = m_dictation.options();
    watcher.setModel(options.learningModel);
    if (options.history)
        watcher.setHistory(options.history);
    QPointer<LandingMemory> self(this);
    // A later turn of the main loop, never inside the posting call.
    NotificationCenter::defaultCenter().observe(
        SettingsStore::settingChangedName(),
        [self](const QVariant& object) {
            if (object.typeId() != QMetaType::QString)
                return;
            postTo(self, [self, key = object.toString()] {
                if (self)
                    self->settingChanged(key);
            });
        },
        this);
}

void LandingMemory::settingChanged(const QString& key)
{
    if (key == QLatin1String("learnWords") && !SettingsStore().learnWords())
        m_services.correctionWatcher->stop();
}

bool LandingMemory::keep(const DictationLanding& landing)
{
    const auto canUndo = [this] { return m_editUndo->canUndo(); };
    if (landing.outcome != DictationOutcome::inserted || landing.answered)
        return canUndo();
    const QString inserted = landing.text.value_or(QString());
    // The words the user really dictates go first in the vocabulary sent with the next ones.
    if (landing.text && !landing.routed<SnippetText>() && !landing.routed<AgentReply>())
        DictionaryStore::recordUse(inserted, m_clock.now());
    if (landing.routed<VoiceEdit>()) {
        if (landing.pastedEdit()) {
            const auto front = m_services.workspace->frontmostApplication();
            m_editUndo->notePasted(front ? std::optional(front->processIdentifier) : std::nullopt);
            return canUndo();
        }
        const FocusedContext* focused = m_services.focusedContext.get();
        const auto* selection
            = focused && focused->otherAppSelection() ? &*focused->otherAppSelection() : nullptr;
        if (!selection)
            return canUndo();
        m_editUndo->clearPasted();
        // Only a set seen in the field leaves a receipt: an edit without one was pasted.
        if (selection->element.isValid() && selection->range
            && !AccessibleTextInserter::lastReceipt()) {
            const auto front = m_services.workspace->frontmostApplication();
            m_editUndo->notePasted(front ? std::optional(front->processIdentifier) : std::nullopt);
        } else if (selection->element.isValid() && selection->range) {
            m_editUndo->remember(
                selection->element, selection->range->location, inserted, selection->text);
        } else if (!selection->element.isValid()) {
            // Read from the primary selection of a field that can't be read: pasted over.
            const auto front = m_services.workspace->frontmostApplication();
            m_editUndo->notePasted(front ? std::optional(front->processIdentifier) : std::nullopt);
        } else {
            m_editUndo->forget();
        }
        return canUndo();
    }
    if (!landing.routed<AgentReply>() && !landing.finish && !landing.translatedTo) {
        // Typed as heard: the user's corrections of it may teach the dictionary new words.
        if (landing.note || landing.routed<SnippetText>())
            return canUndo();
        if (const auto receipt
            = AccessibleTextInserter::takeReceipt(std::chrono::seconds(5), m_clock.now()))
            m_services.correctionWatcher->watch(*receipt, landing.folder);
        return canUndo();
    }
    const auto receipt
        = AccessibleTextInserter::takeReceipt(std::chrono::seconds(5), m_clock.now());
    const auto spoken = landing.spoken;
    if (!receipt || !spoken)
        return canUndo();
    const auto location = EditUndo::insertionLocation(receipt->before, receipt->after, inserted);
    if (location)
        m_editUndo->remember(receipt->element, *location, inserted, *spoken);
    return canUndo();
}

void LandingMemory::takeAction(PillAction action)
{
    if (action == PillAction::undoEdit)
        undoEdit();
    else if (action == PillAction::useWhatISaid)
        useWhatISaid();
    else if (action == PillAction::undoFill)
        undoFill();
}

QCoro::Task<void> LandingMemory::undoEdit()
{
    QPointer<LandingMemory> self(this);
    const bool undone = co_await m_editUndo->undo();
    if (self && !undone)
        self->m_dictation.showNotice(
            QStringLiteral("Can't undo — the text has changed since"), std::nullopt, 3);
}

QCoro::Task<void> LandingMemory::useWhatISaid()
{
    QPointer<LandingMemory> self(this);
    const bool undone = co_await m_editUndo->undo();
    if (self && !undone)
        self->m_dictation.showNotice(
            QStringLiteral("Can't switch back — the text has changed since"), std::nullopt, 3);
}

QCoro::Task<void> LandingMemory::undoFill()
{
    QPointer<LandingMemory> self(this);
    DictationNeighbours::FormUndo result { 0, 0, true };
    if (DictationNeighbours* neighbours = m_dictation.neighbours())
        result = co_await neighbours->undoFormFill();
    if (!self)
        co_return;
    self->m_dictation.showNotice(result.notFront
            ? QStringLiteral("Go back to the form to undo")
            : FormFill::clearedText(result.cleared, result.filled),
        std::nullopt, 3);
}

} // namespace lumavert

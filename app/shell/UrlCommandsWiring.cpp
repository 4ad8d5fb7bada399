#include "app/shell/UrlCommandsWiring.h"

#include "app/dictation/DictationControlling.h"
#include "app/library/QuickDraftController.h"
#include "app/pill/RestingPill.h"
#include "app/shell/LibraryWiring.h"
#include "app/shell/TranscribeWiring.h"
#include "app/transcribe/TranscribeNavigator.h"
#include "core/foundation/NotificationCenter.h"

namespace lumavert {

UrlCommandsWiring::UrlCommandsWiring(Parts parts, QObject* parent)
    : ShellWiring(parent)
    , m_parts(parts)
{
    const std::unique_ptr<DictationControlling>& controller = *m_parts.controller;
    m_commands = std::make_unique<UrlCommands>(
        [&controller] { return controller != nullptr; }, UserDefaults::standard(), *m_parts.clock);
    UrlCommands* commands = m_commands.get();
    commands->setDictating(
        [&controller] { return controller && controller->activity().dictating; });
    connect(commands, &UrlCommands::mainRequested, this, &ShellWiring::mainRequested);
    connect(commands, &UrlCommands::settingsRequested, this, &ShellWiring::settingsRequested);
    connect(commands, &UrlCommands::transcribeRequested, this,
        [this] { m_parts.transcribe->navigator().open(std::nullopt); });
    connect(commands, &UrlCommands::newDraftRequested, this, [this, &controller] {
        controller->newDraft();
        if (QuickDraftController* panel = m_parts.library->quickDraft())
            panel->show(std::nullopt, true, nullptr);
    });
    connect(commands, &UrlCommands::onboardingRequested, this,
        [&controller] { controller->showOnboarding(); });
    connect(commands, &UrlCommands::handsFreeRequested, this,
        [&controller](SessionPurpose purpose) { controller->startHandsFree(purpose); });
    connect(commands, &UrlCommands::intentRequested, this,
        [&controller](HotkeyIntent intent) { controller->handle(intent); });
    // A link's request for hands-free dictation becomes an offer in the pill; its button is the
    // only way to accept it.
    connect(commands, &UrlCommands::handsFreeOfferRequested, this, [this] {
        emit noticeRequested(QString::fromUtf8(UrlCommands::handsFreeOfferText),
            PillAction::startHandsFree, double(UrlCommands::handsFreeOfferLife.count()) / 1000);
    });
    NotificationCenter::defaultCenter().observe(
        RestingPill::actionNotification,
        [commands](const QVariant& object) {
            if (object.toString() == rawValue(PillAction::startHandsFree))
                commands->acceptHandsFreeOffer();
        },
        this);
}

UrlCommandsWiring::~UrlCommandsWiring() = default;

} // namespace lumavert

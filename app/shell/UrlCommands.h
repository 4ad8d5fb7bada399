#pragma once

#include "app/shell/UrlCommand.h"
#include "base/SessionPurpose.h"
#include "core/foundation/MainSection.h"
#include "core/input/HotkeyIntent.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace lumavert {

// Carries out the commands of the application's URL scheme as requests to the shell. Effects
// that need the dictation controller are skipped while it does not exist.
class UrlCommands final : public QObject
{
    Q_OBJECT

public:
    // Asked before each effect that needs the dictation controller; empty: it never exists.
    using ControllerExists = std::function<bool()>;
    // Whether a dictation is under way; empty: never.
    using Dictating = std::function<bool()>;

    // Any page or local program can open a URL, so a URL turns the microphone on only after
    // the user accepts the offer, unless this setting (off by default) allows it outright.
    static constexpr const char* allowHandsFreeKey = "urlCommandsStartHandsFree";
    // What the pill says when a link asks for hands-free dictation, and how long the offer
    // stands; its action is PillAction::startHandsFree.
    static constexpr const char* handsFreeOfferText = "A link wants to start hands-free dictation";
    static constexpr std::chrono::milliseconds handsFreeOfferLife { 8000 };
    // The option a desktop's keyboard shortcut runs the application with where no talk key
    // reaches it: each run starts hands-free dictation, or finishes the one under way. Only a
    // program of the user's own can pass an option (a link passes a URL), so it starts the
    // microphone without the offer a link needs.
    static constexpr const char* toggleHandsFreeOption = "--toggle-hands-free";
    static constexpr const char* onboardingJumpNotification = "ai.lumavert.mac.onboarding.jump";
    static constexpr std::chrono::milliseconds onboardingJumpDelay { 350 };

    UrlCommands(ControllerExists controllerExists,
        std::shared_ptr<UserDefaults> defaults = UserDefaults::standard(),
        Clock& clock = Clock::system(), QObject* parent = nullptr);

    // Splits and logs the URL; the command runs after the caller's event handler returns.
    void parseURLCommand(const QString& raw);
    void handleURLCommand(const UrlCommand& command);

    // What the toggle asks before it acts.
    void setDictating(Dictating dictating) { m_dictating = std::move(dictating); }
    // Starts hands-free dictation, or finishes the dictation under way; after the caller's
    // event handler returns, as a URL's command.
    void toggleHandsFree();

    bool handsFreeOfferPending() const { return m_offerPending; }
    // The user's answer to the offer; without a pending offer, or once it has lapsed, nothing
    // happens.
    void acceptHandsFreeOffer();
    void declineHandsFreeOffer();

signals:
    // A URL asked for hands-free dictation; the pill offers it and answers through
    // acceptHandsFreeOffer() or declineHandsFreeOffer().
    void handsFreeOfferRequested();
    void mainRequested(MainSection section);
    // The delete-all-history handler is installed first, then the settings open at the anchor.
    void settingsRequested(const std::optional<QString>& anchor);
    void transcribeRequested();
    void newDraftRequested();
    void onboardingRequested();
    void handsFreeRequested(SessionPurpose purpose);
    // To the dictation coordinator, as the talk key hands its intents.
    void intentRequested(HotkeyIntent intent);

private:
    bool controllerExists() const;
    void openSection(MainSection section);
    void startHandsFree();
    QCoro::Task<> postOnboardingJump(qint64 step);

    ControllerExists m_controllerExists;
    Dictating m_dictating;
    std::shared_ptr<UserDefaults> m_defaults;
    Clock& m_clock;
    bool m_offerPending = false;
    QDateTime m_offerLapses;
};

} // namespace lumavert

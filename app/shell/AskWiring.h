#pragma once

#include "app/shell/ShellWiring.h"
#include "platform/Clock.h"

#include <QPointer>

#include <memory>

namespace lumavert {

class AgentController;
class AppServices;
class AskController;
class AskPanelController;
class AskPanelModel;
class AskPanelWindows;
class Clock;
class DictationController;
class DictationShortcuts;
class DraftsModel;
class PanelEngine;
class PreviousApp;
class ReferenceHighlight;
class StatusItemController;
class UrlCommands;

// The Ask conversation and its panel, the marks over what an answer points at, and the ways in:
// the tray, the pill, the shortcut, spoken questions and the drafts page. Also the voice agent
// between the dictation, its pill and the panel.
class AskWiring final : public ShellWiring
{
    Q_OBJECT

public:
    struct Parts
    {
        // Required.
        Clock* clock = nullptr;
        AppServices* services = nullptr;
        // None: no spoken questions, and the answers keep no history.
        DictationController* dictation = nullptr;
        PreviousApp* previous = nullptr;
        DraftsModel* drafts = nullptr;
        StatusItemController* statusItem = nullptr;
        QPointer<DictationShortcuts> shortcuts;
        // The panel's own links go through them.
        UrlCommands* urlCommands = nullptr;
        // None: no voice agent reads or marks the screen.
        AgentController* agent = nullptr;
        // Where the panel's view loads, shared with the other panels; it outlives this wiring.
        // None: an engine of the panel's own.
        PanelEngine* panelEngine = nullptr;
    };

    explicit AskWiring(Parts parts, QObject* parent = nullptr);
    ~AskWiring() override;

    // The voice agent's form filler over the dictation's insertion road, and the agent between
    // the dictation's coordinator and its pill.
    static void wireAgent(AgentController& agent, DictationController& dictation,
        AppServices& services, Clock& clock);

    AskController& ask() { return *m_ask; }
    ReferenceHighlight& referenceHighlight() { return *m_referenceHighlight; }
    AskPanelController& panel() { return *m_panel; }
    // The panel's view loaded ahead, so that its first show costs what later ones do: a chord
    // opens it in the middle of a task. Called in the quiet after the launch.
    void preparePanel();
    bool isPanelPrepared() const;

private:
    void wirePanel();
    void wireDictation(DictationController& dictation);

    Parts m_parts;
    std::unique_ptr<AskController> m_ask;
    // The panel's window side and its view's model, made with the conversation; shared, as
    // dictation's inserter holds the panel's field weakly.
    std::shared_ptr<AskPanelController> m_panel;
    std::unique_ptr<AskPanelModel> m_panelModel;
    // Owned by the panel controller.
    AskPanelWindows* m_panelWindows = nullptr;
    std::unique_ptr<ReferenceHighlight> m_referenceHighlight;
};

} // namespace lumavert

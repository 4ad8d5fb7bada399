#pragma once

#include "app/shell/ShellWiring.h"

#include <QPointer>

#include <memory>

namespace lumavert {

class DictationController;
class DictationShortcuts;
class DraftEditorRegistry;
class DraftsModel;
class KeySynthesizer;
class LandingMemory;
class StatusItemController;
class VoiceEntries;
class WritingToolsController;

// The writing tools over the process's keyboard, and what reaches them: the pill's gesture and
// toolbar, the shortcuts, the tray, spoken instructions and the undo of what they landed.
class WritingToolsWiring final : public ShellWiring
{
    Q_OBJECT

public:
    struct Parts
    {
        std::shared_ptr<KeySynthesizer> keys;
        // None: no draft polishes with the tools' engine.
        DraftsModel* drafts = nullptr;
        // None: no spoken instruction, no gesture and no undo from the pill.
        DictationController* dictation = nullptr;
        QPointer<VoiceEntries> voice;
        QPointer<LandingMemory> landings;
        QPointer<DictationShortcuts> shortcuts;
        // A draft editor with the focus answers the shortcut with its own polish bar.
        DraftEditorRegistry* draftEditors = nullptr;
        // None: no items in the tray.
        StatusItemController* statusItem = nullptr;
    };

    explicit WritingToolsWiring(Parts parts, QObject* parent = nullptr);
    ~WritingToolsWiring() override;

    WritingToolsController& controller() { return *m_controller; }

private:
    void wireDictation(DictationController& dictation);
    void wireShortcuts(DictationShortcuts& shortcuts);
    void wireTray(StatusItemController& item);

    Parts m_parts;
    std::unique_ptr<WritingToolsController> m_controller;
};

} // namespace lumavert

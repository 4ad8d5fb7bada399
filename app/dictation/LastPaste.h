#pragma once

#include "app/dictation/LastDictation.h"
#include "platform/Accessibility.h"
#include "platform/Clock.h"
#include "platform/KeySynthesizer.h"
#include "platform/Workspace.h"

#include <QObject>

#include <memory>
#include <optional>

namespace lumavert {

class DictationController;
class PreviousApp;
class PreviousAppPaste;

// The last dictation pasted again: into the front application, or, while this application is
// in front, back into the one the user came from. Answers the controller's last dictation.
// Main thread; ends with its controller.
class LastPaste final : public QObject, public LastDictation
{
    Q_OBJECT

public:
    struct Services
    {
        std::shared_ptr<Workspace> workspace;
        std::shared_ptr<Accessibility> accessibility;
        std::shared_ptr<KeySynthesizer> keys;
        // Empty: this process.
        std::optional<qint32> ownPID;
        Clock* clock = nullptr;
        // The application's one tracker, already started; null: one of its own, started with
        // the first dictation.
        PreviousApp* previous = nullptr;
    };

    LastPaste(DictationController& dictation, Services services);
    ~LastPaste() override;

    std::optional<QString> lastTranscript() const override;
    void pasteLast() override;
    void pasteIntoPreviousApp(const QString& text);
    bool inFlight() const;

private:
    DictationController& m_dictation;
    Services m_services;
    std::unique_ptr<PreviousApp> m_ownPreviousApp;
    PreviousApp* m_previousApp = nullptr;
    std::unique_ptr<PreviousAppPaste> m_paste;
};

} // namespace lumavert

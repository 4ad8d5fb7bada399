#pragma once

#include "base/TextInserting.h"
#include "core/input/AccessibleTextInserter.h"
#include "core/input/LandingTrail.h"
#include "core/input/PasteInserter.h"
#include "platform/Accessibility.h"
#include "platform/Clock.h"
#include "platform/KeySynthesizer.h"
#include "platform/Pasteboard.h"
#include "platform/Workspace.h"

#include <chrono>
#include <functional>
#include <memory>

namespace lumavert {

// Delivers finished text to the target application: refuses when a password field is focused,
// never pastes blindly into an application that is no longer in
// front, tries the accessibility route first, then a clipboard paste that counts only once the
// target read it, and as a last resort leaves the text on the clipboard. Main thread only.
class InsertionCoordinator final : public TextInserting
{
public:
    struct Services
    {
        std::shared_ptr<Accessibility> accessibility;
        std::shared_ptr<Workspace> workspace;
        std::shared_ptr<Pasteboard> pasteboard;
        std::shared_ptr<KeySynthesizer> keys;
        Clock* clock = &Clock::system();
        // When set, text is fitted and spaced to the characters around the insertion point
        // wherever they can be read; the test says which lower-case words are common (a
        // capitalised common word loses its capital mid-sentence).
        std::function<bool(const QString&)> fitToSurroundings = nullptr;
        // The user's keys and clicks, which tell whether text typed last is still just before
        // the caret of a field that can't be read; null: such fields get the text as it is.
        std::shared_ptr<UserActivity> activity = nullptr;
    };

    // How long a posted paste may take to be read before it counts as not taken.
    static constexpr std::chrono::milliseconds pasteReadTimeout { 800 };

    explicit InsertionCoordinator(Services services);

    QCoro::Task<InsertionOutcome> insert(QString text, DictationContext context) override;

    PasteInserter& paster() { return m_paster; }

private:
    Services m_services;
    PasteInserter m_paster;
    std::shared_ptr<LandingTrail> m_trail;
    std::shared_ptr<AccessibleTextInserter::IgnoredSets> m_ignored;
};

} // namespace lumavert

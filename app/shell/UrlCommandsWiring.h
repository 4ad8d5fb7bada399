#pragma once

#include "app/shell/ShellWiring.h"
#include "app/shell/UrlCommands.h"

#include <memory>

namespace lumavert {

class Clock;
class DictationControlling;
class LibraryWiring;
class TranscribeWiring;

// The URL commands over the dictation controller, the quick draft and Transcribe, and the
// pill's offer of hands-free dictation. Made once the controller exists, before it starts.
class UrlCommandsWiring final : public ShellWiring
{
    Q_OBJECT

public:
    struct Parts
    {
        Clock* clock = nullptr;
        // Outliving this; empty while launching.
        const std::unique_ptr<DictationControlling>* controller = nullptr;
        // Required, outliving this.
        LibraryWiring* library = nullptr;
        TranscribeWiring* transcribe = nullptr;
    };

    explicit UrlCommandsWiring(Parts parts, QObject* parent = nullptr);
    ~UrlCommandsWiring() override;

    UrlCommands& commands() { return *m_commands; }

private:
    Parts m_parts;
    std::unique_ptr<UrlCommands> m_commands;
};

} // namespace lumavert

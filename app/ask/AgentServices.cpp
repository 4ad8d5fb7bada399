#include "app/ask/AgentServices.h"

#include "app/ask/AgentActing.h"
#include "app/ask/ChatPreparation.h"
#include "app/ask/DesktopAgentSurroundings.h"
#include "core/foundation/AppIdentity.h"
#include "core/foundation/KeychainStore.h"
#include "core/foundation/SettingsStore.h"
#include "core/writing/GeminiTextModel.h"
#include "platform/Workspace.h"

#include <QCoreApplication>

namespace lumavert::AgentServices {

AgentController::Services installed(std::shared_ptr<const AskAccount> account)
{
    AgentController::Services services;
    auto client = std::make_shared<GeminiClient>([] { return KeychainStore::apiKey(); });
    services.client = client;
    services.models = GeminiTextModel::storedKeyModels([client] { return client; });
    services.account = std::move(account);
    services.ownPID = qint32(QCoreApplication::applicationPid());
    ScreenCapture::Services screen;
    screen.grab = ScreenGrab::current();
    screen.workspace = Workspace::current();
    screen.ownBundleID = AppIdentity::bundleIdentifier().value_or(QString());
    screen.ownPID = services.ownPID;
    DesktopAgentSurroundings::Services desktop;
    desktop.grab = screen.grab;
    desktop.capture = std::make_shared<ScreenCapture>(std::move(screen));
    services.surroundings = std::make_shared<DesktopAgentSurroundings>(std::move(desktop));
    services.field = std::make_shared<FocusedFieldAccess>();
    ChatPreparation::Dependencies chat;
    chat.userName = SettingsStore().userName();
    services.chat = std::make_shared<ChatPreparation>(std::move(chat));
    return services;
}

} // namespace lumavert::AgentServices

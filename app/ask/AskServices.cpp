#include "app/ask/AskServices.h"

#include "app/ask/LocalAskLibrary.h"
#include "app/ask/ModelAgentDecider.h"
#include "core/foundation/AppIdentity.h"
#include "core/foundation/DictionaryStore.h"
#include "core/foundation/KeychainStore.h"
#include "core/foundation/SettingsStore.h"
#include "core/input/InsertionCoordinator.h"
#include "core/writing/GeminiTextModel.h"
#include "platform/Accessibility.h"

#include <QCoreApplication>

namespace lumavert::AskServices {
namespace {

// The stored key, the endpoint setting and the personal dictionary.
class StoredAskAccount : public AskAccount
{
public:
    QUrl endpoint() const override { return SettingsStore().geminiConfig().endpoint; }
    bool hasKey() const override { return KeychainStore::apiKey().has_value(); }
    QStringList vocabulary(int budget, const QDateTime& now) const override
    {
        return DictionaryStore::vocabularyTerms(budget, now);
    }
};

} // namespace

std::shared_ptr<const AskAccount> storedAccount()
{
    return std::make_shared<StoredAskAccount>();
}

AskController::Services installed(
    std::shared_ptr<HistoryStore> history, std::shared_ptr<KeySynthesizer> keys)
{
    AskController::Services services;
    auto client = std::make_shared<GeminiClient>([] { return KeychainStore::apiKey(); });
    const auto account = storedAccount();
    services.gemini = client;
    services.account = account;
    const QString userName = SettingsStore::accountFullName();
    services.decider = std::make_shared<ModelAgentDecider>(
        GeminiTextModel::storedKeyModels([client] { return client; }),
        userName.isEmpty() ? std::nullopt : std::optional(userName));
    LocalAskLibrary::Services library;
    library.history = history;
    library.gemini = client;
    library.account = account;
    library.languages = LanguageIdentifier::current();
    services.notes = std::make_shared<LocalAskLibrary>(std::move(library));
    services.history = std::move(history);
    services.workspace = Workspace::current();
    services.pasteboard = Pasteboard::current();
    services.inserter = std::make_shared<InsertionCoordinator>(InsertionCoordinator::Services {
        Accessibility::current(), services.workspace, services.pasteboard, std::move(keys) });
    services.sender = std::make_shared<GoThereController>();
    services.ownBundleID = AppIdentity::bundleIdentifier().value_or(QString());
    services.ownPID = qint32(QCoreApplication::applicationPid());
    return services;
}

} // namespace lumavert::AskServices

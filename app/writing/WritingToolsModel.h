#pragma once

#include "app/context/CapturedSelection.h"
#include "base/CancelToken.h"
#include "base/CustomTool.h"
#include "base/Skill.h"
#include "base/WritingRequest.h"
#include "core/cloud/WritingBackend.h"
#include "core/writing/WritingToolsTile.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>
#include <tl/expected.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

namespace lumavert {

// The state of one opening of the writing-tools panel: the working text, the phase, the last
// result and the small memories that make the next use quicker. Lives on the main thread.
class WritingToolsModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString phaseName READ phaseName NOTIFY changed)
    Q_PROPERTY(QString phaseTool READ phaseTool NOTIFY changed)
    Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY changed)
    Q_PROPERTY(bool keyProblem READ keyProblem NOTIFY changed)
    Q_PROPERTY(QString instruction READ instruction WRITE setInstruction NOTIFY changed)
    Q_PROPERTY(bool hasOutcome READ hasOutcome NOTIFY changed)
    Q_PROPERTY(QString outcomeText READ outcomeText NOTIFY changed)
    Q_PROPERTY(bool outcomeUnchanged READ outcomeUnchanged NOTIFY changed)
    Q_PROPERTY(bool listening READ listening WRITE setListening NOTIFY changed)
    Q_PROPERTY(QString workingText READ workingText NOTIFY changed)
    Q_PROPERTY(bool hasText READ hasText NOTIFY changed)
    Q_PROPERTY(bool lensReading READ lensReading NOTIFY changed)
    Q_PROPERTY(QString lensProblem READ lensProblemText NOTIFY changed)
    Q_PROPERTY(bool offersGeminiReading READ offersGeminiReading NOTIFY changed)
    Q_PROPERTY(QString saveOffer READ saveOfferText NOTIFY changed)
    Q_PROPERTY(QString savedTool READ savedToolText NOTIFY changed)

public:
    struct Consent
    {
        WritingTool tool;
        bool operator==(const Consent&) const = default;
    };
    struct Running
    {
        WritingTool tool;
        bool operator==(const Running&) const = default;
    };
    struct Failed
    {
        QString message;
        bool keyProblem = false;
        bool operator==(const Failed&) const = default;
    };
    struct Tools
    {
        bool operator==(const Tools&) const = default;
    };
    struct PickTone
    {
        bool operator==(const PickTone&) const = default;
    };
    struct PickLanguage
    {
        bool operator==(const PickLanguage&) const = default;
    };
    struct Result
    {
        bool operator==(const Result&) const = default;
    };
    using Phase = std::variant<Consent, Running, Failed, Tools, PickTone, PickLanguage, Result>;

    struct Outcome
    {
        WritingTool tool;
        QString text;
        // The result says the same as the text it was made from.
        bool unchanged = false;
        bool operator==(const Outcome&) const = default;
    };

    enum class Refinement { shorter = 0, longer = 1, evenMore = 2, softer = 3 };

    // A second reading of a lens picture: the text, or why there is none.
    enum class LensFailure { unreachable };
    using LensReading = tl::expected<QString, LensFailure>;

    // What the model needs of the rest of the application.
    struct Services
    {
        // The shared writing engine; none when it could not be built.
        std::shared_ptr<WritingBackend> engine;
        // The text of the application's focused window, at most `limit` characters.
        std::function<QCoro::Task<QString>(qint32 pid, int limit)> windowText;
        // The writing guides for a run, at most three.
        std::function<QCoro::Task<QList<Skill>>(
            std::optional<qint32> pid, std::optional<QString> bundleID, QString option)>
            skills;
        // Ends early, with any answer, once the token is cancelled.
        std::function<QCoro::Task<LensReading>(QByteArray png, CancelToken cancel)> readWithGemini;
        std::function<bool()> hasGeminiKey;
        // The user's preferred languages, most preferred first.
        std::function<QStringList()> preferredLanguages;
        // This process: selections inside it get no guides.
        qint32 ownPID = 0;
        // The defaults suite; the standard defaults when none.
        std::optional<QString> suiteName;
    };

    static inline const QString recentLanguagesKey = QStringLiteral("writingToolsRecentLanguages");
    static inline const QString recentTonesKey = QStringLiteral("writingToolsRecentTones");
    static inline const QString screenConsentKey = QStringLiteral("writingToolsScreenConsent");
    static constexpr int windowTextLimit = 4000;

    WritingToolsModel(Services services, CapturedSelection selection,
        std::optional<CapturedSelection> withoutPointer = std::nullopt, QObject* parent = nullptr);
    ~WritingToolsModel() override;

    const Phase& phase() const { return m_phase; }
    void setPhase(Phase phase);
    QString phaseName() const;
    QString phaseTool() const;
    QString failureMessage() const;
    bool keyProblem() const;

    QString instruction() const { return m_instruction; }
    void setInstruction(const QString& instruction);
    const std::optional<Outcome>& outcome() const { return m_outcome; }
    bool hasOutcome() const { return m_outcome.has_value(); }
    QString outcomeText() const { return m_outcome ? m_outcome->text : QString(); }
    bool outcomeUnchanged() const { return m_outcome && m_outcome->unchanged; }
    bool listening() const { return m_listening; }
    void setListening(bool listening);
    const CapturedSelection& selection() const { return m_selection; }
    const std::optional<CapturedSelection>& withoutPointer() const { return m_withoutPointer; }
    QString workingText() const { return m_workingText; }
    const std::optional<WritingRequest>& lastRequest() const { return m_lastRequest; }
    const QStringList& shown() const { return m_shown; }
    // An empty picture counts as none: it would only send an empty image to the model.
    void setLensImage(const QByteArray& png);
    void dropLensImage() { m_lensImage.reset(); }
    bool hasLensImage() const { return m_lensImage.has_value(); }
    bool lensReading() const { return m_lensReading; }
    const std::optional<QString>& lensProblem() const { return m_lensProblem; }
    QString lensProblemText() const { return m_lensProblem.value_or(QString()); }
    bool lensReadByGemini() const { return m_lensReadByGemini; }
    const QList<CustomTool>& customTools() const { return m_customTools; }
    const std::optional<QString>& saveOffer() const { return m_saveOffer; }
    QString saveOfferText() const { return m_saveOffer.value_or(QString()); }
    const std::optional<QString>& savedTool() const { return m_savedTool; }
    QString savedToolText() const { return m_savedTool.value_or(QString()); }
    const std::optional<CustomTool>& runningCustom() const { return m_runningCustom; }
    const std::optional<QString>& suiteName() const { return m_services.suiteName; }
    // A run or a Gemini reading is in flight.
    bool isBusy() const { return m_busy; }

    bool hasText() const;
    std::optional<std::pair<WritingToolsTile, QString>> rememberedTile() const;
    bool offersGeminiReading() const;
    QStringList suggestedLanguages() const;
    QString explainLanguage() const;
    static std::optional<QString> supportedLanguage(const QString& tag);

    void runTile(const WritingToolsTile& tile);
    void choose(WritingTool tool);
    void chooseLanguage(const QString& tag);
    void chooseTone(const QString& toneID);
    void runCustom(const CustomTool& tool);
    Q_INVOKABLE void runInstruction();
    void refine(Refinement refinement);
    Q_INVOKABLE void refine(int refinement);
    Q_INVOKABLE void showOtherTools();
    // Back to the selection captured before the fallback to the paragraph under the pointer.
    Q_INVOKABLE void dropPointerParagraph();
    void run(WritingRequest request, bool keepShown);
    // The last request again with every version shown so far.
    Q_INVOKABLE void tryAgain();
    Q_INVOKABLE void saveOfferedTool();
    Q_INVOKABLE void dismissSaveOffer();
    Q_INVOKABLE void readWithGemini();
    void rememberLanguage(const QString& tag);
    void rememberTone(const QString& toneID);
    // Ends the running task, if any; its answer will change nothing.
    void cancelTask();

signals:
    void changed();

private:
    WritingRequest request(WritingTool tool, std::optional<QString> option = std::nullopt) const;
    void remember(const QString& key, const QString& value);
    QCoro::Task<void> perform(WritingRequest request, CancelToken token);
    QCoro::Task<void> performLensReading(QByteArray png, CancelToken token);
    CancelToken startTask();

    Services m_services;
    Phase m_phase = Tools {};
    QString m_instruction;
    std::optional<Outcome> m_outcome;
    bool m_listening = false;
    CapturedSelection m_selection;
    std::optional<CapturedSelection> m_withoutPointer;
    QString m_workingText;
    std::optional<WritingRequest> m_lastRequest;
    QStringList m_shown;
    CancelToken m_task;
    bool m_busy = false;
    std::optional<QByteArray> m_lensImage;
    bool m_lensReading = false;
    std::optional<QString> m_lensProblem;
    bool m_lensReadByGemini = false;
    QList<CustomTool> m_customTools;
    std::optional<QString> m_saveOffer;
    std::optional<QString> m_savedTool;
    std::optional<CustomTool> m_runningCustom;
};

} // namespace lumavert

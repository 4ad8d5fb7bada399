#pragma once

#include "base/TextModel.h"
#include "base/WritingRequest.h"
#include "core/cloud/WritingBackend.h"
#include "core/finishing/PromptPack.h"
#include "core/writing/VoiceCommandResult.h"

#include <QString>

#include <memory>

namespace lumavert {

// Turns one writing request into one model request and returns the cleaned result. Keeps no
// state between runs.
class WritingToolsEngine final : public WritingBackend
{
public:
    WritingToolsEngine(PromptPack pack, std::shared_ptr<TextModel> model);

    // The model the application's one-shot text requests use.
    static inline const QString defaultModel = QStringLiteral("gemini-3.5-flash-lite");
    static constexpr int maxTextCharacters = 8000;

    QCoro::Task<TextModel::Result> run(WritingRequest request, TextModel::Call call = {});
    // The target application makes no difference on the user's own key.
    QCoro::Task<TextModel::Result> run(
        WritingRequest request, std::optional<QString> target, TextModel::Call call = {}) override;
    QCoro::Task<bool> supportsAllTools() override;

    // Spoken words over an existing text: an edit the model made, a failure sentence, or plain
    // dictation. Never fails itself.
    QCoro::Task<VoiceCommandResult> voiceCommand(
        QString spoken, QString existing, TextModel::Call call = {});

    // The user's writing guides go only to the tools that shape writing.
    static bool receivesGuides(WritingTool tool);
    // The prompt with the request's skills appended as a guides block, when they apply.
    static QString appendGuides(const QString& prompt, const WritingRequest& request);

    // Trimmed, each line's runs of white space made one space; line breaks kept.
    static QString collapsedText(const QString& text);
    static bool isSameText(const QString& a, const QString& b);

    const PromptPack& pack() const { return m_pack; }
    const std::shared_ptr<TextModel>& model() const { return m_model; }

private:
    PromptPack m_pack;
    std::shared_ptr<TextModel> m_model;
};

} // namespace lumavert

#pragma once

#include "app/dictation/InAppTextField.h"
#include "app/dictation/LocalTextTargets.h"
#include "base/TextInserting.h"
#include "platform/Pasteboard.h"
#include "platform/SpellChecker.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace lumavert {

// Puts a dictation into this application's own field that takes typing (the Ask panel's
// follow-up field, a draft editor), otherwise hands it to the fallback. A dictation aimed at this
// application never goes to the fallback: it lands in a draft editor, in the focused field, or on
// the clipboard.
class DraftAwareInserter final : public TextInserting, public LocalEditTarget
{
public:
    // A range of the draft's text in UTF-16 units.
    struct Range
    {
        int start = 0;
        int length = 0;
        bool operator==(const Range&) const = default;
    };
    // The part of a draft a spoken edit is about, as it was when the dictation began.
    struct EditTarget
    {
        Range range;
        QString text;
    };

    explicit DraftAwareInserter(std::shared_ptr<TextInserting> fallback);

    // A field asked first, before the draft editors and the fallback; held weakly.
    void addInAppField(std::weak_ptr<InAppTextField> field);

    // The application's own fields, this process and the clipboard a refused text goes to.
    // Without targets every text goes to the fallback.
    void setLocalTargets(
        LocalTextTargets* targets, qint32 ownPID, std::shared_ptr<Pasteboard> pasteboard);

    // The dictionary that says whether a capitalised word may lose its capital inside a
    // sentence; without one, the list of common words does. Its language is chosen at the
    // first question, so the dictionaries load only when a draft takes a dictation.
    void setSpelling(std::shared_ptr<SpellChecker> spelling);
    // The user's language when a dictionary is there for it, else English, else none.
    static QString spellingLanguage(const QStringList& available, const QString& locale);
    // Whether a word (lower case) may lose its capital: spelled right in lower case and
    // capitalised, and no name. No name tagger runs here, so no word counts as a name.
    bool shouldLowercase(const QString& word) const;

    QCoro::Task<InsertionOutcome> insert(QString text, DictationContext context) override;
    // Puts the text into the editor: at its caret with case and spacing fitted, over its
    // selection, or in place of the edit target when `replacing`. False when nothing changed.
    bool insert(const QString& text, bool replacing, LocalTextView& view);

    std::optional<QString> takeDraftSelection() override;
    void noteStartSelection() override;

    // Whether the last insertion went into the draft editor.
    bool lastLandedInDraft() const { return m_lastLandedInDraft; }
    // Set when a dictation starts; each is used once.
    void setStartSelection(std::optional<Range> range) { m_startSelection = range; }
    void setEditTarget(std::optional<EditTarget> target) { m_editTarget = std::move(target); }
    const std::optional<Range>& startSelection() const { return m_startSelection; }
    const std::optional<EditTarget>& editTarget() const { return m_editTarget; }

private:
    bool replaceTarget(const QString& text, LocalTextView& view);
    void copy(const QString& text);

    std::shared_ptr<TextInserting> m_fallback;
    std::vector<std::weak_ptr<InAppTextField>> m_fields;
    LocalTextTargets* m_targets = nullptr;
    qint32 m_ownPID = 0;
    std::shared_ptr<Pasteboard> m_pasteboard;
    std::shared_ptr<SpellChecker> m_spelling;
    mutable std::optional<QString> m_language;
    bool m_lastLandedInDraft = false;
    std::optional<Range> m_startSelection;
    std::optional<EditTarget> m_editTarget;
};

} // namespace lumavert

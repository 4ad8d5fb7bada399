#pragma once

#include "app/dictation/LocalTextTargets.h"
#include "platform/SpellChecker.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>

#include <memory>
#include <optional>
#include <vector>

namespace lumavert {

// A draft editor (a TextArea of the drafts views) as the inserter edits it.
class QuickTextView final : public LocalTextView
{
public:
    explicit QuickTextView(QQuickItem* item = nullptr)
        : m_item(item)
    {
    }
    void setItem(QQuickItem* item) { m_item = item; }
    QQuickItem* item() const { return m_item; }

    QString text() const override;
    int selectionStart() const override;
    int selectionLength() const override;
    bool isEditable() const override;
    void commitPreedit() override;
    bool replace(int start, int length, const QString& text) override;
    QString selectedText() const;

private:
    QPointer<QQuickItem> m_item;
};

// The draft editors that exist, held weakly: the one that registered last is the current
// editor (its selection is what a copy takes); the active one is the one that takes typing.
// Main thread.
class DraftEditorRegistry final : public QObject, public LocalTextTargets
{
    Q_OBJECT

public:
    // The object name of the quick-draft panel's window.
    static inline const QString panelWindowName = QStringLiteral("quickDraftPanel");

    explicit DraftEditorRegistry(QObject* parent = nullptr);

    // Misspelled words are underlined in every editor registered after this; the language is
    // chosen when the first editor registers, so the dictionaries load only then. An empty
    // language: the user's. An editor in a hidden window is checked once its window shows.
    void setSpelling(std::shared_ptr<SpellChecker> spelling, const QString& language = {});

    // Called by an editor when it is made and whenever it takes the focus.
    Q_INVOKABLE void registerEditor(QQuickItem* editor);

    LocalTextView* activeDraftEditor() override;
    bool activeEditorInPanel() const override;
    // The editor registered last, while it lives.
    QQuickItem* currentEditor() const { return m_current; }
    // Its selected text, none without a current editor.
    std::optional<QString> currentSelectedText() const;
    // Whether an editor takes typing now.
    bool hasActiveEditor() const { return activeItem() != nullptr; }
    int editorCount() const;
    // The copy button's text onto the clipboard.
    Q_INVOKABLE void copyText(const QString& text) const;

private:
    QQuickItem* activeItem() const;
    void attachSpelling(QQuickItem* editor, bool justShown = false);

    QPointer<QQuickItem> m_current;
    std::vector<QPointer<QQuickItem>> m_all;
    QuickTextView m_active;
    std::shared_ptr<SpellChecker> m_spelling;
    std::optional<QString> m_language;
};

} // namespace lumavert

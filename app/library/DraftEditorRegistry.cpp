#include "app/library/DraftEditorRegistry.h"

#include "app/dictation/DraftAwareInserter.h"
#include "app/library/DraftSpelling.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethod>
#include <QLocale>
#include <QQuickTextDocument>
#include <QQuickWindow>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace lumavert {

QString QuickTextView::text() const
{
    return m_item ? m_item->property("text").toString() : QString();
}

int QuickTextView::selectionStart() const
{
    return m_item ? m_item->property("selectionStart").toInt() : 0;
}

int QuickTextView::selectionLength() const
{
    if (!m_item)
        return 0;
    return m_item->property("selectionEnd").toInt() - m_item->property("selectionStart").toInt();
}

QString QuickTextView::selectedText() const
{
    return m_item ? m_item->property("selectedText").toString() : QString();
}

bool QuickTextView::isEditable() const
{
    return m_item && !m_item->property("readOnly").toBool() && m_item->isEnabled();
}

void QuickTextView::commitPreedit()
{
    if (m_item && m_item->property("inputMethodComposing").toBool())
        QGuiApplication::inputMethod()->commit();
}

bool QuickTextView::replace(int start, int length, const QString& text)
{
    if (!isEditable())
        return false;
    auto* document = m_item->property("textDocument").value<QQuickTextDocument*>();
    QTextDocument* textDocument = document ? document->textDocument() : nullptr;
    if (!textDocument)
        return false;
    const int size = int(this->text().size());
    if (start < 0 || length < 0 || start + length > size)
        return false;
    // One edit block: one Ctrl+Z takes the whole replacement back.
    QTextCursor cursor(textDocument);
    cursor.beginEditBlock();
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    cursor.insertText(text);
    cursor.endEditBlock();
    m_item->setProperty("cursorPosition", start + int(text.size()));
    return true;
}

DraftEditorRegistry::DraftEditorRegistry(QObject* parent)
    : QObject(parent)
{
}

void DraftEditorRegistry::registerEditor(QQuickItem* editor)
{
    if (!editor)
        return;
    m_current = editor;
    attachSpelling(editor);
    std::erase_if(m_all, [](const QPointer<QQuickItem>& item) { return item.isNull(); });
    if (std::find(m_all.begin(), m_all.end(), editor) == m_all.end())
        m_all.emplace_back(editor);
}

void DraftEditorRegistry::attachSpelling(QQuickItem* editor, bool justShown)
{
    if (!m_spelling)
        return;
    // A panel made ahead stays unchecked until it shows: the spelling library and its
    // providers would otherwise load at launch for an editor nobody sees. The first language
    // lookup opens them, so a window just shown draws its first frame before it.
    static const char* const waiting = "lumavertSpellingWaits";
    QQuickWindow* window = editor->window();
    const bool hidden = !window || !window->isVisible();
    if (hidden || (justShown && !m_language)) {
        if (editor->property(waiting).toBool())
            return;
        editor->setProperty(waiting, true);
        const auto retry = [this, editor = QPointer(editor)](bool shown) {
            if (!editor)
                return;
            editor->setProperty(waiting, false);
            attachSpelling(editor, shown);
        };
        if (!window)
            connect(
                editor, &QQuickItem::windowChanged, editor, [retry] { retry(false); },
                Qt::SingleShotConnection);
        else if (hidden)
            connect(
                window, &QWindow::visibleChanged, editor, [retry] { retry(true); },
                Qt::SingleShotConnection);
        else
            connect(
                window, &QQuickWindow::frameSwapped, editor, [retry] { retry(false); },
                Qt::SingleShotConnection);
        return;
    }
    if (!m_language)
        m_language = DraftAwareInserter::spellingLanguage(
            m_spelling->availableLanguages(), QLocale::system().name());
    if (m_language->isEmpty())
        return;
    auto* document = editor->property("textDocument").value<QQuickTextDocument*>();
    QTextDocument* text = document ? document->textDocument() : nullptr;
    if (text && !text->findChild<DraftSpelling*>())
        new DraftSpelling(text, m_spelling, *m_language);
}

QQuickItem* DraftEditorRegistry::activeItem() const
{
    for (const QPointer<QQuickItem>& item : m_all) {
        if (!item || !item->window() || !item->window()->isActive() || !item->hasActiveFocus()
            || !item->isVisible() || item->property("readOnly").toBool())
            continue;
        return item;
    }
    return nullptr;
}

void DraftEditorRegistry::setSpelling(
    std::shared_ptr<SpellChecker> spelling, const QString& language)
{
    m_spelling = std::move(spelling);
    m_language = language.isEmpty() ? std::nullopt : std::optional(language);
}

LocalTextView* DraftEditorRegistry::activeDraftEditor()
{
    QQuickItem* item = activeItem();
    if (!item)
        return nullptr;
    m_active.setItem(item);
    return &m_active;
}

bool DraftEditorRegistry::activeEditorInPanel() const
{
    const QQuickItem* item = activeItem();
    return item && item->window()->objectName() == panelWindowName;
}

std::optional<QString> DraftEditorRegistry::currentSelectedText() const
{
    if (!m_current)
        return std::nullopt;
    return QuickTextView(m_current).selectedText();
}

int DraftEditorRegistry::editorCount() const
{
    return int(std::count_if(m_all.begin(), m_all.end(),
        [](const QPointer<QQuickItem>& item) { return !item.isNull(); }));
}

} // namespace lumavert

namespace lumavert {

void DraftEditorRegistry::copyText(const QString& text) const
{
    if (auto* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

} // namespace lumavert

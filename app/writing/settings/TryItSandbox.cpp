#include "app/writing/settings/TryItSandbox.h"

#include "core/foundation/FeatureChecklist.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QQuickWindow>

namespace lumavert {

TryItSandbox& TryItSandbox::shared()
{
    static QPointer<TryItSandbox> sandbox;
    if (!sandbox)
        sandbox = new TryItSandbox;
    if (!sandbox->parent() && QCoreApplication::instance())
        sandbox->setParent(QCoreApplication::instance());
    return *sandbox;
}

TryItSandbox* TryItSandbox::create(QQmlEngine*, QJSEngine*)
{
    TryItSandbox* sandbox = &shared();
    QQmlEngine::setObjectOwnership(sandbox, QQmlEngine::CppOwnership);
    return sandbox;
}

void TryItSandbox::setTextView(QQuickItem* view)
{
    if (m_textView == view)
        return;
    m_textView = view;
    emit textViewChanged();
}

bool TryItSandbox::isFront() const
{
    return m_textView && m_textView->window() && m_textView->window()->isActive();
}

std::optional<TryItSandbox::Selection> TryItSandbox::selection() const
{
    if (!m_textView)
        return std::nullopt;
    const QString text = m_textView->property("text").toString();
    const int start = m_textView->property("selectionStart").toInt();
    const int end = m_textView->property("selectionEnd").toInt();
    if (end <= start)
        return Selection { text, 0, int(text.size()) };
    return Selection { text.mid(start, end - start), start, end - start };
}

bool TryItSandbox::replace(int start, int length, const QString& text)
{
    bool changed = false;
    if (m_textView && !m_textView->property("readOnly").toBool()) {
        const int size = m_textView->property("length").toInt();
        if (start >= 0 && length >= 0 && start + length <= size) {
            // Through the field's own edits, so that Ctrl+Z in it brings the words back.
            QMetaObject::invokeMethod(
                m_textView, "remove", Q_ARG(int, start), Q_ARG(int, start + length));
            QMetaObject::invokeMethod(
                m_textView, "insert", Q_ARG(int, start), Q_ARG(QString, text));
            changed = true;
        }
    }
    emit replaced();
    return changed;
}

} // namespace lumavert

namespace lumavert {

void TryItSandbox::markTried()
{
    FeatureChecklist {}.markDone(FeatureChecklist::Item::writingTools);
}

} // namespace lumavert

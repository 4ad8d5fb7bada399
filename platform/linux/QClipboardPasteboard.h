#pragma once

#include "platform/Pasteboard.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QAbstractNativeEventFilter;
class QMimeData;

namespace lumavert {

// The X clipboard (CLIPBOARD selection) through QClipboard; needs a QGuiApplication. X11 has one
// item per clipboard, so at most one item is reported and only the first one written. The
// change count grows with every write here and whenever another client takes the clipboard,
// from us or from anyone else.
class QClipboardPasteboard final : public QObject, public Pasteboard
{
    Q_OBJECT
public:
    explicit QClipboardPasteboard(QObject* parent = nullptr);
    ~QClipboardPasteboard() override;

    qint64 changeCount() override;
    std::vector<Item> items() override;
    void clearContents() override;
    void writeItems(const std::vector<Item>& items) override;
    void writePromised(const Item& markers, Provider provider) override;
    void offerPrimarySelection(Provider provider) override;
    bool reachesOtherApplications() const override { return m_reachesOthers; }
    bool whenTypesAsked(std::function<void()> asked) override;
    // Set off where the desktop keeps this clipboard from the applications people type into.
    void setReachesOtherApplications(bool reaches) { m_reachesOthers = reaches; }

    // Types that describe the selection rather than hold its data.
    static bool isPseudoType(const QString& type);

private:
    void noteExternalChange();
    void own(QMimeData* data);

    qint64 m_changeCount = 0;
    // Our own write is under way: its change is counted once, by the write.
    bool m_writing = false;
    QPointer<QMimeData> m_ours;
    bool m_reachesOthers = true;
    std::unique_ptr<QAbstractNativeEventFilter> m_typesRequests;
};

} // namespace lumavert

#pragma once

#include <QObject>
#include <QUuid>

#include <optional>

namespace lumavert {

// The one opener of the Transcribe page, at an item or at its list, whether or not the main
// window shows the page yet. One instance for the life of the process, made at the
// composition root; main thread.
class TranscribeNavigator final : public QObject
{
    Q_OBJECT

public:
    explicit TranscribeNavigator(QObject* parent = nullptr);

    // The item a page is to open; a page clears it once taken.
    const std::optional<QUuid>& pendingOpen() const { return m_pendingOpen; }
    void setPendingOpen(const std::optional<QUuid>& id);
    // Every increase asks a page on screen to go back to its list.
    int showList() const { return m_showList; }

    // An id becomes the pending open; none asks for the list. Then the window is asked for.
    void open(const std::optional<QUuid>& id);
    // From a link or an answer: text that is not an id asks for the list.
    void openText(const QString& id);

signals:
    void pendingOpenChanged();
    void showListChanged();
    // The main window is to show the section "transcribe".
    void windowRequested();

private:
    std::optional<QUuid> m_pendingOpen;
    int m_showList = 0;
};

} // namespace lumavert

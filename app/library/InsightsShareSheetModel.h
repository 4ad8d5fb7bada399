#pragma once

#include "app/library/ShareCardImage.h"
#include "app/library/ShareCardPalette.h"
#include "app/library/ShareCardRenderer.h"

#include <QCoro/QCoroTask>
#include <QMimeData>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

class QQuickItem;

namespace lumavert {

class Clock;
class FileDialogs;
class Pasteboard;

// The share sheet of one report: the deck of cards, the one shown, its picture, and copying,
// saving and dragging that picture. The deck and the first picture are made when the sheet is
// shown; each page change renders the new card's picture. Main thread.
class InsightsShareSheetModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY deckChanged)
    Q_PROPERTY(int index READ index NOTIFY indexChanged)
    Q_PROPERTY(bool hasCard READ hasCard NOTIFY indexChanged)
    Q_PROPERTY(QString kind READ kind NOTIFY indexChanged)
    Q_PROPERTY(QString shareText READ shareText NOTIFY indexChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY indexChanged)
    Q_PROPERTY(bool canGoOn READ canGoOn NOTIFY indexChanged)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY imageChanged)
    Q_PROPERTY(QString fileName READ fileName NOTIFY imageChanged)
    Q_PROPERTY(QString unavailableReason READ unavailableReason NOTIFY imageChanged)
    Q_PROPERTY(bool copied READ copied NOTIFY copiedChanged)
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)

public:
    // One card of the deck as the sheet shows and offers it.
    struct Entry
    {
        QString kind;
        ShareCardRenderer::Card card;
        QString fileName;
        QString shareText;
        bool operator==(const Entry&) const = default;
    };

    // Makes the deck when the sheet is shown.
    class Deck
    {
    public:
        virtual ~Deck() = default;
        virtual std::vector<Entry> cards() = 0;
    };

    struct Services
    {
        std::shared_ptr<Deck> deck;
        std::shared_ptr<Pasteboard> pasteboard;
        std::shared_ptr<FileDialogs> dialogs;
        Clock* clock = nullptr;
        ShareCardPalette palette;
    };

    static inline const QString saveFailedText = QStringLiteral("Couldn't save the image.");
    static inline const QString nothingToShareText = QStringLiteral("Nothing to share yet.");
    static inline const QString notDrawnText = QStringLiteral("This card couldn't be drawn.");
    static constexpr int copiedMs = 1500;

    explicit InsightsShareSheetModel(Services services, QObject* parent = nullptr);
    ~InsightsShareSheetModel() override;

    int count() const { return int(m_cards.size()); }
    int index() const { return m_index; }
    bool hasCard() const { return m_index >= 0 && m_index < count(); }
    const Entry* currentCard() const { return hasCard() ? &m_cards[size_t(m_index)] : nullptr; }
    QString kind() const { return hasCard() ? currentCard()->kind : QString(); }
    QString shareText() const { return hasCard() ? currentCard()->shareText : QString(); }
    bool canGoBack() const { return m_index - 1 >= 0 && m_index - 1 < count(); }
    bool canGoOn() const { return m_index + 1 >= 0 && m_index + 1 < count(); }
    bool hasImage() const { return m_image.has_value(); }
    const std::optional<ShareCardImage>& image() const { return m_image; }
    QString fileName() const { return m_image ? m_image->fileName : QString(); }
    // Why Copy and Save are off; empty while there is a picture to share.
    QString unavailableReason() const
    {
        return m_image ? QString() : hasCard() ? notDrawnText : nothingToShareText;
    }
    bool copied() const { return m_copied; }
    QString problem() const { return m_problem; }
    const ShareCardPalette& palette() const { return m_services.palette; }

    // What a drag of the picture carries: the PNG, and a file of it written when a receiver
    // asks for one. Null while there is no picture.
    QMimeData* dragData() const;

    Q_INVOKABLE void load();
    Q_INVOKABLE void step(int by);
    Q_INVOKABLE void copyImage();
    Q_INVOKABLE void saveImage();
    // Starts dragging the picture out of `source`; returns when the drop is done.
    Q_INVOKABLE void startDrag(QQuickItem* source);
    Q_INVOKABLE void done() { emit doneRequested(); }

signals:
    void deckChanged();
    void indexChanged();
    void imageChanged();
    void copiedChanged();
    void problemChanged();
    void doneRequested();

private:
    static QCoro::Task<void> save(QPointer<InsightsShareSheetModel> self,
        std::shared_ptr<FileDialogs> dialogs, ShareCardImage image);
    void renderImage();
    void setCopied(bool copied);
    void setProblem(const QString& problem);

    Services m_services;
    std::vector<Entry> m_cards;
    int m_index = 0;
    std::optional<ShareCardImage> m_image;
    bool m_copied = false;
    QString m_problem;
};

// Drag data of a share card: the PNG under its type, and a file address whose file is written
// only when a receiver reads it.
class ShareCardMimeData : public QMimeData
{
    Q_OBJECT
public:
    explicit ShareCardMimeData(ShareCardImage image);
    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    ShareCardImage m_image;
    mutable std::optional<QString> m_written;
};

} // namespace lumavert

#include "app/library/InsightsShareSheetModel.h"

#include "base/Log.h"
#include "platform/Clock.h"
#include "platform/FileDialogs.h"
#include "platform/Pasteboard.h"

#include <QBuffer>
#include <QDrag>
#include <QImage>
#include <QPixmap>
#include <QQuickItem>
#include <QSaveFile>
#include <QUrl>

#include <chrono>

namespace lumavert {
namespace {

FileDialogs::Filter pngFilter()
{
    FileDialogs::Filter filter;
    filter.name = QStringLiteral("PNG image");
    filter.patterns = QStringList { QStringLiteral("*.png") };
    return filter;
}

} // namespace

InsightsShareSheetModel::InsightsShareSheetModel(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
}

InsightsShareSheetModel::~InsightsShareSheetModel() = default;

void InsightsShareSheetModel::load()
{
    m_cards = m_services.deck ? m_services.deck->cards() : std::vector<Entry> {};
    emit deckChanged();
    emit indexChanged();
    renderImage();
}

void InsightsShareSheetModel::renderImage()
{
    const Entry* entry = currentCard();
    std::optional<ShareCardImage> image;
    if (entry) {
        const QByteArray png
            = ShareCardRenderer::png(ShareCardRenderer::render(entry->card, m_services.palette));
        if (!png.isEmpty())
            image = ShareCardImage { png, entry->fileName };
    }
    m_image = std::move(image);
    emit imageChanged();
}

void InsightsShareSheetModel::step(int by)
{
    const int next = m_index + by;
    if (next < 0 || next >= count())
        return;
    m_index = next;
    emit indexChanged();
    renderImage();
}

void InsightsShareSheetModel::copyImage()
{
    if (!m_image || !m_services.pasteboard)
        return;
    Pasteboard::Item item { { ShareCardImage::mimeType, m_image->png } };
    QImage decoded;
    if (decoded.loadFromData(m_image->png, "PNG")) {
        QByteArray tiff;
        QBuffer buffer(&tiff);
        buffer.open(QIODevice::WriteOnly);
        if (decoded.save(&buffer, "TIFF"))
            item.emplace_back(QStringLiteral("image/tiff"), tiff);
    }
    m_services.pasteboard->clearContents();
    m_services.pasteboard->writeItems({ item });
    setCopied(true);
    if (!m_services.clock)
        return;
    // Each copy takes the label back after its own wait; an earlier wait is not cancelled.
    [](QPointer<InsightsShareSheetModel> self, Clock* clock) -> QCoro::Task<void> {
        co_await clock->sleep(std::chrono::milliseconds(copiedMs));
        if (self)
            self->setCopied(false);
    }(QPointer(this), m_services.clock);
}

void InsightsShareSheetModel::saveImage()
{
    if (!m_image || !m_services.dialogs)
        return;
    setProblem({});
    save(QPointer(this), m_services.dialogs, *m_image);
}

QCoro::Task<void> InsightsShareSheetModel::save(QPointer<InsightsShareSheetModel> self,
    std::shared_ptr<FileDialogs> dialogs, ShareCardImage image)
{
    std::vector<FileDialogs::Filter> filters;
    filters.push_back(pngFilter());
    const std::optional<QString> path
        = co_await dialogs->saveFile(QStringLiteral("Save image"), image.fileName, filters);
    if (!path || !self)
        co_return;
    QSaveFile file(*path);
    if (file.open(QIODevice::WriteOnly) && file.write(image.png) == image.png.size()
        && file.commit())
        co_return;
    qCWarning(Log::ui) << "share card not saved:" << file.errorString();
    self->setProblem(saveFailedText);
}

QMimeData* InsightsShareSheetModel::dragData() const
{
    return m_image ? new ShareCardMimeData(*m_image) : nullptr;
}

void InsightsShareSheetModel::startDrag(QQuickItem* source)
{
    QMimeData* data = dragData();
    if (!data || !source)
        return;
    auto* drag = new QDrag(source);
    drag->setMimeData(data);
    QImage thumbnail;
    if (thumbnail.loadFromData(m_image->png, "PNG")) {
        thumbnail.setDevicePixelRatio(1);
        drag->setPixmap(QPixmap::fromImage(thumbnail.scaledToWidth(160, Qt::SmoothTransformation)));
    }
    drag->exec(Qt::CopyAction);
}

void InsightsShareSheetModel::setCopied(bool copied)
{
    if (copied == m_copied)
        return;
    m_copied = copied;
    emit copiedChanged();
}

void InsightsShareSheetModel::setProblem(const QString& problem)
{
    if (problem == m_problem)
        return;
    m_problem = problem;
    emit problemChanged();
}

ShareCardMimeData::ShareCardMimeData(ShareCardImage image)
    : m_image(std::move(image))
{
}

QStringList ShareCardMimeData::formats() const
{
    return { ShareCardImage::mimeType, QStringLiteral("text/uri-list") };
}

bool ShareCardMimeData::hasFormat(const QString& mimeType) const
{
    return formats().contains(mimeType);
}

QVariant ShareCardMimeData::retrieveData(const QString& mimeType, QMetaType type) const
{
    if (mimeType == ShareCardImage::mimeType)
        return m_image.png;
    if (mimeType != QLatin1String("text/uri-list"))
        return QMimeData::retrieveData(mimeType, type);
    if (!m_written) {
        const auto path = m_image.writeTemporaryFile();
        if (!path) {
            qCWarning(Log::ui) << "share card file not written:" << path.error();
            return {};
        }
        m_written = *path;
    }
    const QList<QVariant> urls { QUrl::fromLocalFile(*m_written) };
    return urls;
}

} // namespace lumavert

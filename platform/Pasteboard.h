#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace lumavert {

// The general clipboard. Its content is a list of items, each holding data under type
// identifiers (MIME types here); a backend with a single item per clipboard reports at most one.
// Used from the main thread only.
class Pasteboard
{
public:
    // Types of one item in their order; a later duplicate of a type replaces an earlier one.
    using Item = std::vector<std::pair<QString, QByteArray>>;

    // Called when a reader asks for the promised text, on the main thread; returns the text.
    using Provider = std::function<QString()>;

    // The platform's plain-text type.
    static inline const QString plainTextType = QStringLiteral("text/plain;charset=utf-8");

    virtual ~Pasteboard() = default;

    // Grows with every change of the content, by this process or another.
    virtual qint64 changeCount() = 0;
    virtual std::vector<Item> items() = 0;
    // The types of each item in their order, with no data read: a password manager's copy is
    // told by its types before anything of it is taken.
    virtual std::vector<QStringList> itemTypes();
    // The type names of each of these items, in their order.
    static std::vector<QStringList> typesOf(const std::vector<Item>& items);
    // The first item's data of one type; nothing when it has none.
    virtual std::optional<QByteArray> data(const QString& type);
    virtual void clearContents() = 0;
    // Replaces the content with every type of every item, as far as the backend keeps items.
    virtual void writeItems(const std::vector<Item>& items) = 0;
    // Replaces the content with one item that holds `markers` and plain text that is produced
    // only when someone reads it.
    virtual void writePromised(const Item& markers, Provider provider) = 0;
    // Offers text produced on a read as the X primary selection too (X terminals paste it with
    // Shift+Insert). A backend without such a selection ignores it.
    virtual void offerPrimarySelection(Provider provider) { (void)provider; }
    // Whether the application the user types into reads what is written here. A Wayland desktop
    // without data control keeps an X11 client's clipboard from its Wayland windows: a paste
    // there would give them the user's older clipboard.
    virtual bool reachesOtherApplications() const { return true; }
    // Calls `asked` on the main thread, after the answer, when another application next asks
    // which types the content holds, as X clients do when the clipboard changes hands; a later
    // call replaces the earlier `asked`. False, and `asked` is never called, where the backend
    // cannot tell.
    virtual bool whenTypesAsked(std::function<void()> asked)
    {
        (void)asked;
        return false;
    }

    // The process's clipboard, installed at start-up; until then one that holds nothing.
    static std::shared_ptr<Pasteboard> current();
    static void install(std::shared_ptr<Pasteboard> pasteboard);
};

} // namespace lumavert

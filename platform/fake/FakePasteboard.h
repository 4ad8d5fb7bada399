#pragma once

#include "platform/Pasteboard.h"

#include <functional>
#include <optional>
#include <utility>

namespace lumavert {

// An in-memory clipboard with a change count. A promised text is produced when a reader asks
// for it (readPlainText), as a target application's paste would.
class FakePasteboard final : public Pasteboard
{
public:
    qint64 changeCount() override { return m_changeCount; }
    std::vector<Item> items() override;
    void clearContents() override;
    void writeItems(const std::vector<Item>& items) override;
    void writePromised(const Item& markers, Provider provider) override;
    void offerPrimarySelection(Provider provider) override { m_primary = std::move(provider); }
    bool reachesOtherApplications() const override { return m_reachesOthers; }
    void setReachesOtherApplications(bool reaches) { m_reachesOthers = reaches; }
    bool whenTypesAsked(std::function<void()> asked) override
    {
        m_typesAsked = std::move(asked);
        return m_tellsTypesAsked;
    }
    // Whether whenTypesAsked can tell; off, as for a backend that cannot.
    void setTellsTypesAsked(bool tells) { m_tellsTypesAsked = tells; }
    // Another application asks which types the content holds.
    void askTypes()
    {
        if (auto asked = std::exchange(m_typesAsked, {}))
            asked();
    }

    // What a paste into another application gets: the first item's plain text, produced from
    // the promise when there is one. Nothing when no item has plain text.
    std::optional<QString> readPlainText();
    // Another application replaces the content.
    void writeFromOtherApplication(const std::vector<Item>& items) { writeItems(items); }
    bool hasPendingPromise() const { return bool(m_provider); }
    // What a paste of the primary selection gets; nothing when none was offered.
    std::optional<QString> readPrimarySelection()
    {
        return m_primary ? std::optional<QString>(m_primary()) : std::nullopt;
    }

private:
    std::vector<Item> m_items;
    Provider m_provider;
    Provider m_primary;
    qint64 m_changeCount = 0;
    bool m_reachesOthers = true;
    bool m_tellsTypesAsked = false;
    std::function<void()> m_typesAsked;
};

} // namespace lumavert

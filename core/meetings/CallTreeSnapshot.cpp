#include "core/meetings/CallTreeSnapshot.h"

#include <QJsonArray>

#include <array>
#include <utility>

namespace lumavert {
namespace {

using Role = Accessibility::Role;

constexpr std::array<std::pair<Role, const char*>, 40> roleNames { {
    { Role::other, "AXUnknown" },
    { Role::textField, "AXTextField" },
    { Role::textArea, "AXTextArea" },
    { Role::comboBox, "AXComboBox" },
    { Role::searchField, "AXSearchField" },
    { Role::webArea, "AXWebArea" },
    { Role::passwordText, "AXSecureTextField" },
    { Role::terminal, "AXTerminal" },
    { Role::window, "AXWindow" },
    { Role::heading, "AXHeading" },
    { Role::staticText, "AXStaticText" },
    { Role::button, "AXButton" },
    { Role::menu, "AXMenu" },
    { Role::menuItem, "AXMenuItem" },
    { Role::menuBar, "AXMenuBar" },
    { Role::toolbar, "AXToolbar" },
    { Role::tabGroup, "AXTabGroup" },
    { Role::group, "AXGroup" },
    { Role::listItem, "AXListItem" },
    { Role::table, "AXTable" },
    { Role::row, "AXRow" },
    { Role::cell, "AXCell" },
    { Role::scrollArea, "AXScrollArea" },
    { Role::landmark, "AXLandmarkRegion" },
    { Role::article, "AXArticle" },
    { Role::list, "AXList" },
    { Role::outline, "AXOutline" },
    { Role::incrementor, "AXIncrementor" },
    { Role::application, "AXApplication" },
    { Role::checkBox, "AXCheckBox" },
    { Role::radioButton, "AXRadioButton" },
    { Role::tab, "AXTab" },
    { Role::link, "AXLink" },
    { Role::image, "AXImage" },
    { Role::slider, "AXSlider" },
    { Role::progressIndicator, "AXProgressIndicator" },
    { Role::splitGroup, "AXSplitGroup" },
    { Role::splitter, "AXSplitter" },
    // Names of the same roles written by other tools.
    { Role::landmark, "AXLandmark" },
    { Role::cell, "AXGridCell" },
} };

// Absent or null gives nothing; another type is an error.
Json::Result<std::optional<QString>> optionalText(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::optional<QString>();
    if (!value.isString())
        return tl::make_unexpected(Json::Error { key, QStringLiteral("not a string") });
    return std::optional<QString>(value.toString());
}

Json::Result<QJsonArray> optionalArray(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return QJsonArray();
    if (!value.isArray())
        return tl::make_unexpected(Json::Error { key, QStringLiteral("not an array") });
    return value.toArray();
}

} // namespace

CallTreeSnapshot::~CallTreeSnapshot()
{
    // Unwinds a tree this node alone owns level by level instead of through nested destructors.
    std::vector<QList<CallTreeSnapshot>> pending;
    if (!m_children.isEmpty())
        pending.push_back(std::move(m_children));
    while (!pending.empty()) {
        QList<CallTreeSnapshot> list = std::move(pending.back());
        pending.pop_back();
        // Another copy keeps a shared list alive; dropping this one costs nothing.
        if (!list.isDetached())
            continue;
        for (auto& child : list) {
            if (!child.m_children.isEmpty())
                pending.push_back(std::move(child.m_children));
        }
    }
}

bool CallTreeSnapshot::operator==(const CallTreeSnapshot& other) const
{
    std::vector<std::pair<const CallTreeSnapshot*, const CallTreeSnapshot*>> pending { { this,
        &other } };
    while (!pending.empty()) {
        const auto [a, b] = pending.back();
        pending.pop_back();
        if (a->m_role != b->m_role || a->m_classes != b->m_classes
            || a->m_identifier != b->m_identifier || a->m_value != b->m_value
            || a->m_title != b->m_title || a->m_label != b->m_label || a->m_url != b->m_url
            || a->m_children.size() != b->m_children.size())
            return false;
        // Shared children are equal without a look.
        if (a->m_children.constData() == b->m_children.constData())
            continue;
        for (qsizetype i = 0; i < a->m_children.size(); ++i)
            pending.emplace_back(&a->m_children.at(i), &b->m_children.at(i));
    }
    return true;
}

std::optional<QString> CallTreeSnapshot::cut(const std::optional<QString>& text, int maxText)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    const int count = std::max(maxText, 0);
    if (Text::graphemeCount(*text) <= count)
        return text;
    return Text::graphemePrefix(*text, count) + QStringLiteral("…");
}

QString CallTreeSnapshot::roleName(Role role)
{
    for (const auto& [known, name] : roleNames) {
        if (known == role)
            return QString::fromLatin1(name);
    }
    return QStringLiteral("AXUnknown");
}

Role CallTreeSnapshot::roleFromName(const QString& name)
{
    for (const auto& [role, known] : roleNames) {
        if (name == QLatin1String(known))
            return role;
    }
    return Role::other;
}

QJsonObject CallTreeSnapshot::toJson() const
{
    QJsonObject object;
    if (m_role)
        object.insert(QStringLiteral("role"), roleName(*m_role));
    if (!m_classes.isEmpty())
        object.insert(QStringLiteral("classes"), QJsonArray::fromStringList(m_classes));
    const std::pair<const char*, const std::optional<QString>*> texts[] = {
        { "identifier", &m_identifier },
        { "value", &m_value },
        { "title", &m_title },
        { "label", &m_label },
        { "url", &m_url },
    };
    for (const auto& [key, text] : texts) {
        if (*text)
            object.insert(QLatin1String(key), **text);
    }
    if (!m_children.isEmpty()) {
        QJsonArray children;
        for (const auto& child : m_children)
            children.append(child.toJson());
        object.insert(QStringLiteral("children"), children);
    }
    return object;
}

Json::Result<CallTreeSnapshot> CallTreeSnapshot::fromJson(const QJsonObject& object)
{
    CallTreeSnapshot node;
    const auto role = optionalText(object, QStringLiteral("role"));
    if (!role)
        return tl::make_unexpected(role.error());
    if (*role)
        node.m_role = roleFromName(**role);
    const auto classes = optionalArray(object, QStringLiteral("classes"));
    if (!classes)
        return tl::make_unexpected(classes.error());
    for (const auto& name : *classes) {
        if (!name.isString())
            return tl::make_unexpected(
                Json::Error { QStringLiteral("classes"), QStringLiteral("not a string") });
        node.m_classes.append(name.toString());
    }
    const std::pair<const char*, std::optional<QString>*> texts[] = {
        { "identifier", &node.m_identifier },
        { "value", &node.m_value },
        { "title", &node.m_title },
        { "label", &node.m_label },
        { "url", &node.m_url },
    };
    for (const auto& [key, field] : texts) {
        auto text = optionalText(object, QLatin1String(key));
        if (!text)
            return tl::make_unexpected(text.error());
        *field = std::move(*text);
    }
    const auto children = optionalArray(object, QStringLiteral("children"));
    if (!children)
        return tl::make_unexpected(children.error());
    // Qt's parser stops at a shallow nesting depth, so this recursion stays short.
    for (const auto& value : *children) {
        if (!value.isObject())
            return tl::make_unexpected(
                Json::Error { QStringLiteral("children"), QStringLiteral("not an object") });
        auto child = fromJson(value.toObject());
        if (!child)
            return tl::make_unexpected(child.error());
        node.m_children.append(std::move(*child));
    }
    return node;
}

} // namespace lumavert

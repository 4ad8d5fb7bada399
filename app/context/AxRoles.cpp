#include "app/context/AxRoles.h"

#include <QHash>

namespace lumavert::AxRoles {

QString role(const QString& atspiRole)
{
    static const QHash<QString, QString> roles {
        { QStringLiteral("label"), QStringLiteral("AXStaticText") },
        { QStringLiteral("static"), QStringLiteral("AXStaticText") },
        { QStringLiteral("caption"), QStringLiteral("AXStaticText") },
        // A web page's paragraph carries its text itself: no text leaves below it.
        { QStringLiteral("paragraph"), QStringLiteral("AXStaticText") },
        { QStringLiteral("text"), QStringLiteral("AXTextArea") },
        { QStringLiteral("document text"), QStringLiteral("AXTextArea") },
        { QStringLiteral("terminal"), QStringLiteral("AXTextArea") },
        { QStringLiteral("entry"), QStringLiteral("AXTextField") },
        { QStringLiteral("password text"), QStringLiteral("AXTextField") },
        { QStringLiteral("spin button"), QStringLiteral("AXIncrementor") },
        { QStringLiteral("combo box"), QStringLiteral("AXComboBox") },
        { QStringLiteral("list"), QStringLiteral("AXList") },
        { QStringLiteral("list box"), QStringLiteral("AXList") },
        { QStringLiteral("scroll pane"), QStringLiteral("AXScrollArea") },
        { QStringLiteral("viewport"), QStringLiteral("AXScrollArea") },
        { QStringLiteral("table"), QStringLiteral("AXTable") },
        { QStringLiteral("tree table"), QStringLiteral("AXOutline") },
        { QStringLiteral("tree"), QStringLiteral("AXOutline") },
        { QStringLiteral("document web"), webArea },
        { QStringLiteral("document frame"), webArea },
        { QStringLiteral("frame"), window },
        { QStringLiteral("window"), window },
        { QStringLiteral("dialog"), window },
        { QStringLiteral("alert"), window },
        { QStringLiteral("application"), QStringLiteral("AXApplication") },
        { QStringLiteral("push button"), QStringLiteral("AXButton") },
        { QStringLiteral("toggle button"), QStringLiteral("AXCheckBox") },
        { QStringLiteral("check box"), QStringLiteral("AXCheckBox") },
        { QStringLiteral("radio button"), QStringLiteral("AXRadioButton") },
        { QStringLiteral("page tab"), QStringLiteral("AXRadioButton") },
        { QStringLiteral("page tab list"), QStringLiteral("AXTabGroup") },
        { QStringLiteral("link"), QStringLiteral("AXLink") },
        { QStringLiteral("image"), QStringLiteral("AXImage") },
        { QStringLiteral("icon"), QStringLiteral("AXImage") },
        { QStringLiteral("heading"), QStringLiteral("AXHeading") },
        { QStringLiteral("menu"), QStringLiteral("AXMenu") },
        { QStringLiteral("popup menu"), QStringLiteral("AXMenu") },
        { QStringLiteral("menu item"), QStringLiteral("AXMenuItem") },
        { QStringLiteral("check menu item"), QStringLiteral("AXMenuItem") },
        { QStringLiteral("radio menu item"), QStringLiteral("AXMenuItem") },
        { QStringLiteral("menu bar"), QStringLiteral("AXMenuBar") },
        { QStringLiteral("tool bar"), QStringLiteral("AXToolbar") },
        { QStringLiteral("table row"), QStringLiteral("AXRow") },
        { QStringLiteral("list item"), QStringLiteral("AXRow") },
        { QStringLiteral("tree item"), QStringLiteral("AXRow") },
        { QStringLiteral("table cell"), QStringLiteral("AXCell") },
        { QStringLiteral("slider"), QStringLiteral("AXSlider") },
        { QStringLiteral("progress bar"), QStringLiteral("AXProgressIndicator") },
        { QStringLiteral("split pane"), QStringLiteral("AXSplitGroup") },
        { QStringLiteral("separator"), QStringLiteral("AXSplitter") },
        { QStringLiteral("panel"), QStringLiteral("AXGroup") },
        { QStringLiteral("filler"), QStringLiteral("AXGroup") },
        { QStringLiteral("section"), QStringLiteral("AXGroup") },
        { QStringLiteral("grouping"), QStringLiteral("AXGroup") },
        { QStringLiteral("form"), QStringLiteral("AXGroup") },
        { QStringLiteral("article"), QStringLiteral("AXGroup") },
        { QStringLiteral("block quote"), QStringLiteral("AXGroup") },
        { QStringLiteral("landmark"), QStringLiteral("AXGroup") },
        { QStringLiteral("status bar"), QStringLiteral("AXGroup") },
        { QStringLiteral("layered pane"), QStringLiteral("AXGroup") },
    };
    return roles.value(atspiRole, QStringLiteral("AXUnknown"));
}

std::optional<QString> subrole(const QString& atspiRole)
{
    if (atspiRole == u"password text")
        return secureTextField;
    if (atspiRole == u"page tab")
        return QStringLiteral("AXTabButton");
    return std::nullopt;
}

bool isSecure(const std::optional<QString>& atspiRole)
{
    return atspiRole && *atspiRole == u"password text";
}

} // namespace lumavert::AxRoles

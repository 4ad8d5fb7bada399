import QtQuick
import QtQuick.Controls.Basic as C
import Lumavert.Ui

// An entry of a ShellMenu: an optional check mark or symbol, then the title.
C.MenuItem {
    id: item

    property string symbol
    // A leading column for a check mark, and whether it shows.
    property bool markable: false
    property bool marked: false
    // An entry that deletes or discards: its title in the danger colour.
    property bool destructive: false

    // At least the usual width, else as wide as the title: a long one is never cut.
    implicitWidth: Math.max(200, leftPadding + implicitContentWidth + rightPadding
        + (subMenu ? 18 : 0))
    implicitHeight: 28
    leftPadding: 8
    rightPadding: 12
    Accessible.name: text
    Accessible.onPressAction: item.clicked()

    indicator: Item {}
    // A submenu's chevron in the theme's ink: the style's own stays dark on a dark menu.
    arrow: Icon {
        objectName: "submenuArrow"
        x: item.mirrored ? item.leftPadding : item.width - width - item.rightPadding
        y: item.topPadding + (item.availableHeight - height) / 2
        visible: !!item.subMenu
        size: 12
        name: item.mirrored ? "chevron.left" : "chevron.right"
        color: Tokens.ink2
    }
    contentItem: Row {
        spacing: 6
        Item {
            width: 14
            height: 16
            visible: item.markable
            anchors.verticalCenter: parent.verticalCenter
            Icon {
                objectName: "check"
                anchors.centerIn: parent
                size: 12
                visible: item.marked
                name: "checkmark"
                color: Tokens.ink
            }
        }
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            size: 14
            visible: item.symbol !== ""
            name: item.symbol
            color: Tokens.ink
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: item.text
            textFormat: Text.PlainText
            font: Typography.callout
            color: item.destructive ? Tokens.danger : Tokens.ink
        }
    }
    background: Rectangle {
        radius: 5
        color: item.highlighted ? Tokens.selection : "transparent"
    }
}

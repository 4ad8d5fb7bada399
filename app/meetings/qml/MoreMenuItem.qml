import QtQuick
import QtQuick.Controls.Basic as Controls
import Lumavert.Ui

// One item of a detail page's More menu, from the page's list: a title with its action, a
// separator, or a destructive title in red.
Controls.MenuItem {
    id: item

    // { title, action, destructive }.
    required property var modelData
    signal chosen(string action)

    text: modelData.title
    enabled: modelData.action !== "separator"
    height: modelData.action === "separator" ? 9 : implicitHeight
    contentItem: Item {
        implicitWidth: moreLabel.implicitWidth + 8
        implicitHeight: item.modelData.action === "separator" ? 1 : 20
        Rectangle {
            visible: item.modelData.action === "separator"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            height: 0.5
            color: Tokens.hairline
        }
        Text {
            id: moreLabel
            visible: item.modelData.action !== "separator"
            anchors.verticalCenter: parent.verticalCenter
            text: item.modelData.title
            textFormat: Text.PlainText
            font: Typography.sized(13, Font.Normal)
            color: item.modelData.destructive ? Tokens.danger : Tokens.ink
        }
    }
    background: Rectangle {
        color: item.highlighted && item.enabled ? Tokens.selection : "transparent"
        radius: 4
    }
    // A screen reader presses it as a click does.
    Accessible.name: modelData.title
    Accessible.onPressAction: clicked()
    onTriggered: chosen(modelData.action)
}

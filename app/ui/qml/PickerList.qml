import QtQuick
import QtQuick.Templates as T
import Lumavert.Ui

// The open list of a picker (a ComboBox), with rows of its own list view. The ComboBox's own
// delegate model would hold the rows and destroy them after the list they sit in, when the
// picker goes with its view; the theme rebuilds every view, often right from this list, and with
// accessibility on that ends the process.
T.Popup {
    id: list

    property T.ComboBox picker
    // The title of each row, in the picker's order.
    property var texts: []

    y: picker ? picker.height + 2 : 0
    width: picker ? picker.width : 0
    implicitHeight: contentItem.implicitHeight + topPadding + bottomPadding
    padding: 4

    contentItem: ListView {
        objectName: "pickerRows"
        implicitHeight: contentHeight
        clip: true
        model: list.texts
        delegate: T.ItemDelegate {
            id: row
            required property var modelData
            required property int index
            width: ListView.view.width
            implicitHeight: 26
            hoverEnabled: true
            highlighted: hovered || (list.picker && list.picker.highlightedIndex === index)
            Accessible.role: Accessible.MenuItem
            Accessible.name: modelData
            Accessible.onPressAction: list.choose(index)
            contentItem: Text {
                leftPadding: 8
                text: row.modelData
                textFormat: Text.PlainText
                font: list.picker ? list.picker.font : Typography.body
                color: Tokens.ink
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }
            background: Rectangle {
                radius: 5
                color: row.highlighted ? Tokens.selection : "transparent"
            }
            onClicked: list.choose(index)
        }
    }
    background: Rectangle {
        radius: 8
        color: Tokens.surface
        border.width: 0.5
        border.color: Tokens.hairline
    }

    function choose(index) {
        close()
        picker.activated(index)
    }
}

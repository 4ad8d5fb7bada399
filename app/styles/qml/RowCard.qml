import QtQuick
import Lumavert.Ui

// A row on a card: a title and subtitle on the left, a control on the right.
Item {
    id: row

    property string title
    property string subtitle
    property real titleSize: 14
    default property alias control: holder.data

    width: parent ? parent.width : implicitWidth
    implicitHeight: Math.max(texts.implicitHeight, holder.childrenRect.height) + 24

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: Tokens.surface
        border.width: 0.5
        border.color: Tokens.hairline
    }
    Column {
        id: texts
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        width: row.width - 32 - 12 - holder.childrenRect.width
        spacing: 2
        Text {
            objectName: "rowTitle"
            width: parent.width
            text: row.title
            textFormat: Text.PlainText
            font: Typography.sized(row.titleSize, Font.DemiBold)
            color: Tokens.ink
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "rowSubtitle"
            width: parent.width
            text: row.subtitle
            textFormat: Text.PlainText
            font: Typography.sized(13, Font.Normal)
            color: Tokens.ink2
            wrapMode: Text.Wrap
        }
    }
    Item {
        id: holder
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        width: childrenRect.width
        height: childrenRect.height
    }
}
